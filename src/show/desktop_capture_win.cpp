/*
 * Fills a bitmap the size of the virtual screen with a picture of the desktop, either copied from
 * the screen or, when that is impossible, painted from the wallpaper settings. CaptureDesktop
 * chooses between the two and uses PaintWallpaper as its fallback. The layout from MeasureScreens
 * is in screen coordinates, while the bitmap starts at 0,0, so both ways shift by the virtual
 * screen's corner.
 */
#include "show/desktop_capture_win.h"

#include <cwchar>
#include <string>
#include <vector>

#include "pictures/picture_loader_win.h"
#include "show/placement.h"

namespace sorvane {
namespace {

// The values are stored as text, so "10" becomes 10. A missing value, another type or text too
// long for the buffer gives the fallback, but text that is no number gives 0.
int32_t RegistryNumber(const wchar_t* name, int32_t fallback) {
  wchar_t text[32] = {};
  DWORD bytes = sizeof text;
  if (RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", name, RRF_RT_REG_SZ, nullptr, text, &bytes) !=
      ERROR_SUCCESS)
    return fallback;
  return static_cast<int32_t>(std::wcstol(text, nullptr, 10));
}

BOOL CALLBACK CollectMonitor(HMONITOR, HDC, LPRECT rect, LPARAM param) {
  try {
    reinterpret_cast<std::vector<RECT>*>(param)->push_back(*rect);
    return TRUE;
  } catch (...) {
    // Returning FALSE also ends the enumeration, so the list keeps the monitors gathered until
    // then.
    return FALSE;  // nothing may unwind through the system's frames
  }
}

BOOL CALLBACK CollectMonitorArea(HMONITOR monitor, HDC, LPRECT rect, LPARAM param) {
  try {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    MonitorArea area;
    // If the query fails, the rectangle passed to the callback serves instead, and dwFlags is
    // still zero, so the monitor is not marked primary.
    const RECT r = GetMonitorInfoW(monitor, &info) ? info.rcMonitor : *rect;
    area.screen = PixelRect{int(r.left), int(r.top), int(r.right), int(r.bottom)};
    area.primary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
    reinterpret_cast<std::vector<MonitorArea>*>(param)->push_back(area);
    return TRUE;
  } catch (...) {
    return FALSE;  // nothing may unwind through the system's frames
  }
}

void DrawWallpaperInto(HDC dc, const DibSection& wallpaper, WallpaperStyle style, const RECT& area) {
  const int mw = area.right - area.left, mh = area.bottom - area.top;
  const int w = wallpaper.width(), h = wallpaper.height();
  const Placement p = PlaceWallpaper(style, w, h, mw, mh);
  const int saved = SaveDC(dc);
  // A tiled or oversized picture would otherwise spill onto the neighbouring monitor. RestoreDC
  // lifts this clip again before the next monitor is drawn.
  IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
  if (style == WallpaperStyle::Tile) {
    // Tiles start at the area's own corner. With an 800 pixel tile on a 1920 pixel area, x is 0,
    // 800 and 1600, and the clip cuts the last tile at 1920. Both steps must be positive for the
    // loops to end.
    for (int y = area.top; y < area.bottom; y += h)
      for (int x = area.left; x < area.right; x += w) BitBlt(dc, x, y, w, h, wallpaper.dc(), 0, 0, SRCCOPY);
  } else if (p.width == w && p.height == h) {
    BitBlt(dc, area.left + p.x, area.top + p.y, w, h, wallpaper.dc(), 0, 0, SRCCOPY);
  } else {
    SetStretchBltMode(dc, HALFTONE);
    // Setting HALFTONE calls for resetting the brush origin afterwards, or its pattern may be
    // misaligned.
    SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchBlt(dc, area.left + p.x, area.top + p.y, p.width, p.height, wallpaper.dc(), 0, 0, w, h, SRCCOPY);
  }
  RestoreDC(dc, saved);
}

}  // namespace

ScreenLayout MeasureScreens() {
  ScreenLayout s;
  // The corner is negative when a monitor lies left of or above the primary one: left -1920 with a
  // width of 3840 gives right 1920.
  s.virtualScreen.left = GetSystemMetrics(SM_XVIRTUALSCREEN);
  s.virtualScreen.top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  s.virtualScreen.right = s.virtualScreen.left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
  s.virtualScreen.bottom = s.virtualScreen.top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
  // The primary monitor's corner is the origin of screen coordinates.
  s.primary = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (s.Width() <= 0 || s.Height() <= 0) s.virtualScreen = s.primary;
  EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&s.monitors));
  return s;
}

std::vector<MonitorArea> MeasureMonitors() {
  std::vector<MonitorArea> areas;
  EnumDisplayMonitors(nullptr, nullptr, CollectMonitorArea, reinterpret_cast<LPARAM>(&areas));
  return areas;
}

bool OnSeparateDesktop() {
  const HDESK desk = GetThreadDesktop(GetCurrentThreadId());  // not ours to close
  if (!desk) return false;
  wchar_t name[256] = {};
  DWORD needed = 0;
  // The size passed leaves out the last character of the zeroed buffer, so the name stays
  // terminated. When the name cannot be read, the answer is false and the screen copy is tried.
  if (!GetUserObjectInformationW(desk, UOI_NAME, name, sizeof name - sizeof name[0], &needed)) return false;
  return _wcsicmp(name, L"Default") != 0;
}

void PaintWallpaper(DibSection& dib, const ScreenLayout& screens) {
  if (!dib) return;
  const RECT all{0, 0, dib.width(), dib.height()};
  // Comes first so that the early returns below, and any part the picture does not cover, show the
  // desktop colour.
  dib.Fill(all, GetSysColor(COLOR_DESKTOP));

  wchar_t path[MAX_PATH + 1] = {};
  if (!SystemParametersInfoW(SPI_GETDESKWALLPAPER, MAX_PATH, path, 0) || path[0] == 0) return;
  const PictureImage wallpaper = LoadPictureImage(path);
  if (!wallpaper.image) return;
  const WallpaperStyle style = WallpaperStyleOf(RegistryNumber(L"WallpaperStyle", 0), RegistryNumber(L"TileWallpaper", 0));

  const LONG ox = screens.virtualScreen.left, oy = screens.virtualScreen.top;
  if (style == WallpaperStyle::Span) {
    DrawWallpaperInto(dib.dc(), wallpaper.image, style, all);
  } else {
    std::vector<RECT> monitors = screens.monitors;
    if (monitors.empty()) monitors.push_back(screens.primary);
    // With the virtual screen starting at -1920, a monitor at -1920 lands at 0 in the bitmap and
    // the primary one at 1920.
    for (const RECT& m : monitors)
      DrawWallpaperInto(dib.dc(), wallpaper.image, style, RECT{m.left - ox, m.top - oy, m.right - ox, m.bottom - oy});
  }
  // GDI may queue its drawing; the flush completes it before the bitmap's pixels are read
  // directly.
  GdiFlush();
}

void CaptureDesktop(DibSection& dib, const ScreenLayout& screens) {
  if (!dib) return;
  if (!OnSeparateDesktop()) {
    WindowDc screen(nullptr);
    // CAPTUREBLT includes layered windows in the copy. If the copy fails, PaintWallpaper below
    // refills the whole bitmap.
    if (screen && BitBlt(dib.dc(), 0, 0, dib.width(), dib.height(), screen.get(), screens.virtualScreen.left,
                         screens.virtualScreen.top, SRCCOPY | CAPTUREBLT)) {
      GdiFlush();
      return;
    }
  }
  PaintWallpaper(dib, screens);
}

}  // namespace sorvane
