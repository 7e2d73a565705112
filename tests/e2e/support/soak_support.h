#pragma once
// Helpers for the reliability drivers: settings files that point the saver at a
// folder, object and memory figures of a running saver, child-process checks,
// and folders with many or oddly named files.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "e2e/support/saver_process.h"

namespace e2e {

#ifdef SORVANE_TEST_FIXTURES
// tests/fixtures of the source tree, as the tests see it.
inline std::wstring FixturesFolder() { return WinPath(SORVANE_TEST_FIXTURES); }
inline std::wstring BadPicturesFolder() { return FixturesFolder() + L"\\bad_pictures"; }
#endif

// What the saver reads at start-up; written as Sorvane.ini beside it, in code page 932.
struct ShowSettings {
  std::wstring folder;
  int randomOrder = 0;
  int sizeMode = 1;
  int kinds[4] = {1, 1, 1, 1};
  int emergeCuts = 10;
  int emergeDegree = 100;
};
void WriteSettingsFile(const SaverFolder& saver, const ShowSettings& settings);

// Copies the named files (all regular files when names is empty) from one folder to
// another, creating the target; returns how many were copied.
int CopyFiles(const std::wstring& from, const std::wstring& to, const std::vector<std::wstring>& names = {});
// Removes a folder and everything in it; long paths allowed.
void RemoveTree(const std::wstring& dir);
// Makes count empty files named prefix + number + extension, as fast as the system lets.
bool MakeEmptyFiles(const std::wstring& dir, int count, const std::wstring& prefix, const std::wstring& extension);

// GDI and USER objects of a process. GetGuiResources is a stub under Wine, so there
// the GDI count comes from the process's own handle table (checked against this
// process first) and the USER count is the number of its windows.
struct GuiObjects {
  long gdi = -1;   // -1: not observable
  long user = -1;
};
GuiObjects CountGuiObjects(HANDLE process, DWORD pid);
// How the counts above are obtained on this system, for the report.
std::string GuiObjectsMethod();

struct MemoryFigures {
  size_t workingSet = 0;
  size_t privateBytes = 0;   // 0 when the system does not say
  size_t pagefile = 0;
  size_t virtualSize = 0;
};
MemoryFigures ProcessMemory(HANDLE process);

// Processes whose parent is pid (the saver must start none).
std::vector<DWORD> ChildProcesses(DWORD pid);
// How many processes run from an executable of this name (-1: cannot tell).
int ProcessesNamed(const wchar_t* exeName);
// Every window of the process, hidden and child windows included.
std::vector<HWND> AllWindowsOf(DWORD pid);

// One key press and release, delivered to the foreground window as the user's would be.
void PressKey(WORD virtualKey);

// Seconds from an environment variable, or fallback when unset or unreadable.
DWORD SecondsFromEnvironment(const wchar_t* name, DWORD fallback);

}  // namespace e2e
