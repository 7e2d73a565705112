/*
 * Checks how pictures are spread over several monitors, from the rectangles the system enumerates
 * to the pixels drawn. ArrangeMonitors sorts the areas into a layout whose stage encloses the
 * usable ones. PlaceOnMonitor then puts a picture on one monitor in that monitor's own
 * coordinates, CutToMonitor keeps the part that shows, and OnStage shifts this part to the
 * monitor's place on the stage. The last test runs these steps in that order, the others take them
 * one or two at a time. Expected layouts are written as strings, so a failure prints every
 * rectangle.
 */
#include "show/monitor_layout.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace sorvane;

namespace {

// Prints the four edges, not a position and a size: a 1280 x 800 monitor whose corner is at
// (800,100) reads (800,100,2080,900).
std::string Text(const PixelRect& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

// Prints the screen rectangles only. A monitor's place on the stage is not in the string, so a
// mistake there passes the table of layouts and is caught by EachMonitorKnowsItsPlaceOnTheStage.
std::string Text(const MonitorLayout& layout) {
  std::string s = "stage " + Text(layout.stage) + ":";
  for (const Monitor& m : layout.monitors) s += " " + Text(m.screen) + (m.primary ? "*" : "");
  return s;
}

// Takes a size and stores edges. Zero and negative sizes go through unchanged, which the table
// needs for its monitors without area: Area(-10, 0, 10, -5) has its bottom edge at -5, above its
// top at 0.
MonitorArea Area(int left, int top, int width, int height, bool primary = false) {
  return MonitorArea{PixelRect{left, top, left + width, top + height}, primary};
}

// The comparisons are strict because right and bottom lie one past the last pixel: rectangles that
// only share an edge, such as 0 to 800 and 800 to 2080, do not intersect.
bool Intersect(const PixelRect& a, const PixelRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

// The order has to depend on the geometry and the flags alone, so most rows hand over the areas in
// another order than the expected one.
TEST(MonitorLayout, ThePrimaryFirstThenReadingOrder) {
  struct Case {
    const char* name;
    std::vector<MonitorArea> areas;  // as the system enumerates them
    std::string expected;            // the primary marked *
  };
  // Two monitors share a row when one spans the other's centre line, not when their tops agree.
  // The tall monitor reaches from -420 to 1500: it contains 540, the centre of the primary, but
  // not -540, the centre of the monitor above, so it comes after that one. Areas left out must not
  // widen the stage either, which is why the stage stays at 1024 x 768 beside the one at 20000000.
  const Case cases[] = {
      {"one monitor", {Area(0, 0, 1024, 768, true)}, "stage (0,0,1024,768): (0,0,1024,768)*"},
      {"a portrait monitor left of the primary",
       {Area(0, 0, 1280, 800, true), Area(-800, 0, 800, 1280)},
       "stage (-800,0,1280,1280): (0,0,1280,800)* (-800,0,0,1280)"},
      {"three side by side, enumerated right, primary, left",
       {Area(1024, 0, 1024, 768), Area(0, 0, 1024, 768, true), Area(-1024, 0, 1024, 768)},
       "stage (-1024,0,2048,768): (0,0,1024,768)* (-1024,0,0,768) (1024,0,2048,768)"},
      {"one row although the tops differ",
       {Area(1920, 312, 1024, 768), Area(-1280, -200, 1280, 1024), Area(0, 0, 1920, 1080, true)},
       "stage (-1280,-200,2944,1080): (0,0,1920,1080)* (-1280,-200,0,824) (1920,312,2944,1080)"},
      {"a 2x2 grid with the primary bottom right: row by row",
       {Area(0, 0, 1920, 1080, true), Area(-1920, 0, 1920, 1080), Area(0, -1080, 1920, 1080),
        Area(-1920, -1080, 1920, 1080)},
       "stage (-1920,-1080,1920,1080): (0,0,1920,1080)* (-1920,-1080,0,0) (0,-1080,1920,0) (-1920,0,0,1080)"},
      {"stacked: above before below",
       {Area(0, 1080, 1920, 1080), Area(0, 0, 1920, 1080, true), Area(0, -1080, 1920, 1080)},
       "stage (0,-1080,1920,2160): (0,0,1920,1080)* (0,-1080,1920,0) (0,1080,1920,2160)"},
      {"a tall monitor joins the lower row, whose centre line it spans",
       {Area(0, 0, 1920, 1080, true), Area(0, -1080, 1920, 1080), Area(-1080, -420, 1080, 1920)},
       "stage (-1080,-1080,1920,1500): (0,0,1920,1080)* (0,-1080,1920,0) (-1080,-420,0,1500)"},
      {"none flagged: the monitor at the origin is the primary",
       {Area(-800, 0, 800, 600), Area(0, 0, 1024, 768)},
       "stage (-800,0,1024,768): (0,0,1024,768)* (-800,0,0,600)"},
      {"none flagged and none at the origin: the first in reading order",
       {Area(900, 0, 800, 600), Area(100, 0, 800, 600)},
       "stage (100,0,1700,600): (100,0,900,600)* (900,0,1700,600)"},
      {"two flagged: the first flagged in reading order",
       {Area(1024, 0, 1024, 768, true), Area(0, 0, 1024, 768, true)},
       "stage (0,0,2048,768): (0,0,1024,768)* (1024,0,2048,768)"},
      {"a mirror is one monitor and keeps the primary flag",
       {Area(0, 0, 1024, 768), Area(1024, 0, 1024, 768), Area(0, 0, 1024, 768, true)},
       "stage (0,0,2048,768): (0,0,1024,768)* (1024,0,2048,768)"},
      {"a monitor without area is left out",
       {Area(0, 0, 1024, 768, true), Area(1024, 0, 0, 768), Area(-10, 0, 10, -5)},
       "stage (0,0,1024,768): (0,0,1024,768)*"},
      {"a monitor out of all reason is left out",
       {Area(0, 0, 1024, 768, true), Area(20000000, 0, 600, 768)},
       "stage (0,0,1024,768): (0,0,1024,768)*"},
      {"nothing usable", {Area(0, 0, 0, 0, true)}, "stage (0,0,0,0):"},
      {"nothing at all", {}, "stage (0,0,0,0):"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(ArrangeMonitors(c.areas)), c.expected) << c.name;
}

// Stage coordinates are screen coordinates less the stage's top left corner, here (-800,-100). The
// primary at (0,0) therefore lands at (800,100), and the stage height is 1180 - (-100) = 1280.
TEST(MonitorLayout, EachMonitorKnowsItsPlaceOnTheStage) {
  const MonitorArea areas[] = {Area(0, 0, 1280, 800, true), Area(-800, -100, 800, 1280)};
  const MonitorLayout layout = ArrangeMonitors(areas);
  // Stops the test here if the count is wrong, since the lines below index both monitors.
  ASSERT_EQ(layout.monitors.size(), 2u);
  EXPECT_EQ(layout.StageWidth(), 2080);
  EXPECT_EQ(layout.StageHeight(), 1280);
  EXPECT_EQ(Text(layout.monitors[0].stage), "(800,100,2080,900)");
  EXPECT_EQ(Text(layout.monitors[1].stage), "(0,0,800,1280)");
  EXPECT_TRUE(layout.monitors[0].primary);
  EXPECT_FALSE(layout.monitors[1].primary);
  EXPECT_EQ(layout.monitors[1].Width(), 800);
  EXPECT_EQ(layout.monitors[1].Height(), 1280);
}

TEST(MonitorLayout, ALayoutChangeIsToldApart) {
  const MonitorArea two[] = {Area(0, 0, 1280, 800, true), Area(-800, 0, 800, 1280)};
  const MonitorArea twoEnumeratedOtherwise[] = {Area(-800, 0, 800, 1280), Area(0, 0, 1280, 800, true)};
  // Only the second monitor differs from `two`; the count and the primary are the same, so a
  // comparison of these alone would miss the change.
  const MonitorArea resized[] = {Area(0, 0, 1280, 800, true), Area(-1920, 0, 1920, 1080)};
  const MonitorArea three[] = {Area(0, 0, 1280, 800, true), Area(-800, 0, 800, 1280), Area(1280, 0, 1024, 768)};
  // Holds because ArrangeMonitors has already put both in one order; the system listing the same
  // monitors differently is no change.
  EXPECT_TRUE(SameLayout(ArrangeMonitors(two), ArrangeMonitors(twoEnumeratedOtherwise)));
  EXPECT_FALSE(SameLayout(ArrangeMonitors(two), ArrangeMonitors(resized)));
  EXPECT_FALSE(SameLayout(ArrangeMonitors(two), ArrangeMonitors(three)));
  // Asked both ways round, because every monitor of the smaller layout is also in the larger one:
  // looking up only the first argument's monitors in the second would find a match one way.
  EXPECT_FALSE(SameLayout(ArrangeMonitors(three), ArrangeMonitors(two)));
}

// A fitted picture fills the monitor's width if it is wider than tall, otherwise its height; the
// monitor's own shape plays no part. So 900 x 1000 on 800 x 1280 becomes 900 * 1280 / 1000 = 1152
// wide and overflows by 176 on each side. A square goes by the height.
TEST(MonitorPlacement, TheRulesOfOneScreenOnEachMonitor) {
  struct Case {
    int32_t mw, mh;
    float w, h;
    bool fitted;
    MonitorPlacement expected;
  };
  // Halves round to the even neighbour, and a fitted picture is centred by its unrounded size. For
  // 1000 x 999 the height is 1022.976 and the top (768 - 1022.976) / 2 = -127.488, so -127;
  // centring the rounded 1023 would give -127.5 and then -128.
  const Case cases[] = {
      // The one-screen rules on 1024 x 768, unchanged.
      {1024, 768, 333, 333, false, {346, 218, 333, 333}},  // 345.5 and 217.5 go up to the even neighbour
      {1024, 768, 335, 201, false, {344, 284, 335, 201}},  // 344.5 goes down
      {1024, 768, 2000, 1500, false, {-488, -366, 2000, 1500}},
      {1024, 768, 800, 600, true, {0, 0, 1024, 768}},
      {1024, 768, 1600, 900, true, {0, 96, 1024, 576}},
      {1024, 768, 1000, 900, true, {0, -77, 1024, 922}},  // dh 921.6 overflows above and below
      {1024, 768, 600, 800, true, {224, 0, 576, 768}},
      {1024, 768, 500, 500, true, {128, 0, 768, 768}},
      {1024, 768, 1000, 999, true, {0, -127, 1024, 1023}},  // single precision, the product first
      {1024, 768, 3, 7, true, {347, 0, 329, 768}},
      {1024, 768, 3000, 1, true, {0, 384, 1024, 0}},
      // A 1280 x 800 primary and an 800 x 1280 portrait monitor, each by itself.
      {1280, 800, 2400, 1600, false, {-560, -400, 2400, 1600}},
      {800, 1280, 2400, 1600, false, {-800, -160, 2400, 1600}},
      {1280, 800, 1600, 900, true, {0, 40, 1280, 720}},
      {800, 1280, 1600, 900, true, {0, 415, 800, 450}},
      {800, 1280, 900, 1000, true, {-176, 0, 1152, 1280}},  // taller than wide: the height; overflows the sides
      {1280, 800, 900, 1000, true, {280, 0, 720, 800}},
      {3840, 2160, 4000, 3000, true, {0, -360, 3840, 2880}},
      {3840, 2160, 1920, 1080, false, {960, 540, 1920, 1080}},
  };
  for (const Case& c : cases) {
    const auto p = PlaceOnMonitor(c.mw, c.mh, c.w, c.h, c.fitted);
    // Must come before *p below, as an empty optional may not be dereferenced.
    ASSERT_TRUE(p.has_value()) << c.w << "x" << c.h << " on " << c.mw << "x" << c.mh;
    EXPECT_EQ(*p, c.expected) << c.w << "x" << c.h << (c.fitted ? " fitted" : " own size") << " on " << c.mw << "x"
                              << c.mh;
  }
}

TEST(MonitorPlacement, WhatCannotBePlaced) {
  EXPECT_FALSE(PlaceOnMonitor(800, 1280, 0, 0, true).has_value());  // a fitted picture without size
  // Wider than tall, so the width is filled and the height is 0 * 800 / 5 = 0. That is a placement
  // without height, not a failure; 0 x 0 above takes the height's branch and divides by zero
  // instead.
  EXPECT_EQ(PlaceOnMonitor(800, 1280, 5, 0, true), (MonitorPlacement{0, 640, 800, 0}));
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  // Values that are no finite number have to be refused before the conversion to integers, where
  // their result would be undefined.
  EXPECT_FALSE(PlaceOnMonitor(800, 1280, nan, 10, true).has_value());
  EXPECT_FALSE(PlaceOnMonitor(800, 1280, inf, 10, false).has_value());
  EXPECT_FALSE(PlaceOnMonitor(800, 1280, 5e9f, 10, false).has_value());  // leaves the 32-bit range
}

// fromX and fromY tell how much of the placed picture is lost at the left and the top, that is
// where in it the visible part begins. They stay 0 when only the right or the bottom is cut.
TEST(MonitorPlacement, TheCutAtTheMonitorsEdges) {
  struct Case {
    int32_t mw, mh;
    MonitorPlacement p;
    PixelRect visible;
    int32_t fromX, fromY;
  };
  // With x = -50 and a width of 100 the visible part runs from 0 to 50 and starts 50 pixels into
  // the picture. In the row at 2147483000 the right edge would be 2147485000, past the 32-bit
  // range, and must not wrap round into something visible.
  const Case cases[] = {
      {1024, 768, {346, 218, 333, 333}, {346, 218, 679, 551}, 0, 0},
      {1280, 800, {-560, -400, 2400, 1600}, {0, 0, 1280, 800}, 560, 400},
      {800, 1280, {-800, -160, 2400, 1600}, {0, 0, 800, 1280}, 800, 160},
      {800, 1280, {-176, 0, 1152, 1280}, {0, 0, 800, 1280}, 176, 0},
      {1024, 768, {0, -77, 1024, 922}, {0, 0, 1024, 768}, 0, 77},
      {1024, 768, {1000, 700, 100, 100}, {1000, 700, 1024, 768}, 0, 0},
      {1024, 768, {-50, 700, 100, 100}, {0, 700, 50, 768}, 50, 0},
      {1024, 768, {1024, 0, 10, 10}, {}, 0, 0},     // just beyond the right edge
      {1024, 768, {-10, -10, 10, 10}, {}, 0, 0},    // just before the corner
      {1024, 768, {0, 384, 1024, 0}, {}, 0, 0},     // no height
      {1024, 768, {2147483000, 0, 2000, 10}, {}, 0, 0},
      {0, 0, {0, 0, 10, 10}, {}, 0, 0},
  };
  for (const Case& c : cases) {
    const MonitorCut cut = CutToMonitor(c.mw, c.mh, c.p);
    // Compares the edges of empty results too: a cut with nothing visible has to be the default
    // PixelRect, not just some rectangle without area.
    EXPECT_EQ(Text(cut.visible), Text(c.visible)) << c.p.x << "," << c.p.y << " " << c.p.width << "x" << c.p.height;
    if (!c.visible.Empty()) {
      EXPECT_EQ(cut.fromX, c.fromX);
      EXPECT_EQ(cut.fromY, c.fromY);
    }
  }
}

TEST(MonitorPlacement, AnOversizedPictureStandsOnEachMonitorByItself) {
  // 2400 x 1600 at its own size on a 1280 x 800 primary with an 800 x 1280
  // portrait monitor on its left: each shows the centre of its own copy, and
  // no pixel of one lands on the other.
  const MonitorArea areas[] = {Area(0, 0, 1280, 800, true), Area(-800, 0, 800, 1280)};
  const MonitorLayout layout = ArrangeMonitors(areas);
  std::vector<PixelRect> drawn;
  for (const Monitor& m : layout.monitors) {
    // Only the monitor's size goes in, not its position, so the same call serves each monitor and
    // the result counts from that monitor's own corner.
    const auto p = PlaceOnMonitor(m.Width(), m.Height(), 2400, 1600, false);
    ASSERT_TRUE(p.has_value());
    const MonitorCut cut = CutToMonitor(m.Width(), m.Height(), *p);
    EXPECT_EQ(Text(cut.visible), Text(PixelRect{0, 0, m.Width(), m.Height()}));
    // The picture's centre at the monitor's centre.
    EXPECT_EQ(cut.fromX + m.Width() / 2, 1200);
    // On the primary 400 + 400 = 800, on the portrait monitor 160 + 640 = 800: half the picture's
    // height both times.
    EXPECT_EQ(cut.fromY + m.Height() / 2, 800);
    drawn.push_back(OnStage(m, cut.visible));
  }
  EXPECT_EQ(Text(drawn[0]), "(800,0,2080,800)");
  EXPECT_EQ(Text(drawn[1]), "(0,0,800,1280)");
  EXPECT_FALSE(Intersect(drawn[0], drawn[1]));
  // The first monitor stands 800 pixels into the stage, so this shows that shifting an empty
  // rectangle does not give it an area.
  EXPECT_TRUE(OnStage(layout.monitors[0], PixelRect{}).Empty());
}
