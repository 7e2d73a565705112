#include "show/placement.h"

#include <gtest/gtest.h>

using namespace sorvane;

namespace {

const StageGeometry kStage{1024, 768, PixelRect{0, 0, 1024, 768}};

TEST(Placement, OnA1024By768Stage) {
  struct Case { float w, h; bool fitted; Placement expected; };
  const Case cases[] = {
      {333, 333, false, {346, 218, 333, 333}},       // 345.5 and 217.5 both go up to the even neighbour
      {335, 201, false, {344, 284, 335, 201}},       // 344.5 goes down
      {2000, 1500, false, {-488, -366, 2000, 1500}},
      {1024, 768, false, {0, 0, 1024, 768}},
      {800, 600, true, {0, 0, 1024, 768}},
      {1600, 900, true, {0, 96, 1024, 576}},
      {1000, 900, true, {0, -77, 1024, 922}},        // dh 921.6 overflows above and below
      {600, 800, true, {224, 0, 576, 768}},
      {500, 500, true, {128, 0, 768, 768}},          // square: matched to the height
      {1, 1, true, {128, 0, 768, 768}},
      {3000, 1, true, {0, 384, 1024, 0}},            // 0.3413 rounds to no height at all
      {0, 0, false, {512, 384, 0, 0}},
  };
  for (const auto& c : cases) {
    const auto p = PlacePicture(kStage, c.w, c.h, c.fitted);
    ASSERT_TRUE(p.has_value()) << c.w << "x" << c.h;
    EXPECT_EQ(*p, c.expected) << c.w << "x" << c.h << (c.fitted ? " fitted" : " own size");
  }
}

TEST(Placement, FittingIsSinglePrecisionWithTheMultiplicationFirst) {
  // 1000 x 999 on 1024: 999 * 1024 / 1000 = 1022.976 -> 1023; in single precision
  // the product is exact, so only the quotient rounds. 3 x 7 on 768: 3*768/7 =
  // 329.142857 -> 329, centred at (1024-329.14285)/2 = 347.43 -> 347.
  EXPECT_EQ(PlacePicture(kStage, 1000, 999, true), (Placement{0, -127, 1024, 1023}));
  EXPECT_EQ(PlacePicture(kStage, 3, 7, true), (Placement{347, 0, 329, 768}));
}

TEST(Placement, AFittedPictureWithoutSizeCannotBePlaced) {
  EXPECT_FALSE(PlacePicture(kStage, 0, 0, true).has_value());
  // Wider than tall with no height is still placeable: a line of no height.
  EXPECT_EQ(PlacePicture(kStage, 5, 0, true), (Placement{0, 384, 1024, 0}));
}

TEST(Placement, FollowsThePrimaryMonitorOnAWiderStage) {
  // A second monitor of 1280 x 1024 left of a 1024 x 768 primary: the virtual
  // screen starts at the left monitor, the primary sits at x 1280.
  const StageGeometry twoMonitors{2304, 1024, PixelRect{1280, 0, 2304, 768}};
  EXPECT_EQ(PlacePicture(twoMonitors, 333, 333, false), (Placement{1626, 218, 333, 333}));
  EXPECT_EQ(PlacePicture(twoMonitors, 1600, 900, true), (Placement{1280, 96, 1024, 576}));
}

TEST(Placement, ThePastedRectangleIsClippedToTheStage) {
  struct Case { Placement p; PixelRect expected; };
  const Case cases[] = {
      {{346, 218, 333, 333}, {346, 218, 679, 551}},
      {{-488, -366, 2000, 1500}, {0, 0, 1024, 768}},
      {{0, -77, 1024, 922}, {0, 0, 1024, 768}},
      {{1000, 700, 100, 100}, {1000, 700, 1024, 768}},
      {{2000, 0, 10, 10}, {}},
      {{-20, -20, 10, 10}, {}},
      {{0, 384, 1024, 0}, {}},
  };
  for (const auto& c : cases) {
    const PixelRect r = ClipToStage(kStage, c.p);
    EXPECT_EQ(r.left, c.expected.left);
    EXPECT_EQ(r.top, c.expected.top);
    EXPECT_EQ(r.right, c.expected.right);
    EXPECT_EQ(r.bottom, c.expected.bottom);
  }
}

TEST(Placement, WallpaperLayouts) {
  struct Case { int32_t style, tile; WallpaperStyle expected; };
  const Case styles[] = {{0, 0, WallpaperStyle::Center}, {0, 1, WallpaperStyle::Tile},
                         {2, 0, WallpaperStyle::Stretch}, {6, 0, WallpaperStyle::Fit},
                         {10, 0, WallpaperStyle::Fill},  {22, 0, WallpaperStyle::Span},
                         {2, 1, WallpaperStyle::Stretch}, {99, 0, WallpaperStyle::Center}};
  for (const auto& c : styles) EXPECT_EQ(WallpaperStyleOf(c.style, c.tile), c.expected) << c.style;

  struct Place { WallpaperStyle style; int32_t w, h; Placement expected; };
  const Place places[] = {
      {WallpaperStyle::Center, 200, 100, {412, 334, 200, 100}},
      {WallpaperStyle::Center, 2000, 1000, {-488, -116, 2000, 1000}},
      {WallpaperStyle::Tile, 64, 32, {0, 0, 64, 32}},
      {WallpaperStyle::Stretch, 64, 32, {0, 0, 1024, 768}},
      {WallpaperStyle::Fit, 1600, 900, {0, 96, 1024, 576}},
      {WallpaperStyle::Fill, 1600, 900, {-171, 0, 1365, 768}},
      {WallpaperStyle::Fit, 600, 800, {224, 0, 576, 768}},
      {WallpaperStyle::Fill, 600, 800, {0, -299, 1024, 1365}},
  };
  for (const auto& c : places)
    EXPECT_EQ(PlaceWallpaper(c.style, c.w, c.h, 1024, 768), c.expected) << int(c.style) << " " << c.w;
}

}  // namespace
