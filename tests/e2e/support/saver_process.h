#pragma once
// Test-driver side of the end-to-end tests: starts the real saver under Wine and
// looks at it from outside, the way the system and the user do. Every wait is bounded.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "base/window_captions.h"
#include "platform/text_win.h"

namespace e2e {

// The captions the saver gives its windows; the show's and the dialog's also keep
// a second copy from starting.
inline const std::wstring kShowCaption = sorvane::ToWide(sorvane::kShowCaption);
inline const std::wstring kDialogCaption = sorvane::ToWide(sorvane::kDialogCaption);
inline const std::wstring kPreviewCaption = sorvane::ToWide(sorvane::kPreviewCaption);

// Upper bounds for waits on a condition: generous, so that a slow or busy machine
// only takes longer. A test that meets its condition goes on at once.
constexpr DWORD kStarts = 60000;   // a process shows its window, or ends on its own
constexpr DWORD kReacts = 30000;   // a running saver reacts to what was done to it

// A Unix path (as CMake passes it) turned into a Windows path Wine understands.
std::wstring WinPath(const std::string& path);

// A fresh folder holding a copy of the saver; removed when it ends.
class SaverFolder {
 public:
  SaverFolder();
  ~SaverFolder();
  SaverFolder(const SaverFolder&) = delete;
  SaverFolder& operator=(const SaverFolder&) = delete;

  const std::wstring& dir() const { return dir_; }  // no trailing backslash
  const std::wstring& scr() const { return scr_; }
  std::wstring ini() const { return dir_ + L"\\Sorvane.ini"; }
  std::wstring appData() const { return dir_ + L"\\appdata"; }  // the saver's %APPDATA%

  void WriteFile(const std::wstring& name, const std::string& bytes) const;
  std::string ReadFile(const std::wstring& name) const;  // empty when missing
  bool Exists(const std::wstring& name) const;
  std::wstring MakeSubfolder(const std::wstring& name) const;
  // Copies a test stand-in (mpr.dll, password.cpl) beside the saver.
  void InstallFake(const std::wstring& name) const;

 private:
  std::wstring dir_;
  std::wstring scr_;
};

// One started saver process; killed on destruction if it still runs.
class SaverProcess {
 public:
  // Idle: returns once the saver waits for input (its first window is up).
  // Suspended: its first instruction has not run until Resume, so several
  // starts can be let go in the same instant.
  enum class Start { Idle, Suspended };
  SaverProcess(const SaverFolder& folder, const std::wstring& args, Start start = Start::Idle);
  void Resume();
  ~SaverProcess();
  SaverProcess(const SaverProcess&) = delete;
  SaverProcess& operator=(const SaverProcess&) = delete;

  bool started() const { return process_ != nullptr; }
  DWORD pid() const { return pid_; }
  HANDLE handle() const { return process_; }
  bool WaitForExit(DWORD ms);  // true when it ended within ms
  bool Running();
  DWORD ExitCode();
  void Kill();
  // The visible top-level windows of this process.
  std::vector<HWND> TopLevelWindows() const;
  // Waits for a top-level window of this process with exactly this caption.
  HWND WaitForWindow(const std::wstring& caption, DWORD ms) const;

 private:
  HANDLE process_ = nullptr;
  HANDLE suspended_ = nullptr;  // the main thread, until resumed
  DWORD pid_ = 0;
};

std::wstring WindowCaption(HWND wnd);
std::wstring ClassName(HWND wnd);

// A top-level window of the test process with a given caption, e.g. to play a
// running show or dialog for the single-instance guard.
class CaptionedWindow {
 public:
  explicit CaptionedWindow(const std::wstring& caption, DWORD style = WS_OVERLAPPEDWINDOW,
                           int x = 0, int y = 0, int w = 200, int h = 150);
  ~CaptionedWindow();
  CaptionedWindow(const CaptionedWindow&) = delete;
  CaptionedWindow& operator=(const CaptionedWindow&) = delete;
  HWND get() const { return wnd_; }
  void Destroy();

 private:
  HWND wnd_ = nullptr;
};

// Pumps the test thread's messages for about ms milliseconds.
void PumpMessages(DWORD ms);

// Pumps the test thread's messages until done() holds; false when ms pass first.
bool WaitUntil(const std::function<bool()>& done, DWORD ms);

// While it lives, Wine tells Sorvane.scr that it runs on Windows 98.
class Windows98Mode {
 public:
  Windows98Mode();
  ~Windows98Mode();
  Windows98Mode(const Windows98Mode&) = delete;
  Windows98Mode& operator=(const Windows98Mode&) = delete;
};

// The saver as built, and the bundled sample pictures.
std::wstring BuiltSaver();
std::wstring SamplesFolder();

// A full path with the "\\?\" prefix, so that it may pass MAX_PATH.
std::wstring Extended(const std::wstring& path);
// Removes a folder and everything in it; long paths allowed.
void RemoveTree(const std::wstring& dir);

// Bytes of a UTF-16 text in code page 932.
std::string ToCp932(const std::wstring& text);

}  // namespace e2e
