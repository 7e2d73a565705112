// The show on several monitors, as the user sees it: every monitor its own
// picture, placed against that monitor and cut at its edges, all in one frame;
// a change of the monitors while the show runs. Needs two monitors or more
// (tests/probes/check_show_monitors runs it on Xorg with the dummy driver);
// on one monitor it skips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "e2e/support/saver_process.h"
#include "e2e/support/show_support.h"
#include "e2e/support/soak_support.h"
#include "show/monitor_layout.h"

using namespace e2e;
using sorvane::ArrangeMonitors;
using sorvane::MonitorArea;
using sorvane::MonitorLayout;
using sorvane::PixelRect;

namespace {

BOOL CALLBACK CollectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM param) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(monitor, &info)) return TRUE;
  const RECT& r = info.rcMonitor;
  reinterpret_cast<std::vector<MonitorArea>*>(param)->push_back(
      MonitorArea{PixelRect{int(r.left), int(r.top), int(r.right), int(r.bottom)},
                  (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
  return TRUE;
}

MonitorLayout Measure() {
  std::vector<MonitorArea> areas;
  EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&areas));
  return ArrangeMonitors(areas);
}

// The known desktop over the whole virtual screen, by screen coordinates.
uint32_t Desktop(int x, int y) { return DesktopColour(x + 4096, y + 4096); }

RECT AsRect(const PixelRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

// The virtual screen as it is now, 0xRRGGBB, indexed by screen coordinates.
struct Shot {
  PixelRect stage;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const {
    return pixels[size_t(y - stage.top) * size_t(stage.Width()) + size_t(x - stage.left)];
  }
};

Shot TakeVirtualShot(const PixelRect& stage) {
  return Shot{stage, TakeScreenshot(AsRect(stage)).pixels};
}

// What one monitor must show at full strength: a picture colour(x, y) placed
// at place (monitor coordinates), the desktop elsewhere on the monitor.
struct Expected {
  PixelRect monitor;  // screen coordinates
  sorvane::MonitorPlacement place;
  std::function<uint32_t(int, int)> colour;
};

// Pixels that differ, looked at on a grid of every step-th pixel plus every
// pixel along the placement's edges and the monitor's; where the first was.
int Mismatches(const Shot& shot, const Expected& e, std::string* where = nullptr) {
  const PixelRect& m = e.monitor;
  int bad = 0;
  auto check = [&](int x, int y) {
    if (x < m.left || y < m.top || x >= m.right || y >= m.bottom) return;
    const int px = x - m.left - e.place.x, py = y - m.top - e.place.y;
    const bool in = px >= 0 && py >= 0 && px < e.place.width && py < e.place.height;
    const uint32_t want = in ? e.colour(px, py) : Desktop(x, y);
    if (shot.At(x, y) == want) return;
    if (bad++ == 0 && where)
      *where = "at " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(shot.At(x, y)) +
               " for " + std::to_string(want) + (in ? " (picture)" : " (desktop)");
  };
  for (int y = m.top; y < m.bottom; y += 7)
    for (int x = m.left; x < m.right; x += 7) check(x, y);
  const int l = m.left + e.place.x, t = m.top + e.place.y, r = l + e.place.width, b = t + e.place.height;
  for (int x = m.left; x < m.right; ++x)
    for (const int y : {m.top, m.bottom - 1, t - 1, t, b - 1, b}) check(x, y);
  for (int y = m.top; y < m.bottom; ++y)
    for (const int x : {m.left, m.right - 1, l - 1, l, r - 1, r}) check(x, y);
  return bad;
}

uint32_t Solid(int i) {
  const uint32_t colours[] = {0xD02020, 0x20C040, 0x2040E0, 0xE0C020, 0xC020C0, 0x20C0C0};
  return colours[size_t(i) % 6];
}

// Own-size pattern: every pixel differs from its neighbours.
uint32_t Pattern(int x, int y) {
  return uint32_t((x * 7 + y) & 0xFF) << 16 | uint32_t((y * 3) & 0xFF) << 8 | uint32_t((x ^ y) & 0xFF);
}

struct MonitorShow {
  SaverFolder folder;
  std::wstring pics = folder.MakeSubfolder(L"pics");
  void Write(int sizeMode) {
    ShowSettings settings;
    settings.folder = pics;
    settings.sizeMode = sizeMode;
    settings.emergeCuts = 1;  // strengths 0, 100, 100, 0
    WriteSettingsFile(folder, settings);
  }
};

// Waits (within kStarts) for one screenshot in which every monitor shows what
// it must; reports the last look at the first monitor that did not.
void ExpectAllAtOnce(const PixelRect& stage, const std::vector<Expected>& expected) {
  const DWORD start = GetTickCount();
  std::string where;
  while (GetTickCount() - start < kStarts) {
    const Shot shot = TakeVirtualShot(stage);
    bool all = true;
    for (size_t i = 0; i < expected.size() && all; ++i) {
      std::string w;
      if (Mismatches(shot, expected[i], &w) != 0) {
        all = false;
        where = "monitor " + std::to_string(i) + ": " + w;
      }
    }
    if (all) return;
    PumpMessages(20);
  }
  ADD_FAILURE() << "the monitors never showed their pictures in one frame; last look: " << where;
}

struct DeviceSearch {
  PixelRect screen;
  std::wstring name;
};

BOOL CALLBACK FindDevice(HMONITOR monitor, HDC, LPRECT, LPARAM param) {
  auto& s = *reinterpret_cast<DeviceSearch*>(param);
  MONITORINFOEXW info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(monitor, &info)) return TRUE;
  const RECT& r = info.rcMonitor;
  if (r.left == s.screen.left && r.top == s.screen.top && r.right == s.screen.right && r.bottom == s.screen.bottom)
    s.name = info.szDevice;
  return TRUE;
}

