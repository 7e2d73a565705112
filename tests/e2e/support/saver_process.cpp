/*
 * Gives a test a throwaway folder with its own copy of the saver, runs that copy as a child
 * process and observes it through its process handle and its windows. A SaverFolder comes before
 * the SaverProcess, which takes the program path, working directory and APPDATA from it, and must
 * outlive it, since Windows does not delete an executable that is running. Waits measure time with
 * GetTickCount and dispatch the calling thread's messages meanwhile, so windows owned by the test
 * keep answering. The window and registry helpers near the end set up surroundings for a saver and
 * undo them in their destructors.
 */
#include "e2e/support/saver_process.h"

#include <gtest/gtest.h>

#include <atomic>

namespace e2e {

// Widens character by character without decoding, so the path is expected to be ASCII. For example
// /tmp/a.scr becomes Z:\tmp\a.scr, Z: being Wine's drive for the Unix root, while a relative path
// only has its slashes turned.
std::wstring WinPath(const std::string& path) {
  std::wstring w(path.begin(), path.end());
  if (!w.empty() && w[0] == L'/') w = L"Z:" + w;
  for (auto& c : w)
    if (c == L'/') c = L'\\';
  return w;
}

std::wstring BuiltSaver() { return WinPath(SORVANE_SCR_PATH); }
std::wstring SamplesFolder() { return WinPath(SORVANE_SAMPLES); }

std::string ToCp932(const std::wstring& text) {
  // WideCharToMultiByte treats a length of zero as an error, so empty text is answered here.
  if (text.empty()) return {};
  // The first call only measures. With an explicit length no terminator is counted or written, so
  // out holds exactly the n converted bytes.
  const int n = WideCharToMultiByte(932, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(size_t(n), '\0');
  WideCharToMultiByte(932, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

namespace {


// Tells apart the folders of one test process; the process id in the name tells apart processes
// running at the same time.
std::atomic<int> folderCounter{0};

}  // namespace

// Returns prefixed and relative paths unchanged, so applying it twice does no harm. RemoveTree
// relies on that when it recurses with a path that already has the prefix.
std::wstring Extended(const std::wstring& path) {
  // \\?\ lifts the 260-character limit; it wants a full path with backslashes.
  if (path.rfind(L"\\\\?\\", 0) == 0 || path.size() < 3 || path[1] != L':') return path;
  return L"\\\\?\\" + path;
}

void RemoveTree(const std::wstring& dir) {
  const std::wstring base = Extended(dir);
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileExW((base + L"\\*").c_str(), FindExInfoBasic, &fd, FindExSearchNameMatch, nullptr,
                              FIND_FIRST_EX_LARGE_FETCH);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = fd.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring full = base + L"\\" + name;
      // DeleteFileW refuses a read-only file, so the attributes are reset first. The directory
      // test below uses the attributes found by the search, which this call does not change.
      SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(full);
      else
        DeleteFileW(full.c_str());
    } while (FindNextFileW(h, &fd));
    // Closed before the folder is removed, because an open search keeps the folder in use.
    FindClose(h);
  }
  // Works only on an empty folder, hence last. For a folder that does not exist the search and
  // this call just fail, so callers need not check first.
  RemoveDirectoryW(base.c_str());
}

SaverFolder::SaverFolder() {
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  std::wstring base = tmp;
  if (!base.empty() && base.back() == L'\\') base.pop_back();
  dir_ = base + L"\\sorvane-e2e-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
         std::to_wstring(folderCounter++);
  // Process ids are reused, so a folder of this name may remain from an earlier run that was cut
  // short.
  RemoveTree(dir_);
  CreateDirectoryW(dir_.c_str(), nullptr);
  CreateDirectoryW(appData().c_str(), nullptr);
  scr_ = dir_ + L"\\Sorvane.scr";
  if (!CopyFileW(BuiltSaver().c_str(), scr_.c_str(), FALSE))
    ADD_FAILURE() << "cannot copy the saver from " << std::string(BuiltSaver().begin(), BuiltSaver().end());
}

SaverFolder::~SaverFolder() { RemoveTree(dir_); }

void SaverFolder::WriteFile(const std::wstring& name, const std::string& bytes) const {
  const std::wstring path = dir_ + L"\\" + name;
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  // A fatal assertion returns from the function it stands in, which must therefore return void.
  // The calling test goes on after it.
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ::WriteFile(h, bytes.data(), DWORD(bytes.size()), &written, nullptr);
  CloseHandle(h);
}

std::string SaverFolder::ReadFile(const std::wstring& name) const {
  const std::wstring path = dir_ + L"\\" + name;
  // Shares reading only, so the open also fails while another process has the file open for
  // writing. The caller then gets an empty string, just as for a missing or empty file.
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return {};
  std::string out;
  char buf[4096];
  DWORD got = 0;
  while (::ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) out.append(buf, got);
  CloseHandle(h);
  return out;
}

bool SaverFolder::Exists(const std::wstring& name) const {
  return GetFileAttributesW((dir_ + L"\\" + name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring SaverFolder::MakeSubfolder(const std::wstring& name) const {
  const std::wstring path = dir_ + L"\\" + name;
  CreateDirectoryW(path.c_str(), nullptr);
  return path;
}

void SaverFolder::InstallFake(const std::wstring& name) const {
  const std::wstring from = WinPath(SORVANE_FAKES_DIR) + L"\\" + name;
  if (!CopyFileW(from.c_str(), (dir_ + L"\\" + name).c_str(), FALSE)) ADD_FAILURE() << "cannot copy a fake";
}

SaverProcess::SaverProcess(const SaverFolder& folder, const std::wstring& args, Start start) {
  // The saver's per-user settings folder is kept inside the test folder.
  SetEnvironmentVariableW(L"APPDATA", folder.appData().c_str());
  // The program path is quoted so that a space in the temp folder cannot split it. The arguments
  // are appended as given, so the caller quotes them where needed.
  std::wstring cmd = L"\"" + folder.scr() + L"\"";
  if (!args.empty()) cmd += L" " + args;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  const bool suspended = start == Start::Suspended;
  // The null environment makes the child inherit this process's own, so APPDATA has to be set
  // before this call. The command line is passed as a writable buffer because CreateProcessW may
  // modify it.
  if (CreateProcessW(folder.scr().c_str(), cmd.data(), nullptr, nullptr, FALSE, suspended ? CREATE_SUSPENDED : 0,
                     nullptr, folder.dir().c_str(), &si, &pi)) {
    process_ = pi.hProcess;
    pid_ = pi.dwProcessId;
    if (suspended) {
      // Resume needs the thread handle, so it is kept. Returning here skips the idle wait, which a
      // suspended process could not satisfy.
      suspended_ = pi.hThread;
      return;
    }
    CloseHandle(pi.hThread);
    // The result is not looked at: after 5 seconds construction simply goes on, so a test still
    // waits for the window it needs.
    WaitForInputIdle(process_, 5000);
  } else {
    ADD_FAILURE() << "CreateProcessW failed: " << GetLastError();
  }
}

void SaverProcess::Resume() {
  if (!suspended_) return;
  ResumeThread(suspended_);
  CloseHandle(suspended_);
  suspended_ = nullptr;
}

SaverProcess::~SaverProcess() {
  // Also closes the thread handle of a process that was never let go.
  Resume();
  if (process_) {
    if (Running()) Kill();
    CloseHandle(process_);
  }
}

bool SaverProcess::WaitForExit(DWORD ms) {
  // A process that never started counts as ended.
  if (!process_) return true;
  const DWORD until = GetTickCount() + ms;
  for (;;) {
    // Keep the test thread's own windows answering while we wait.
    const DWORD now = GetTickCount();
    // The signed difference stays right when the tick count wraps: until 0x10 and now 0xFFFFFFF0
    // leave 32 ms. Past the deadline it is negative and becomes 0, so the wait turns into a single
    // poll.
    const DWORD left = (int)(until - now) > 0 ? until - now : 0;
    const DWORD r = MsgWaitForMultipleObjects(1, &process_, FALSE, left, QS_ALLINPUT);
    if (r == WAIT_OBJECT_0) return true;
    // One past the last handle means that messages are waiting. The whole queue is emptied, since
    // the next wait wakes only for newly arrived input.
    if (r == WAIT_OBJECT_0 + 1) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      continue;
    }
    return false;
  }
}

// Asks the handle, not the exit code, because a process may itself end with the value of
// STILL_ACTIVE.
bool SaverProcess::Running() { return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

DWORD SaverProcess::ExitCode() {
  DWORD code = STILL_ACTIVE;
  if (process_) GetExitCodeProcess(process_, &code);
  return code;
}

void SaverProcess::Kill() {
  if (!process_) return;
  TerminateProcess(process_, 99);
  // TerminateProcess only starts the ending. Waiting for it lets the folder, with the executable
  // in it, be deleted afterwards.
  WaitForSingleObject(process_, 5000);
}

namespace {
struct EnumContext {
  DWORD pid;
  std::vector<HWND> found;
};
BOOL CALLBACK CollectWindow(HWND wnd, LPARAM lp) {
  auto* ctx = reinterpret_cast<EnumContext*>(lp);
  DWORD owner = 0;
  GetWindowThreadProcessId(wnd, &owner);
  if (owner == ctx->pid && IsWindowVisible(wnd)) ctx->found.push_back(wnd);
  return TRUE;
}
}  // namespace

std::vector<HWND> SaverProcess::TopLevelWindows() const {
  EnumContext ctx{pid_, {}};
  EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&ctx));
  return ctx.found;
}

HWND SaverProcess::WaitForWindow(const std::wstring& caption, DWORD ms) const {
  const DWORD start = GetTickCount();
  for (;;) {
    for (HWND w : TopLevelWindows())
      if (WindowCaption(w) == caption) return w;
    // Tested after the search, so even a wait of 0 ms looks once. The unsigned subtraction holds
    // across a wrap of the tick count.
    if (GetTickCount() - start > ms) return nullptr;
    PumpMessages(50);
  }
}

std::wstring WindowCaption(HWND wnd) {
  wchar_t buf[512] = {};
  GetWindowTextW(wnd, buf, 512);
  return buf;
}

std::wstring ClassName(HWND wnd) {
  wchar_t buf[256] = {};
  GetClassNameW(wnd, buf, 256);
  return buf;
}

void PumpMessages(DWORD ms) {
  const DWORD start = GetTickCount();
  do {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  } while (GetTickCount() - start < ms);
}

bool WaitUntil(const std::function<bool()>& done, DWORD ms) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (done()) return true;
    // Asks once more after the deadline, so a condition that came true during the last pump still
    // counts.
    if (GetTickCount() - start > ms) return done();
    PumpMessages(20);
  }
}

namespace {
const wchar_t kTestWindowClass[] = L"SorvaneE2ETestWindow";
void RegisterTestClass() {
  static bool done = false;
  if (done) return;
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = kTestWindowClass;
  RegisterClassW(&wc);
  done = true;
}
}  // namespace

CaptionedWindow::CaptionedWindow(const std::wstring& caption, DWORD style, int x, int y, int w, int h) {
  RegisterTestClass();
  wnd_ = CreateWindowExW(0, kTestWindowClass, caption.c_str(), style | WS_VISIBLE, x, y, w, h, nullptr,
                         nullptr, GetModuleHandleW(nullptr), nullptr);
  PumpMessages(50);
}

CaptionedWindow::~CaptionedWindow() { Destroy(); }

void CaptionedWindow::Destroy() {
  if (wnd_) DestroyWindow(wnd_);
  // Makes a second call, such as the destructor's after an explicit Destroy, do nothing.
  wnd_ = nullptr;
}

namespace {
// Wine looks up per-program settings by file name, so the last part must match the name
// SaverFolder gives its copy.
const wchar_t kAppDefaults[] = L"Software\\Wine\\AppDefaults\\Sorvane.scr";
}

// Wine reads the version as a process starts, so this object must exist before the SaverProcess it
// is meant for.
Windows98Mode::Windows98Mode() {
  HKEY key;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kAppDefaults, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) ==
      ERROR_SUCCESS) {
    const wchar_t v[] = L"win98";
    RegSetValueExW(key, L"Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(v), sizeof v);
    RegCloseKey(key);
  }
}

Windows98Mode::~Windows98Mode() {
  HKEY key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kAppDefaults, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
    RegDeleteValueW(key, L"Version");
    RegCloseKey(key);
  }
}

}  // namespace e2e
