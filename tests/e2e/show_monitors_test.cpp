// The show on several monitors, as the user sees it: every monitor its own
// picture, placed against that monitor and cut at its edges, all in one frame;
// a change of the monitors while the show runs. Needs two monitors or more
// (tests/probes/check_show_monitors runs it on Xorg with the dummy driver);
// on one monitor it skips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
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
  DesktopWindow desktop(AsRect(before.stage), Desktop);
  MonitorShow setup;
  for (int i = 0; i < 4; ++i) {
    const uint32_t c = Solid(i);
    WriteBmp(setup.pics + L"\\p" + std::to_wstring(i) + L".bmp", 160, 90, [c](int, int) { return c; });
  }
  setup.Write(1);
  SaverProcess saver(setup.folder, L"/s");
  const HWND show = saver.WaitForWindow(kShowCaption, kStarts);
  ASSERT_NE(show, nullptr);
  PumpMessages(1500);
  DEVMODEW mode{};
  mode.dmSize = sizeof mode;
  mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_POSITION;
  ASSERT_EQ(ChangeDisplaySettingsExW(last.c_str(), &mode, nullptr, CDS_UPDATEREGISTRY | CDS_NORESET, nullptr),
            DISP_CHANGE_SUCCESSFUL);
  ASSERT_EQ(ChangeDisplaySettingsExW(nullptr, nullptr, nullptr, 0, nullptr), DISP_CHANGE_SUCCESSFUL);
  MonitorLayout after;
  ASSERT_TRUE(WaitUntil(
      [&] {
        after = Measure();
        return after.monitors.size() + 1 == before.monitors.size();
      },
      kReacts))
      << "the monitor was not switched off";
  // The window follows the new layout, and the show goes on over it.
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
  while (!seen && GetTickCount() - start < kStarts) {
    const Shot shot = TakeVirtualShot(after.stage);
    seen = true;
    for (const sorvane::Monitor& m : after.monitors) {
      const auto place = sorvane::PlaceOnMonitor(m.Width(), m.Height(), 160.0f, 90.0f, true);
      ASSERT_TRUE(place.has_value());
      const int cx = m.screen.left + place->x + place->width / 2, cy = m.screen.top + place->y + place->height / 2;
      const uint32_t c = shot.At(cx, cy);
      seen = seen && (c == Solid(0) || c == Solid(1) || c == Solid(2) || c == Solid(3));
      // Above the fitted picture the monitor keeps its desktop.
      if (place->y > 0) seen = seen && shot.At(cx, m.screen.top + place->y - 1) == Desktop(cx, m.screen.top + place->y - 1);
    }
    if (!seen) PumpMessages(20);
  }
  EXPECT_TRUE(seen) << "no picture at full strength on every monitor of the new layout";
  EXPECT_TRUE(saver.Running()) << "the show ended with the change";
  EndWithKey(saver, show);
}