// The system's name of the monitor at this rectangle (screen coordinates).
std::wstring DeviceAt(const PixelRect& screen) {
  DeviceSearch search{screen, {}};
  EnumDisplayMonitors(nullptr, nullptr, FindDevice, reinterpret_cast<LPARAM>(&search));
  return search.name;
}

// Four solid landscape pictures, fitted: every monitor shows one of them.
void WriteSolidPictures(MonitorShow& setup) {
  for (int i = 0; i < 4; ++i) {
    const uint32_t c = Solid(i);
    WriteBmp(setup.pics + L"\\p" + std::to_wstring(i) + L".bmp", 160, 90, [c](int, int) { return c; });
  }
  setup.Write(1);
}

bool IsSolid(uint32_t c) { return c == Solid(0) || c == Solid(1) || c == Solid(2) || c == Solid(3); }

// The centre of the fitted 160 x 90 picture on a monitor, in screen coordinates.
POINT PictureCentre(const sorvane::Monitor& m) {
  const auto place = sorvane::PlaceOnMonitor(m.Width(), m.Height(), 160.0f, 90.0f, true);
  return POINT{m.screen.left + place->x + place->width / 2, m.screen.top + place->y + place->height / 2};
}

// Waits (within ms) until the layout is no longer before; the new one.
MonitorLayout WaitForNewLayout(const MonitorLayout& before, DWORD ms = kReacts) {
  MonitorLayout after;
  EXPECT_TRUE(WaitUntil(
      [&] {
        after = Measure();
        return !sorvane::SameLayout(after, before);
      },
      ms))
      << "the monitors did not change";
  return after;
}

// The show of the solid pictures over the known desktop of a layout.
struct SolidShow {
  explicit SolidShow(const MonitorLayout& layout, const wchar_t* commandLine = L"/s")
      : desktop(AsRect(layout.stage), Desktop), saver(setup.folder, commandLine) {}
  DesktopWindow desktop;
  MonitorShow setup;
  bool written = (WriteSolidPictures(setup), true);  // before the saver starts
  SaverProcess saver;
  HWND show = saver.WaitForWindow(kShowCaption, kStarts);
};

