/*
 * Sets up files for a saver under test and then watches a process from outside: its windows, GDI
 * and USER objects, memory, children, and what the screen shows. Some jobs have a second route for
 * Wine. Bulk file creation and removal first try a shell script on the host, reached through path
 * conversions that kernel32 exports only under Wine; elsewhere those conversions give empty text
 * and the Win32 calls do the work. USER objects are counted as windows where GetGuiResources is a
 * stub. Most measuring helpers report failure through their result, as 0, -1, null or an empty
 * list, so callers have to check it.
 */
#include "e2e/support/soak_support.h"

#include <psapi.h>
#include <tlhelp32.h>
#include <winternl.h>

#include <cstdlib>

namespace e2e {

void WriteSettingsFile(const SaverFolder& saver, const ShowSettings& s) {
  // A non-negative number gets a blank where a minus sign would stand: 10 is written as "= 10", -1
  // as "=-1".
  auto number = [](int v) { return v >= 0 ? L" " + std::to_wstring(v) : std::to_wstring(v); };
  std::wstring text = L"[Section]\r\n";
  text += L"画像ﾁｪﾝｼﾞ=" + number(s.randomOrder) + L"\r\n";
  text += L"画像のｻｲｽﾞ=" + number(s.sizeMode) + L"\r\n";
  text += L"画像のﾌｫﾙﾀﾞ=" + s.folder + L"\r\n";
  for (int i = 0; i < 4; ++i) text += L"画像種類_" + std::to_wstring(i) + L"=" + number(s.kinds[i]) + L"\r\n";
  text += L"浮き出るｶｯﾄ数=" + number(s.emergeCuts) + L"\r\n";
  text += L"浮き出る度合い=" + number(s.emergeDegree) + L"\r\n";
  // An empty optional leaves the key out of the file altogether, which is not the same as writing
  // 0.
  if (s.imagingKind) text += L"画像種類_4=" + number(*s.imagingKind) + L"\r\n";
  saver.WriteFile(L"Sorvane.ini", ToCp932(text));
}


int CopyFiles(const std::wstring& from, const std::wstring& to, const std::vector<std::wstring>& names) {
  // The result is not checked: an existing target is fine, and one that cannot be made shows as a
  // count of 0, since each copy into it then fails.
  CreateDirectoryW(Extended(to).c_str(), nullptr);
  std::vector<std::wstring> list = names;
  if (list.empty()) {
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((from + L"\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return 0;
    do {
      // Skipping directories also drops the "." and ".." entries, so subfolders are not descended
      // into.
      if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) list.push_back(fd.cFileName);
    } while (FindNextFileW(h, &fd));
    FindClose(h);
  }
  // A file that fails to copy is skipped without stopping the rest, so compare the count with the
  // number expected. An existing target file is overwritten, because the last argument of
  // CopyFileW is FALSE.
  int copied = 0;
  for (const auto& name : list)
    if (CopyFileW(Extended(from + L"\\" + name).c_str(), Extended(to + L"\\" + name).c_str(), FALSE)) ++copied;
  return copied;
}


namespace {

// Wine's own conversions between its paths and the host's; absent on Windows.
std::string UnixPath(const std::wstring& path) {
  using ToUnixFn = char*(CDECL*)(LPCWSTR);
  // Looked up once per process. Where the export is absent the pointer stays null and the function
  // returns empty text, which callers take as "no host".
  static const auto toUnix = reinterpret_cast<ToUnixFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!toUnix) return {};
  char* unix = toUnix(path.c_str());
  if (!unix) return {};
  std::string out = unix;
  // Wine allocates the text on the process heap, so it is copied first and then released with
  // HeapFree.
  HeapFree(GetProcessHeap(), 0, unix);
  return out;
}

std::wstring DosPath(const char* unixPath) {
  using ToDosFn = WCHAR*(CDECL*)(LPCSTR);
  static const auto toDos = reinterpret_cast<ToDosFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
  if (!toDos) return {};
  WCHAR* dos = toDos(unixPath);
  if (!dos) return {};
  std::wstring out = dos;
  HeapFree(GetProcessHeap(), 0, dos);
  return out;
}

// Makes one shell word of any text. A single quote cannot be escaped inside single quotes, so the
// word is closed, an escaped quote added and the word reopened: it's becomes 'it'\''s'.
std::string Quoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Under Wine, runs a shell script on the host and waits for it to finish (Wine
// hands out no real process handle for a host program, so the script leaves a
// mark when done). False where there is no host shell.
bool RunHostScript(const std::wstring& workDir, const std::string& body, DWORD waitMs) {
  const std::wstring shell = DosPath("/bin/sh");
  const std::string unixDir = UnixPath(workDir);
  if (shell.empty() || unixDir.empty()) return false;
  // Process id and counter together keep the names apart between test processes and between calls.
  // A mark left under a reused name would end the wait below at once.
  static int counter = 0;
  const std::wstring tag = L"sorvane-host-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(counter++);
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  const std::wstring script = std::wstring(tmp) + tag + L".sh", done = std::wstring(tmp) + tag + L".done";
  // The mark is touched last, so it means that the script reached its end, not that each command
  // in body succeeded. If cd fails the script exits without a mark, and the caller waits out the
  // whole of waitMs.
  const std::string text = "cd " + Quoted(unixDir) + " || exit 1\n" + body + "\ntouch " + Quoted(UnixPath(done)) + "\n";
  HANDLE h = CreateFileW(script.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  WriteFile(h, text.data(), DWORD(text.size()), &written, nullptr);
  CloseHandle(h);
  const std::string unixScript = UnixPath(script);
  // The first call only measures, the second converts. The lengths are passed explicitly, so no
  // terminator is counted into cmd.
  std::wstring cmd(size_t(MultiByteToWideChar(CP_UTF8, 0, unixScript.data(), int(unixScript.size()), nullptr, 0)), L' ');
  MultiByteToWideChar(CP_UTF8, 0, unixScript.data(), int(unixScript.size()), cmd.data(), int(cmd.size()));
  cmd = L"sh \"" + cmd + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  bool ok = CreateProcessW(shell.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
  if (ok) {
    if (pi.hThread) CloseHandle(pi.hThread);
    if (pi.hProcess) CloseHandle(pi.hProcess);
    // The unsigned difference of tick counts stays right even when the counter wraps to 0 during
    // the wait.
    const DWORD start = GetTickCount();
    while (GetFileAttributesW(done.c_str()) == INVALID_FILE_ATTRIBUTES && GetTickCount() - start < waitMs) Sleep(50);
    // Asked again because the loop ends either on the mark or on the time limit; only the mark
    // counts as success.
    ok = GetFileAttributesW(done.c_str()) != INVALID_FILE_ATTRIBUTES;
  }
  DeleteFileW(script.c_str());
  DeleteFileW(done.c_str());
  return ok;
}

// Accepts 0x20 to 0x7E without quote and backslash. The text goes into a single-quoted printf
// format, where a quote would end the word and a backslash would start an escape.
bool IsPlainAscii(const std::wstring& s) {
  for (wchar_t c : s)
    if (c < 0x20 || c > 0x7E || c == L'\'' || c == L'\\') return false;
  return true;
}

}  // namespace

bool MakeEmptyFiles(const std::wstring& dir, int count, const std::wstring& prefix, const std::wstring& extension) {
  CreateDirectoryW(Extended(dir).c_str(), nullptr);
  // Wine looks through the whole folder for a case-insensitive match before it
  // creates each file, so tens of thousands take minutes; the host does it at once.
  if (IsPlainAscii(prefix) && IsPlainAscii(extension)) {
    // Narrowing character by character loses nothing here, as both texts were just found to be
    // ASCII.
    const std::string p(prefix.begin(), prefix.end()), e(extension.begin(), extension.end());
    // The loop prints one name per line and xargs gathers them into few touch calls. Prefix a,
    // extension .bmp and count 2 give a00000.bmp and a00001.bmp, the same names as the Win32 loop
    // below.
    const std::string body = "i=0; while [ $i -lt " + std::to_string(count) +
                             " ]; do printf '" + p + "%05d" + e + "\\n' $i; i=$((i+1)); done | xargs touch";
    if (count > 0 && RunHostScript(dir, body, 120000)) return true;
  }
  const std::wstring base = Extended(dir) + L"\\" + prefix;
  for (int i = 0; i < count; ++i) {
    wchar_t number[16];
    wsprintfW(number, L"%05d", i);
    // CREATE_ALWAYS also accepts files that an unfinished host script has already made, so falling
    // back after a timeout can start again from 0.
    HANDLE h = CreateFileW((base + number + extension).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
  }
  return true;
}

void RemoveTreeQuickly(const std::wstring& dir) {
  const std::string unix = UnixPath(dir);
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  // A host path of eight characters or fewer, such as / or /home, is never handed to rm -rf. The
  // script runs in the temp folder because dir itself disappears.
  if (!unix.empty() && unix.size() > 8) RunHostScript(tmp, "rm -rf " + Quoted(unix), 120000);
  // Runs in either case: it does the whole job without a host shell and otherwise picks up what
  // the script left.
  RemoveTree(dir);
}

namespace {

// Travels through the LPARAM of the enumerations; out points to the caller's vector, which must
// live until they return.
struct WindowCollector {
  DWORD pid;
  std::vector<HWND>* out;
};

// No recursion is needed, since EnumChildWindows already visits all descendants. Returning TRUE
// keeps the enumeration going.
BOOL CALLBACK CollectChildren(HWND wnd, LPARAM lp) {
  auto* c = reinterpret_cast<WindowCollector*>(lp);
  DWORD owner = 0;
  GetWindowThreadProcessId(wnd, &owner);
  if (owner == c->pid) c->out->push_back(wnd);
  return TRUE;
}

BOOL CALLBACK CollectTopLevel(HWND wnd, LPARAM lp) {
  auto* c = reinterpret_cast<WindowCollector*>(lp);
  DWORD owner = 0;
  GetWindowThreadProcessId(wnd, &owner);
  if (owner == c->pid) c->out->push_back(wnd);
  // Children of any window may belong to the process (a preview inside a pane).
  EnumChildWindows(wnd, CollectChildren, lp);
  return TRUE;
}

}  // namespace

std::vector<HWND> AllWindowsOf(DWORD pid) {
  std::vector<HWND> found;
  WindowCollector c{pid, &found};
  EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&c));
  // EnumWindows does not report message-only windows, so these are walked separately under
  // HWND_MESSAGE, each search starting after the window found last.
  for (HWND w = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); w;
       w = FindWindowExW(HWND_MESSAGE, w, nullptr, nullptr)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    if (owner == pid) found.push_back(w);
  }
  return found;
}

GuiObjects CountGuiObjects(HANDLE process, DWORD pid) {
  GuiObjects counts;
  counts.gdi = CountGdiObjects(process);
  if (GuiResourcesWork()) {
    counts.user = long(GetGuiResources(process, GR_USEROBJECTS));
    return counts;
  }
  // Menus, cursors and other USER objects without a window are not in this number, so compare it
  // only with counts taken on the same system.
  counts.user = long(AllWindowsOf(pid).size());
  return counts;
}

// Has to name the same choices that CountGuiObjects and CountGdiObjects make; change them
// together.
std::string GuiObjectsMethod() {
  if (GuiResourcesWork()) return "GetGuiResources";
  return std::string(WineGdiTableWorks() ? "GDI: the process's handle table" : "GDI: not observable") +
         "; USER: GetGuiResources is a stub here, so the number of the process's windows";
}

MemoryFigures ProcessMemory(HANDLE process) {
  MemoryFigures m;
  PROCESS_MEMORY_COUNTERS_EX pmc{};
  // The size tells the call that the longer EX record is passed behind the cast, and so that
  // PrivateUsage is to be filled.
  pmc.cb = sizeof pmc;
  if (GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc), sizeof pmc)) {
    m.workingSet = pmc.WorkingSetSize;
    m.privateBytes = pmc.PrivateUsage;
    m.pagefile = pmc.PagefileUsage;
  }
  // VM_COUNTERS carry the virtual size, which the psapi record lacks.
  struct VmCounters {
    // Order and types must match the record the system call writes, although only virtualSize is
    // read from it.
    SIZE_T peakVirtual, virtualSize;
    ULONG pageFaults;
    SIZE_T peakWorkingSet, workingSet, quotaPeakPaged, quotaPaged, quotaPeakNonPaged, quotaNonPaged, pagefile,
        peakPagefile;
  } vm{};
  using QueryFn = LONG(WINAPI*)(HANDLE, int, PVOID, ULONG, PULONG);
  static const auto query = reinterpret_cast<QueryFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
  ULONG len = 0;
  // Status 0 is success. If the export is missing or the query fails, virtualSize keeps its 0
  // while the psapi figures remain.
  if (query && query(process, 3 /* ProcessVmCounters */, &vm, sizeof vm, &len) == 0) m.virtualSize = vm.virtualSize;
  return m;
}

