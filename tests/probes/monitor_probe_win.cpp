// Tells what a Windows program makes of the X server's monitors; for the
// multi-monitor test harness (scripts/lib/xorg-monitors).
//   monitor_probe                  prints the layout: "monitor LEFT TOP RIGHT BOTTOM primary|other DEVICE"
//   monitor_probe wait SECONDS     then waits for the display-change message ("displaychange W x H")
//                                  or a layout that differs when asked again ("polled change"),
//                                  prints the layout again, or "no change" when none came in time
//   monitor_probe set DEVICE W H X Y   gives one monitor a mode and a position
//   monitor_probe detach DEVICE        switches one monitor off
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <vector>

namespace {

struct Seen {
  RECT rect;
  bool primary;
  wchar_t device[CCHDEVICENAME];
};

BOOL CALLBACK Collect(HMONITOR monitor, HDC, LPRECT, LPARAM param) {
  MONITORINFOEXW info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(monitor, &info)) {
    Seen s{info.rcMonitor, (info.dwFlags & MONITORINFOF_PRIMARY) != 0, {}};
    std::wcsncpy(s.device, info.szDevice, CCHDEVICENAME - 1);
    reinterpret_cast<std::vector<Seen>*>(param)->push_back(s);
  }
  return TRUE;
}

std::vector<Seen> Measure() {
  std::vector<Seen> seen;
  EnumDisplayMonitors(nullptr, nullptr, Collect, reinterpret_cast<LPARAM>(&seen));
  return seen;
}

bool Same(const std::vector<Seen>& a, const std::vector<Seen>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!EqualRect(&a[i].rect, &b[i].rect) || a[i].primary != b[i].primary) return false;
  return true;
}

void Print(const char* label) {
  const std::vector<Seen> seen = Measure();
  std::printf("%s %d monitors; virtual %d %d %d %d\n", label, int(seen.size()), GetSystemMetrics(SM_XVIRTUALSCREEN),
              GetSystemMetrics(SM_YVIRTUALSCREEN), GetSystemMetrics(SM_CXVIRTUALSCREEN),
              GetSystemMetrics(SM_CYVIRTUALSCREEN));
  for (const Seen& s : seen)
    std::printf("monitor %ld %ld %ld %ld %s %ls\n", s.rect.left, s.rect.top, s.rect.right, s.rect.bottom,
                s.primary ? "primary" : "other", s.device);
  std::fflush(stdout);
}

bool changed = false;

LRESULT CALLBACK Proc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_DISPLAYCHANGE) {
    changed = true;
    std::printf("displaychange %d x %d\n", int(LOWORD(lp)), int(HIWORD(lp)));
    std::fflush(stdout);
  }
  return DefWindowProcW(wnd, msg, wp, lp);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // Per-monitor pixels, as the saver asks for them.
  using SetAwareness = BOOL(WINAPI*)(HANDLE);
  if (auto set = reinterpret_cast<SetAwareness>(
          reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext"))))
    set(reinterpret_cast<HANDLE>(-4));
  if (argc >= 3 && (std::wcscmp(argv[1], L"set") == 0 || std::wcscmp(argv[1], L"detach") == 0)) {
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_POSITION;
    if (argv[1][0] == L's') {
      if (argc < 7) return 2;
      mode.dmPelsWidth = DWORD(std::wcstoul(argv[3], nullptr, 10));
      mode.dmPelsHeight = DWORD(std::wcstoul(argv[4], nullptr, 10));
      mode.dmPosition.x = LONG(std::wcstol(argv[5], nullptr, 10));
      mode.dmPosition.y = LONG(std::wcstol(argv[6], nullptr, 10));
    }
    const LONG stored = ChangeDisplaySettingsExW(argv[2], &mode, nullptr, CDS_UPDATEREGISTRY | CDS_NORESET, nullptr);
    const LONG applied = ChangeDisplaySettingsExW(nullptr, nullptr, nullptr, 0, nullptr);
    std::printf("change %ld %ld\n", stored, applied);
    Print("layout");
    return stored == DISP_CHANGE_SUCCESSFUL && applied == DISP_CHANGE_SUCCESSFUL ? 0 : 1;
  }
  Print("layout");
  if (argc < 3 || std::wcscmp(argv[1], L"wait") != 0) return 0;
  const DWORD bound = DWORD(std::wcstoul(argv[2], nullptr, 10)) * 1000;

  WNDCLASSW wc{};
  wc.lpfnWndProc = Proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"MonitorProbe";
  RegisterClassW(&wc);
  // A top-level window, since only those get the display-change broadcast.
  HWND wnd = CreateWindowExW(WS_EX_TOOLWINDOW, wc.lpszClassName, L"MonitorProbe", WS_POPUP, 0, 0, 1, 1, nullptr,
                             nullptr, wc.hInstance, nullptr);
  if (!wnd) return 2;
  const std::vector<Seen> before = Measure();
  std::printf("ready\n");
  std::fflush(stdout);
  const DWORD start = GetTickCount();
  bool polled = false;
  DWORD polledAt = 0;
  while (!changed && GetTickCount() - start < bound) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    if (!polled && !Same(before, Measure())) {
      polled = true;
      std::printf("polled change\n");
      std::fflush(stdout);
      // The message may follow: wait a little longer for it.
      polledAt = GetTickCount();
    }
    if (polled && GetTickCount() - polledAt > 3000) break;
  }
  if (!changed && Same(before, Measure())) {
    std::printf("no change\n");
    return 1;
  }
  // The layout settles with the message; measure again once it has been handled.
  Print("after");
  DestroyWindow(wnd);
  return 0;
}