// The window follows the new layout, and the show goes on over it: a fitted
// solid picture at full strength on every monitor, the desktop above it (the
// known desktop where the change moved no window of it; otherwise not the
// show's). Then, in that same shot, nothing of the show outside the pictures:
// the copy of the desktop it blends over holds none of its own pixels.
void ExpectTheShowOn(SaverProcess& saver, HWND show, const MonitorLayout& after, bool desktopKnown = true) {
  EXPECT_TRUE(WaitUntil(
      [&] {
        RECT r{};
        GetWindowRect(show, &r);
        return r.left == after.stage.left && r.top == after.stage.top && r.right == after.stage.right &&
               r.bottom == after.stage.bottom;
      },
      kReacts))
      << "the show window does not cover the new layout";
  const DWORD start = GetTickCount();
  bool seen = false;
  Shot shot;
  std::string last;
  while (!seen && GetTickCount() - start < kStarts) {
    shot = TakeVirtualShot(after.stage);
    seen = true;
    for (const sorvane::Monitor& m : after.monitors) {
      const auto place = sorvane::PlaceOnMonitor(m.Width(), m.Height(), 160.0f, 90.0f, true);
      ASSERT_TRUE(place.has_value());
      const POINT c = PictureCentre(m);
      const int aboveY = m.screen.top + place->y - 1;
      // Above the fitted picture the monitor keeps its desktop.
      const bool desktop = desktopKnown ? shot.At(c.x, aboveY) == Desktop(c.x, aboveY) : !IsSolid(shot.At(c.x, aboveY));
      const bool here = IsSolid(shot.At(c.x, c.y)) && (place->y <= 0 || desktop);
      if (!here && seen)
        last = "monitor at " + std::to_string(m.screen.left) + "," + std::to_string(m.screen.top) + ": centre " +
               std::to_string(shot.At(c.x, c.y)) + ", above " + std::to_string(shot.At(c.x, aboveY)) + " for " +
               std::to_string(Desktop(c.x, aboveY));
      seen = seen && here;
    }
    if (!seen) PumpMessages(20);
  }
  EXPECT_TRUE(seen) << "no picture at full strength on every monitor of the new layout; last look: " << last;
  EXPECT_TRUE(saver.Running()) << "the show ended with the change";
  if (!seen) return;
  for (const sorvane::Monitor& m : after.monitors) {
    const auto place = sorvane::PlaceOnMonitor(m.Width(), m.Height(), 160.0f, 90.0f, true);
    const PixelRect picture{m.screen.left + place->x, m.screen.top + place->y, m.screen.left + place->x + place->width,
                            m.screen.top + place->y + place->height};
    int stale = 0;
    std::string first;
    for (int y = m.screen.top; y < m.screen.bottom; ++y)
      for (int x = m.screen.left; x < m.screen.right; ++x) {
        if (x >= picture.left && x < picture.right && y >= picture.top && y < picture.bottom) continue;
        if (!IsSolid(shot.At(x, y))) continue;
        if (stale++ == 0) first = std::to_string(x) + "," + std::to_string(y);
      }
    EXPECT_EQ(stale, 0) << "pixels of the show's pictures in its desktop on the monitor at " << m.screen.left << ","
                        << m.screen.top << ", the first at " << first;
  }
}

void EndWithKey(SaverProcess& saver, HWND show) {
  SetForegroundWindow(show);
  PressKey(VK_SPACE);
  EXPECT_TRUE(saver.WaitForExit(kReacts)) << "a key press did not end the show";
}

}  // namespace

