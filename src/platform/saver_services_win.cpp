/*
 * Passes requests to system calls and to two libraries loaded at run time, where a missing library
 * or function makes the request do nothing or count as refused.
 */
#include "platform/saver_services_win.h"

#include "platform/handles_win.h"

namespace sorvane {

bool IsWindowsNT() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof(info);
  // Five DWORDs and 128 characters: 5 * 4 + 128 = 148. The call checks this size, and a failed
  // call reads as not NT.
  static_assert(sizeof(OSVERSIONINFOA) == 148);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  const BOOL ok = GetVersionExA(&info);
#pragma GCC diagnostic pop
  return ok == 1 && info.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

void ChangeScreenSaverPassword(HWND owner) {
  using ChangeFn = DWORD(WINAPI*)(LPCSTR, HWND, DWORD, LPVOID);
  UniqueModule mpr(LoadLibraryW(L"mpr.dll"));
  if (!mpr) return;
  auto change = reinterpret_cast<ChangeFn>(
      reinterpret_cast<void*>(GetProcAddress(mpr.get(), "PwdChangePasswordA")));
  if (change) change("SCRSAVE", owner, 0, nullptr);
}

bool VerifyScreenSaverPassword(HWND owner) {
  using VerifyFn = BOOL(WINAPI*)(HWND);
  // Bound at first use and kept for the process: the dialog may be asked for
  // again after a refusal.
  static UniqueModule cpl(LoadLibraryW(L"password.cpl"));
  if (!cpl) return false;
  const auto verify = reinterpret_cast<VerifyFn>(
      reinterpret_cast<void*>(GetProcAddress(cpl.get(), "VerifyScreenSavePwd")));
  if (!verify) return false;
  return verify(owner) != FALSE;
}

void SetSaverRunning(int16_t flag) {
  // Widened with its sign before the complement: -1 becomes 0, and 0 becomes 0xFFFFFFFF, which
  // counts as true.
  const UINT value = static_cast<UINT>(~static_cast<int32_t>(flag));
  SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, value, nullptr, 0);
}

void SetScreenSaveActive() { SystemParametersInfoW(SPI_SETSCREENSAVEACTIVE, 1, nullptr, 0); }

}  // namespace sorvane