std::vector<DWORD> ChildProcesses(DWORD pid) {
  std::vector<DWORD> children;
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  // A failed snapshot looks the same to the caller as a process without children.
  if (snap == INVALID_HANDLE_VALUE) return children;
  PROCESSENTRY32W pe{};
  // Process32FirstW fails unless dwSize is set beforehand.
  pe.dwSize = sizeof pe;
  for (BOOL ok = Process32FirstW(snap, &pe); ok; ok = Process32NextW(snap, &pe))
    if (pe.th32ParentProcessID == pid && pe.th32ProcessID != pid) children.push_back(pe.th32ProcessID);
  CloseHandle(snap);
  return children;
}

int ProcessesNamed(const wchar_t* exeName) {
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  // -1 keeps "cannot tell" apart from a true count of 0.
  if (snap == INVALID_HANDLE_VALUE) return -1;
  int n = 0;
  PROCESSENTRY32W pe{};
  pe.dwSize = sizeof pe;
  for (BOOL ok = Process32FirstW(snap, &pe); ok; ok = Process32NextW(snap, &pe))
    if (lstrcmpiW(pe.szExeFile, exeName) == 0) ++n;
  CloseHandle(snap);
  return n;
}

namespace {
struct ClassSearch {
  const wchar_t* className;
  HWND found;
};
BOOL CALLBACK MatchClass(HWND wnd, LPARAM lp) {
  auto* s = reinterpret_cast<ClassSearch*>(lp);
  if (lstrcmpiW(ClassName(wnd).c_str(), s->className) != 0) return TRUE;
  // Returning FALSE after this stops the enumeration, so the first match is kept.
  s->found = wnd;
  return FALSE;
}
}  // namespace