TEST(ShowMonitors, EveryMonitorShowsItsOwnFittedPictureInTheSameFrame) {
  const MonitorLayout layout = Measure();
  if (layout.monitors.size() < 2) GTEST_SKIP() << "needs two monitors or more";
  DesktopWindow desktop(AsRect(layout.stage), Desktop);
  MonitorShow setup;
  // Landscape and portrait pictures by turns, one for each monitor, in list order.
  std::vector<Expected> expected;
  for (size_t i = 0; i < layout.monitors.size(); ++i) {
    const int w = i % 2 ? 90 : 160, h = i % 2 ? 160 : 90;
    const uint32_t c = Solid(int(i));
    WriteBmp(setup.pics + L"\\p" + std::to_wstring(i) + L".bmp", w, h, [c](int, int) { return c; });
    const sorvane::Monitor& m = layout.monitors[i];
    const auto place = sorvane::PlaceOnMonitor(m.Width(), m.Height(), float(w), float(h), true);
    ASSERT_TRUE(place.has_value());
    expected.push_back(Expected{m.screen, *place, [c](int, int) { return c; }});
  }
  setup.Write(1);
  SaverProcess saver(setup.folder, L"/s");
  const HWND show = saver.WaitForWindow(kShowCaption, kStarts);
  ASSERT_NE(show, nullptr);
  RECT r{};
  GetWindowRect(show, &r);
  EXPECT_EQ(r.left, layout.stage.left);
  EXPECT_EQ(r.top, layout.stage.top);
  EXPECT_EQ(r.right, layout.stage.right);
  EXPECT_EQ(r.bottom, layout.stage.bottom);
  ExpectAllAtOnce(layout.stage, expected);
  EndWithKey(saver, show);
}

TEST(ShowMonitors, AnOwnSizePictureLargerThanEveryMonitorStandsCentredOnEachByItself) {
  const MonitorLayout layout = Measure();
  if (layout.monitors.size() < 2) GTEST_SKIP() << "needs two monitors or more";
  DesktopWindow desktop(AsRect(layout.stage), Desktop);
  MonitorShow setup;
  int w = 2400, h = 1600;
  for (const sorvane::Monitor& m : layout.monitors) {
    w = std::max(w, m.Width() + 200);
    h = std::max(h, m.Height() + 200);
  }
  // One picture for every monitor: the order simply goes on.
  WriteBmp(setup.pics + L"\\big.bmp", w, h, Pattern);
  std::vector<Expected> expected;
  for (const sorvane::Monitor& m : layout.monitors) {
    const auto place = sorvane::PlaceOnMonitor(m.Width(), m.Height(), float(w), float(h), false);
    ASSERT_TRUE(place.has_value());
    expected.push_back(Expected{m.screen, *place, Pattern});
  }
  setup.Write(0);
  SaverProcess saver(setup.folder, L"/s");
  const HWND show = saver.WaitForWindow(kShowCaption, kStarts);
  ASSERT_NE(show, nullptr);
  ExpectAllAtOnce(layout.stage, expected);
  EndWithKey(saver, show);
}

TEST(ShowMonitors, AChangeOfTheMonitorsWhileTheShowRunsIsTakenUp) {
  const MonitorLayout before = Measure();
  if (before.monitors.size() < 2) GTEST_SKIP() << "needs two monitors or more";
  // The last monitor in the system's order is switched off, from inside.
  DISPLAY_DEVICEW device{};
  device.cb = sizeof device;
  std::wstring last;
  for (DWORD i = 0; EnumDisplayDevicesW(nullptr, i, &device, 0); ++i)
    if (device.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP) last = device.DeviceName;
  ASSERT_FALSE(last.empty());
  SolidShow run(before);
  SaverProcess& saver = run.saver;
  const HWND show = run.show;
  ASSERT_NE(show, nullptr);
  PumpMessages(1500);
  DEVMODEW mode{};
  mode.dmSize = sizeof mode;
  mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_POSITION;
  ASSERT_EQ(ChangeDisplaySettingsExW(last.c_str(), &mode, nullptr, CDS_UPDATEREGISTRY | CDS_NORESET, nullptr),
            DISP_CHANGE_SUCCESSFUL);
  ASSERT_EQ(ChangeDisplaySettingsExW(nullptr, nullptr, nullptr, 0, nullptr), DISP_CHANGE_SUCCESSFUL);
  const MonitorLayout after = WaitForNewLayout(before);
  ASSERT_EQ(after.monitors.size() + 1, before.monitors.size()) << "the monitor was not switched off";
  ExpectTheShowOn(saver, show, after);
  EndWithKey(saver, show);
}

