#pragma once
// Helpers for the reliability drivers: settings files that point the saver at a
// folder, object and memory figures of a running saver, child-process checks,
// and folders with many or oddly named files.
#include <windows.h>
#include <winternl.h>

#include <cstdint>
#include <optional>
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
  std::optional<int> imagingKind = 1;  // the fifth kind's key, after the nine; none as 1.1.0 wrote the file
};
void WriteSettingsFile(const SaverFolder& saver, const ShowSettings& settings);

// Copies the named files (all regular files when names is empty) from one folder to
// another, creating the target; returns how many were copied.
int CopyFiles(const std::wstring& from, const std::wstring& to, const std::vector<std::wstring>& names = {});
// The same for folders of tens of thousands of files: under Wine the host removes them.
void RemoveTreeQuickly(const std::wstring& dir);
// Makes count empty files named prefix + number + extension, as fast as the system lets.
bool MakeEmptyFiles(const std::wstring& dir, int count, const std::wstring& prefix, const std::wstring& extension);

// The GDI objects of a process from Wine's handle table, which its PEB points to;
// an entry in use has a nonzero type. -1 when the table cannot be read. Trusted
// only once WineGdiTableWorks() has seen it count objects made here. Header-only,
// so the Windows unit tests can count their own objects too.
namespace detail {

// Wine's layout of one entry of the table.
struct WineGdiEntry {
  uint64_t object;
  uint32_t owner;
  uint16_t unique;
  uint8_t type;
  uint8_t flags;
  uint64_t userPointer;
};
static_assert(sizeof(WineGdiEntry) == 24);
constexpr size_t kWineGdiHandles = 16384;

}  // namespace detail

// Needs PROCESS_QUERY_INFORMATION and PROCESS_VM_READ on the process.
inline long CountWineGdiTable(HANDLE process) {
  using QueryFn = LONG(WINAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
  static const auto query = reinterpret_cast<QueryFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
  if (!query) return -1;
  PROCESS_BASIC_INFORMATION info{};
  ULONG len = 0;
  if (query(process, ProcessBasicInformation, &info, sizeof info, &len) != 0 || !info.PebBaseAddress) return -1;
  // GdiSharedHandleTable: 0x94 into a 32-bit PEB, 0xF8 into a 64-bit one.
  const size_t offset = sizeof(void*) == 4 ? 0x94 : 0xF8;
  uintptr_t table = 0;
  SIZE_T got = 0;
  if (!ReadProcessMemory(process, reinterpret_cast<const char*>(info.PebBaseAddress) + offset, &table, sizeof table,
                         &got) ||
      !table)
    return -1;
  std::vector<detail::WineGdiEntry> entries(detail::kWineGdiHandles);
  if (!ReadProcessMemory(process, reinterpret_cast<const void*>(table), entries.data(),
                         entries.size() * sizeof(detail::WineGdiEntry), &got))
    return -1;
  long used = 0;
  for (const auto& e : entries)
    if (e.type) ++used;
  return used;
}

inline bool WineGdiTableWorks() {
  static const bool works = [] {
    const long before = CountWineGdiTable(GetCurrentProcess());
    if (before < 0) return false;
    std::vector<HBRUSH> brushes;
    for (int i = 0; i < 37; ++i) brushes.push_back(CreateSolidBrush(RGB(i, 1, 2)));
    const long during = CountWineGdiTable(GetCurrentProcess());
    for (HBRUSH b : brushes) DeleteObject(b);
    const long after = CountWineGdiTable(GetCurrentProcess());
    return during - before == 37 && after == before;
  }();
  return works;
}

// GetGuiResources where it is real (not the stub Wine has).
inline bool GuiResourcesWork() {
  static const bool works = [] {
    // A process with a window has USER objects wherever the call is real.
    HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    const DWORD gdi = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    const DWORD user = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    if (probe) DestroyWindow(probe);
    return gdi > 0 && user > 0;
  }();
  return works;
}

// GDI objects of a process by whichever of the two works; -1 when neither does.
inline long CountGdiObjects(HANDLE process) {
  if (GuiResourcesWork()) return long(GetGuiResources(process, GR_GDIOBJECTS));
  return WineGdiTableWorks() ? CountWineGdiTable(process) : -1;
}

// GDI and USER objects of a process. GetGuiResources is a stub under Wine, so there
// the GDI count comes from the handle table above and the USER count is the
// number of the process's windows.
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

// The first descendant window of parent whose class is className (any case).
HWND FindChildOfClass(HWND parent, const wchar_t* className);

// A hash of what the screen shows inside r: tells whether the show moves on.
uint64_t ScreenHash(const RECT& r);
// True when the window's thread answers a message within ms.
bool Responds(HWND wnd, DWORD ms);

// One key press and release, delivered to the foreground window as the user's would be.
void PressKey(WORD virtualKey);

// Seconds from an environment variable, or fallback when unset or unreadable.
DWORD SecondsFromEnvironment(const wchar_t* name, DWORD fallback);
// The text of an environment variable, empty when unset.
std::wstring TextFromEnvironment(const wchar_t* name);

// Sets an environment variable of this process (and so of the saver it starts) while it lives.
class ScopedEnvironmentVariable {
 public:
  ScopedEnvironmentVariable(const wchar_t* name, const std::wstring& value);
  ~ScopedEnvironmentVariable();
  ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
  ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

 private:
  const wchar_t* name_;
};

// The least-squares slope of y over x; 0 for fewer than two distinct x.
double Slope(const std::vector<std::pair<double, double>>& points);

}  // namespace e2e
