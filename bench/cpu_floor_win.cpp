// The floor of the show's CPU benchmark (scripts/bench-cpu): the least a
// topmost full-screen window can do to change a picture's worth of screen ten
// times a second. Every 100 ms it rewrites every pixel of one rectangle in a
// DIB section and presents that rectangle, as the show presents a frame
// (invalidate, paint by BitBlt); nothing else. It runs until it is ended.
//   cpu_floor.exe LEFT TOP WIDTH HEIGHT     the rectangle, in stage pixels
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr DWORD kFrameMs = 100;

struct Floor {
  HBITMAP bitmap = nullptr;
  HDC dc = nullptr;
  uint32_t* bits = nullptr;
  int width = 0, height = 0;
  RECT rect{};
  uint32_t frame = 0;
};

Floor g;

LRESULT CALLBACK Proc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(wnd, &ps);
      const RECT& r = ps.rcPaint;
      BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, g.dc, r.left, r.top, SRCCOPY);
      EndPaint(wnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(wnd, msg, wp, lp);
  }
}

// A changing gradient, so that no layer below can skip an unchanged frame.
void Rewrite() {
  ++g.frame;
  for (int y = g.rect.top; y < g.rect.bottom; ++y) {
    uint32_t* row = g.bits + static_cast<size_t>(y) * g.width;
    const uint32_t base = (g.frame * 0x030201u + static_cast<uint32_t>(y) * 0x010101u) & 0xFFFFFFu;
    for (int x = g.rect.left; x < g.rect.right; ++x) row[x] = base + static_cast<uint32_t>(x);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  g.width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
  g.height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  g.rect = {0, 0, g.width, g.height};
  if (__argc >= 5) {
    const int x = _wtoi(__wargv[1]), y = _wtoi(__wargv[2]), w = _wtoi(__wargv[3]), h = _wtoi(__wargv[4]);
    g.rect = {std::max(0, x), std::max(0, y), std::min(g.width, x + w), std::min(g.height, y + h)};
  }
  if (g.rect.right <= g.rect.left || g.rect.bottom <= g.rect.top) return 2;

  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = g.width;
  bi.bmiHeader.biHeight = -g.height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  g.bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  g.dc = CreateCompatibleDC(nullptr);
  if (!g.bitmap || !g.dc) return 3;
  g.bits = static_cast<uint32_t*>(bits);
  HGDIOBJ old = SelectObject(g.dc, g.bitmap);

  WNDCLASSW wc{};
  wc.lpfnWndProc = Proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = L"SorvaneCpuFloor";
  RegisterClassW(&wc);
  HWND wnd = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, wc.lpszClassName, L"Sorvane CPU floor", WS_POPUP,
                             left, top, g.width, g.height, nullptr, nullptr, instance, nullptr);
  if (!wnd) return 4;
  ShowWindow(wnd, SW_SHOW);
  UpdateWindow(wnd);

  DWORD next = GetTickCount() + kFrameMs;
  for (;;) {
    const DWORD now = GetTickCount();
    const DWORD wait = static_cast<LONG>(next - now) > 0 ? next - now : 0;
    if (MsgWaitForMultipleObjects(0, nullptr, FALSE, wait, QS_ALLINPUT) == WAIT_OBJECT_0) {
      MSG m;
      while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
          SelectObject(g.dc, old);
          DeleteDC(g.dc);
          DeleteObject(g.bitmap);
          return 0;
        }
        TranslateMessage(&m);
        DispatchMessageW(&m);
      }
      continue;
    }
    next += kFrameMs;
    if (static_cast<LONG>(GetTickCount() - next) > 0) next = GetTickCount() + kFrameMs;  // fell behind
    GdiFlush();
    Rewrite();
    InvalidateRect(wnd, &g.rect, FALSE);
    UpdateWindow(wnd);
  }
}