TEST(ShowMonitors, AMonitorMovedFromLeftOfThePrimaryToItsRightKeepsTheShowOutOfItsDesktop) {
  // The virtual screen's corner moves with the monitor: the window the show
  // had over the old layout stands elsewhere in the new coordinates, and what
  // it covered must come from the last copy of the desktop, not from the screen.
  const MonitorLayout before = Measure();
  if (before.monitors.size() != 2 || before.stage.left >= 0) GTEST_SKIP() << "needs a primary and a monitor left of it";
  const sorvane::Monitor& primary = before.monitors[0];
  const sorvane::Monitor& left = before.monitors[1];
  const std::wstring device = DeviceAt(left.screen);
  ASSERT_FALSE(device.empty());
  // The pointer stays where it is: under Wine its coordinates move with the
  // virtual screen's corner all the same, and that is no movement of the user's.
  SolidShow run(before);
  SaverProcess& saver = run.saver;
  const HWND show = run.show;
  ASSERT_NE(show, nullptr);
  // Moved while the primary's picture stands at full strength, so that the
  // show's last frame is full of it.
  const POINT centre = PictureCentre(primary);
  ASSERT_TRUE(WaitUntil([&] { return IsSolid(TakeVirtualShot(before.stage).At(centre.x, centre.y)); }, kStarts))
      << "the primary never showed its picture";
  DEVMODEW mode{};
  mode.dmSize = sizeof mode;
  mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_POSITION;
  mode.dmPelsWidth = DWORD(left.Width());
  mode.dmPelsHeight = DWORD(left.Height());
  mode.dmPosition = POINTL{primary.screen.right, 0};
  ASSERT_EQ(ChangeDisplaySettingsExW(device.c_str(), &mode, nullptr, CDS_UPDATEREGISTRY | CDS_NORESET, nullptr),
            DISP_CHANGE_SUCCESSFUL);
  ASSERT_EQ(ChangeDisplaySettingsExW(nullptr, nullptr, nullptr, 0, nullptr), DISP_CHANGE_SUCCESSFUL);
  const MonitorLayout after = WaitForNewLayout(before);
  ASSERT_EQ(after.stage.left, 0) << "the monitor did not move to the right";
  // The X server keeps the test's desktop window where it stood, so the
  // desktop's pixels no longer stand at their coordinates.
  ExpectTheShowOn(saver, show, after, false);
  // The user's own movement still ends the show: once to be recorded, once
  // across both the recorded row and column.
  const POINT now = PictureCentre(after.monitors[0]);
  MoveMouseTo(now.x + 40, now.y + 30);
  MoveMouseTo(now.x - 60, now.y - 50);
  EXPECT_TRUE(saver.WaitForExit(kReacts)) << "a movement after the change did not end the show";
}

TEST(ShowMonitors, AChangeMadeOutsideWithNoMessageIsTakenUpAtTheNextCycle) {
  // tests/probes/check_show_monitors lays the X server out anew once this
  // says it is ready (SORVANE_OUTSIDE_CHANGE names the new layout): Wine sends
  // no WM_DISPLAYCHANGE for that.
  const char* change = std::getenv("SORVANE_OUTSIDE_CHANGE");
  if (!change || !*change) GTEST_SKIP() << "needs the monitors changed from outside (check_show_monitors)";
  const MonitorLayout before = Measure();
  SolidShow run(before);
  SaverProcess& saver = run.saver;
  const HWND show = run.show;
  ASSERT_NE(show, nullptr);
  PumpMessages(1500);
  std::printf("ready for the change from outside\n");
  std::fflush(stdout);
  const MonitorLayout after = WaitForNewLayout(before, kStarts);
  ASSERT_FALSE(sorvane::SameLayout(after, before)) << "the monitors were not changed from outside";
  ExpectTheShowOn(saver, show, after);
  EndWithKey(saver, show);
}
