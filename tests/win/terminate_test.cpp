// The saver's terminate handler: an exception that nobody catches ends the
// process at once, with the exit code abort gives, writing nothing and leaving
// no dialog to wait for. (libstdc++'s own handler and abort would both write to
// a console a screen saver does not have.)
#include <gtest/gtest.h>
#include <windows.h>

#include <cwchar>
#include <stdexcept>
#include <string>

#include "platform/handles_win.h"

namespace {

using sorvane::UniqueKernelHandle;

constexpr wchar_t kChildSwitch[] = L"--uncaught-exception";

// Run as the child, the program throws while it is still starting up.
int ThrowWhenTheChild() {
  if (std::wcsstr(GetCommandLineW(), kChildSwitch)) throw std::runtime_error("nobody catches this");
  return 0;
}
const int kChild = ThrowWhenTheChild();

TEST(TerminateHandler, AnUncaughtExceptionEndsTheProcessSilentlyWithCodeThree) {
  wchar_t self[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  std::wstring line = L"\"" + std::wstring(self) + L"\" " + kChildSwitch;

  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, &inherit, 0));
  UniqueKernelHandle output(readEnd), childEnd(writeEnd);
  ASSERT_TRUE(SetHandleInformation(output.get(), HANDLE_FLAG_INHERIT, 0));

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = childEnd.get();
  startup.hStdError = childEnd.get();
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info));
  const UniqueKernelHandle process(info.hProcess), thread(info.hThread);
  childEnd.reset();

  // Whatever the child writes, until it ends (a broken pipe then).
  std::string written;
  char buffer[256];
  DWORD got = 0;
  while (ReadFile(output.get(), buffer, sizeof buffer, &got, nullptr) && got) written.append(buffer, got);

  // A message box would keep it waiting for ever; a busy machine needs a few seconds.
  const DWORD waited = WaitForSingleObject(process.get(), 120000);
  if (waited != WAIT_OBJECT_0) TerminateProcess(process.get(), 99);
  ASSERT_EQ(waited, WAIT_OBJECT_0) << "the child is still running: something waits for the user";
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeProcess(process.get(), &code));
  EXPECT_EQ(code, 3u);
  EXPECT_EQ(written, "");
}

}  // namespace
