/*
 * Checks how a pane's pixel size and the twips per pixel become a window size, an image size and
 * their measures in twips, and how much of a picture an image of a given size shows. The first
 * tests use fixed sizes with worked results, a sweep over sizes and densities shows that the
 * pixels come through the conversion unchanged, and the last test gives its sizes straight to
 * VisiblePicture.
 */
#include "preview/preview_layout.h"

#include <gtest/gtest.h>

using namespace sorvane;

namespace {

// An inch is 1440 twips, so 120 dots per inch give 1440 / 120 = 12; a density of zero gets the
// answer for 96.
TEST(PreviewLayout, TwipsPerPixelFollowsTheDisplayDensity) {
  EXPECT_EQ(TwipsPerPixel(96), 15.0);
  EXPECT_EQ(TwipsPerPixel(120), 12.0);
  EXPECT_EQ(TwipsPerPixel(144), 10.0);
  EXPECT_EQ(TwipsPerPixel(0), 15.0);  // no density reported
}

struct Case {
  PixelSize pane;
  double tpp;
  int32_t widthTwips, heightTwips;
  bool beyondShort;
};

// The flag turns on when either side passes 32767 twips: 2184 * 15 = 32760 still fits, 2185 * 15 =
// 32775 does not.
TEST(PreviewLayout, WindowAndImageTakeThePanesPixels) {
  const Case cases[] = {
      {{152, 112}, 15, 2280, 1680, false},
      {{152, 112}, 12, 1824, 1344, false},
      {{200, 150}, 15, 3000, 2250, false},
      {{0, 0}, 15, 0, 0, false},  // a pane that reports nothing
      {{2184, 2184}, 15, 32760, 32760, false},
      {{2185, 100}, 15, 32775, 1500, true},  // shown, although 16-bit twips cannot hold it
      {{100, 3000}, 12, 1200, 36000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pane.width << "x" << c.pane.height << " at " << c.tpp);
    const PreviewLayout l = LayoutPreview(c.pane, c.tpp, c.tpp);
    EXPECT_EQ(l.widthTwips, c.widthTwips);
    EXPECT_EQ(l.heightTwips, c.heightTwips);
    EXPECT_EQ(l.beyondShortTwips, c.beyondShort);
    EXPECT_EQ(l.window, c.pane);
    EXPECT_EQ(l.image, c.pane);
  }
}

TEST(PreviewLayout, NegativeSizesCountAsEmpty) {
  const PreviewLayout l = LayoutPreview({-5, -1}, 15, 15);
  EXPECT_EQ(l.window, (PixelSize{0, 0}));
  EXPECT_EQ(l.widthTwips, 0);
}

TEST(PreviewLayout, EveryPaneSizeSurvivesTheRoundTripThroughTwips) {
  // Densities whose twips per pixel are fractions as well as whole numbers.
  for (int dpi : {72, 96, 120, 144, 168, 192, 240}) {
    const double tpp = TwipsPerPixel(dpi);
    for (int32_t px = 0; px <= 5000; ++px) {
      // At 168 dots per inch a pixel is about 8.57 twips; cut to 8 and divided back it would give
      // 0.93, so a lost fraction can cost a pixel.
      const PreviewLayout l = LayoutPreview({px, 5000 - px}, tpp, tpp);
      ASSERT_EQ(l.window, (PixelSize{px, 5000 - px})) << dpi << " dpi";
      ASSERT_EQ(l.image, l.window) << dpi << " dpi";
    }
  }
}

TEST(PreviewLayout, DifferentDensitiesAcrossAndDown) {
  const PreviewLayout l = LayoutPreview({152, 112}, 15, 12);
  EXPECT_EQ(l.widthTwips, 2280);
  EXPECT_EQ(l.heightTwips, 1344);
  EXPECT_EQ(l.window, (PixelSize{152, 112}));
}

TEST(PreviewLayout, ThePictureShowsAtItsOwnSizeClippedToTheImage) {
  const PixelSize picture{152, 112};
  EXPECT_EQ(VisiblePicture({152, 112}, picture), (PixelSize{152, 112}));  // fills it exactly
  EXPECT_EQ(VisiblePicture({200, 150}, picture), (PixelSize{152, 112}));  // 48 and 38 stay black
  EXPECT_EQ(VisiblePicture({100, 80}, picture), (PixelSize{100, 80}));    // the top-left part
  EXPECT_EQ(VisiblePicture({0, 0}, picture), (PixelSize{0, 0}));
  EXPECT_EQ(VisiblePicture({200, 150}, {0, 0}), (PixelSize{0, 0}));       // no picture: all black
}

}  // namespace
