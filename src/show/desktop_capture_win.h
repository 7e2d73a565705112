#pragma once
// The picture of the user's desktop that the show starts from.
#include <windows.h>

#include <vector>

#include "platform/dib_section_win.h"
#include "show/monitor_layout.h"

namespace sorvane {

// The virtual screen (every monitor) and the primary monitor, in screen pixels.
struct ScreenLayout {
  RECT virtualScreen{};
  RECT primary{};
  std::vector<RECT> monitors;  // each monitor; empty means the primary alone
  int Width() const noexcept { return virtualScreen.right - virtualScreen.left; }
  int Height() const noexcept { return virtualScreen.bottom - virtualScreen.top; }
};

ScreenLayout MeasureScreens();

// Every monitor as the system reports it now, in physical pixels (for a
// process that is per-monitor aware).
std::vector<MonitorArea> MeasureMonitors();

// True when this thread runs on a desktop of its own (newer Windows may start
// a saver on one), where a screen copy would show nothing of the user's screen.
bool OnSeparateDesktop();

// Copies the whole virtual screen into dib (sized to it). On a separate desktop,
// or when the copy fails, paints the user's wallpaper instead.
void CaptureDesktop(DibSection& dib, const ScreenLayout& screens);

// The desktop as it looks with no window on it: the desktop colour, with the
// wallpaper laid out on every monitor as the desktop lays it out.
void PaintWallpaper(DibSection& dib, const ScreenLayout& screens);

}  // namespace sorvane