HWND FindChildOfClass(HWND parent, const wchar_t* className) {
  ClassSearch s{className, nullptr};
  EnumChildWindows(parent, MatchClass, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

uint64_t ScreenHash(const RECT& r) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return 0;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  // A negative height makes the bitmap top-down, with the first row of r first in memory.
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  uint64_t hash = 1469598103934665603ull;
  if (bmp && bits) {
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    // GDI may batch drawing calls; without the flush the bits could be read before the copy has
    // reached them.
    GdiFlush();
    const auto* p = static_cast<const uint8_t*>(bits);
    // Rows of 32-bit pixels have no padding, so w * h * 4 bytes cover the bitmap: 2 x 2 pixels are
    // 16 bytes. Multiplying after each byte makes the order count too, so moved pixels change the
    // hash as well.
    for (size_t i = 0; i < size_t(w) * h * 4; ++i) hash = (hash ^ p[i]) * 1099511628211ull;
    // A bitmap still selected into a DC cannot be deleted, so the old one goes back first.
    SelectObject(mem, old);
  }
  if (bmp) DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return hash;
}

bool Responds(HWND wnd, DWORD ms) {
  DWORD_PTR result = 0;
  // WM_NULL asks nothing of the window, so a nonzero return shows only that its thread handles
  // messages.
  return SendMessageTimeoutW(wnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, ms, &result) != 0;
}

void PressKey(WORD virtualKey) {
  INPUT in[2] = {};
  in[0].type = in[1].type = INPUT_KEYBOARD;
  in[0].ki.wVk = in[1].ki.wVk = virtualKey;
  in[1].ki.dwFlags = KEYEVENTF_KEYUP;
  // Both events go in one call, so no other input can come between press and release.
  SendInput(2, in, sizeof(INPUT));
}

DWORD SecondsFromEnvironment(const wchar_t* name, DWORD fallback) {
  wchar_t buf[32] = {};
  if (!GetEnvironmentVariableW(name, buf, 32)) return fallback;
  wchar_t* end = nullptr;
  const unsigned long v = wcstoul(buf, &end, 10);
  // The whole text must be a number above 0: "90" gives 90, while "90s" and "0" give the fallback.
  return (end && *end == 0 && v > 0) ? DWORD(v) : fallback;
}

std::wstring TextFromEnvironment(const wchar_t* name) {
  wchar_t buf[256];
  const DWORD n = GetEnvironmentVariableW(name, buf, DWORD(std::size(buf)));
  // For a value that does not fit, the call returns the size needed, so anything longer than 255
  // characters comes back empty.
  return n == 0 || n >= std::size(buf) ? std::wstring() : std::wstring(buf, n);
}

// Only the pointer to the name is kept, so the name must outlive the object, as a literal does.
// The destructor removes the variable and does not bring back an earlier value.
ScopedEnvironmentVariable::ScopedEnvironmentVariable(const wchar_t* name, const std::wstring& value) : name_(name) {
  SetEnvironmentVariableW(name, value.c_str());
}
ScopedEnvironmentVariable::~ScopedEnvironmentVariable() { SetEnvironmentVariableW(name_, nullptr); }

// Sums the products of deviations from the means. For (0,1), (1,3), (2,5) the means are 1 and 3,
// sxy is 4 and sxx is 2, so the slope is 2.
double Slope(const std::vector<std::pair<double, double>>& points) {
  if (points.size() < 2) return 0;
  double mx = 0, my = 0;
  for (const auto& [x, y] : points) mx += x, my += y;
  mx /= double(points.size()), my /= double(points.size());
  double sxy = 0, sxx = 0;
  for (const auto& [x, y] : points) sxy += (x - mx) * (y - my), sxx += (x - mx) * (x - mx);
  // sxx is 0 when all x are equal; the test avoids dividing by it.
  return sxx > 0 ? sxy / sxx : 0;
}

}  // namespace e2e
