#include "dialog/dialog_metrics.h"

#include <gtest/gtest.h>

#include "dialog/dialog_controls.h"

using namespace sorvane::dialog;

namespace {

TEST(DialogMetrics, TwipsBecomePixelsAtTheDisplaysDpi) {
  struct Case { int twips, dpi, pixels; };
  const Case cases[] = {
      {8235, 96, 549}, {5955, 96, 397}, {2535, 96, 169}, {1500, 96, 100}, {180, 96, 12},
      {8235, 120, 686},  // 686.25
      {180, 120, 15},    {180, 144, 18}, {8235, 192, 1098}, {195, 144, 20},  // 19.5 goes to even 20
      {165, 144, 16},    // 16.5 goes to even 16
      {0, 96, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(TwipsToPixels(c.twips, c.dpi), c.pixels) << c.twips << " @" << c.dpi;
}

TEST(DialogMetrics, TheBackgroundFillsTheClientAreaAtDesignDpi) {
  const ControlSpec* picC = FindControl({Name::Pic_C});
  ASSERT_NE(picC, nullptr);
  EXPECT_EQ(TwipsToPixels(picC->width, 96), 549);
  EXPECT_EQ(TwipsToPixels(picC->height, 96), 397);
  // At 120 DPI it grows with the display.
  EXPECT_EQ(TwipsToPixels(picC->width, 120), 686);
  EXPECT_EQ(TwipsToPixels(picC->height, 120), 496);
}

TEST(DialogMetrics, CentredWindowsSplitTheRestEvenly) {
  EXPECT_EQ(CentreOnScreen({1024, 768}, {557, 424}), (Point{234, 172}));
  EXPECT_EQ(CentreOnScreen({1024, 768}, {558, 425}), (Point{233, 172}));  // 171.5 goes to even 172
  EXPECT_EQ(CentreOnScreen({1025, 768}, {556, 424}), (Point{234, 172}));  // 234.5 goes to even 234
  EXPECT_EQ(CentreOnScreen({400, 300}, {557, 424}), (Point{-78, -62}));   // larger than the screen
}

TEST(DialogMetrics, ListScrollsSidewaysOverItsExtent) {
  EXPECT_EQ(ListHorizontalExtent(169, 96), 311);
  // The extent grows with the display like the rest of the dialog.
  EXPECT_EQ(ListHorizontalExtent(TwipsToPixels(2535, 120), 120), 397);  // (211/12 + 300) * 1.25
  EXPECT_EQ(ListHorizontalExtent(TwipsToPixels(2535, 192), 192), 690);  // (338/7.5 + 300) * 2
}

TEST(DialogMetrics, ThumbnailsTakeTheLongerSideToTheLimit) {
  struct Case { double w, h; int tw, th; };
  const Case cases[] = {
      {640, 480, 100, 75}, {480, 640, 75, 100}, {50, 50, 100, 100}, {30, 20, 100, 67},
      {20, 30, 67, 100},   {1, 1000, 0, 100},   {1000, 1, 100, 0},  {45, 41, 100, 91},
      {8, 1, 100, 12},     // 12.5 goes to even 12
      {0, 0, 0, 0},        {0, 50, 0, 0},
  };
  for (const auto& c : cases) {
    const Thumbnail t = ThumbnailSize(c.w, c.h, 100);
    EXPECT_EQ(t.pixelWidth, c.tw) << c.w << " x " << c.h;
    EXPECT_EQ(t.pixelHeight, c.th) << c.w << " x " << c.h;
  }
  EXPECT_EQ(ThumbnailSize(640, 480, 125).pixelHeight, 94);  // 93.75 at 120 DPI
}

TEST(DialogMetrics, TilesCoverTheBoxColumnByColumn) {
  // 549 x 397 with 555 x 20 tiles: one column of 21 tiles to y = 400, then a
  // second column starting beyond the width, which ends the tiling.
  const auto tiles = TilePositions({549, 397}, {555, 20});
  ASSERT_EQ(tiles.size(), 42u);
  EXPECT_EQ(tiles[0], (Point{0, 0}));
  EXPECT_EQ(tiles[20], (Point{0, 400}));
  EXPECT_EQ(tiles[21], (Point{555, 0}));
  EXPECT_EQ(tiles.back(), (Point{555, 400}));

  // A box smaller than one tile still gets a whole tile at its top-left corner.
  const auto small = TilePositions({30, 10}, {555, 20});
  ASSERT_FALSE(small.empty());
  EXPECT_EQ(small[0], (Point{0, 0}));
  for (const Point p : small) EXPECT_TRUE(p.x == 0 || p.x > 30);
}

}  // namespace
