#include "pictures/picture_source_win.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace sorvane;

namespace {

std::wstring Fixture(const char* name) {
  std::string unix = std::string(SORVANE_TEST_FIXTURES) + "/" + name;
  std::wstring w = L"Z:";
  for (char c : unix) w += c == '/' ? L'\\' : wchar_t(c);
  return w;
}

struct Buffer {
  std::vector<uint8_t> bytes;
  PixelPlane plane;
  Buffer(int w, int h, uint8_t fill = 0x55) : bytes(size_t(w) * h * 4, fill) {
    plane = PixelPlane{bytes.data(), w, h, ptrdiff_t(w) * 4};
  }
};

class PictureSourceTest : public ::testing::Test {
  ComScope com_;
};

TEST_F(PictureSourceTest, OpensEveryKindAtItsOwnSize) {
  struct Case { const char* file; int w, h; };
  const Case cases[] = {{"bad_pictures/good.bmp", 40, 30}, {"bad_pictures/good.gif", 40, 30},
                        {"bad_pictures/good.jpg", 40, 30}, {"bad_pictures/good.wmf", 13, 7}};
  for (const auto& c : cases) {
    PictureSource p = PictureSource::Open(Fixture(c.file));
    ASSERT_TRUE(p) << c.file;
    EXPECT_EQ(p.error(), PictureError::None) << c.file;
    EXPECT_EQ(p.width(), c.w) << c.file;
    EXPECT_EQ(p.height(), c.h) << c.file;
  }
}

TEST_F(PictureSourceTest, BrokenFilesFailToOpenWithTheLoadersReason) {
  struct Case { const char* file; PictureError error; };
  const Case cases[] = {{"bad_pictures/zero_bytes.jpg", PictureError::NotAPicture},
                        {"bad_pictures/text_named.jpg", PictureError::NotAPicture},
                        {"bad_pictures/huge_60000.bmp", PictureError::TooLarge},
                        {"bad_pictures/does_not_exist.bmp", PictureError::Unreadable}};
  for (const auto& c : cases) {
    PictureSource p = PictureSource::Open(Fixture(c.file));
    EXPECT_FALSE(p) << c.file;
    EXPECT_EQ(p.error(), c.error) << c.file;
    Buffer out(4, 4);
    EXPECT_FALSE(p.DrawScaled(out.plane)) << c.file;
    EXPECT_FALSE(p.DrawRegion(PixelRect{0, 0, 4, 4}, out.plane)) << c.file;
  }
}

TEST_F(PictureSourceTest, ARegionArrivesPixelForPixel) {
  // good.bmp's pattern: red rises along x (x * 255 / 39), green along y (y * 255 / 29).
  PictureSource p = PictureSource::Open(Fixture("bad_pictures/good.bmp"));
  ASSERT_TRUE(p);
  Buffer out(10, 5);
  ASSERT_TRUE(p.DrawRegion(PixelRect{30, 25, 40, 30}, out.plane));
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 10; ++x) {
      EXPECT_EQ(out.plane.At(x, y)[2], (30 + x) * 255 / 39) << x << "," << y;
      EXPECT_EQ(out.plane.At(x, y)[1], (25 + y) * 255 / 29) << x << "," << y;
    }
}

TEST_F(PictureSourceTest, ARegionOutsideThePictureOrOfAnotherSizeIsRefused) {
  PictureSource p = PictureSource::Open(Fixture("bad_pictures/good.bmp"));
  ASSERT_TRUE(p);
  struct Case { PixelRect r; int w, h; };
  const Case cases[] = {{{-1, 0, 9, 5}, 10, 5}, {{31, 25, 41, 30}, 10, 5}, {{30, 26, 40, 31}, 10, 5},
                        {{0, 0, 10, 5}, 9, 5},  {{0, 0, 0, 5}, 0, 5}};
  for (const auto& c : cases) {
    Buffer out(c.w > 0 ? c.w : 1, c.h);
    out.plane.width = c.w;
    EXPECT_FALSE(p.DrawRegion(c.r, out.plane)) << c.r.left << "," << c.r.top;
  }
}

TEST_F(PictureSourceTest, ScalingToItsOwnSizeKeepsEveryPixel) {
  PictureSource p = PictureSource::Open(Fixture("bad_pictures/good.bmp"));
  ASSERT_TRUE(p);
  Buffer scaled(40, 30), region(40, 30);
  ASSERT_TRUE(p.DrawScaled(scaled.plane));
  ASSERT_TRUE(p.DrawRegion(PixelRect{0, 0, 40, 30}, region.plane));
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
      for (int c = 0; c < 3; ++c) ASSERT_EQ(scaled.plane.At(x, y)[c], region.plane.At(x, y)[c]) << x << "," << y;
}

TEST_F(PictureSourceTest, HalvingIsTheMeanOfEachTwoByTwo) {
  PictureSource p = PictureSource::Open(Fixture("bad_pictures/good.bmp"));
  ASSERT_TRUE(p);
  Buffer full(40, 30), half(20, 15);
  ASSERT_TRUE(p.DrawRegion(PixelRect{0, 0, 40, 30}, full.plane));
  ASSERT_TRUE(p.DrawScaled(half.plane));
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 20; ++x)
      for (int c = 0; c < 3; ++c) {
        const int sum = full.plane.At(2 * x, 2 * y)[c] + full.plane.At(2 * x + 1, 2 * y)[c] +
                        full.plane.At(2 * x, 2 * y + 1)[c] + full.plane.At(2 * x + 1, 2 * y + 1)[c];
        EXPECT_NEAR(half.plane.At(x, y)[c], sum / 4.0, 0.51) << x << "," << y << " channel " << c;
      }
}

TEST_F(PictureSourceTest, MovingHandsThePictureOver) {
  PictureSource a = PictureSource::Open(Fixture("bad_pictures/good.bmp"));
  PictureSource b = std::move(a);
  EXPECT_FALSE(a);
  ASSERT_TRUE(b);
  EXPECT_EQ(b.width(), 40);
  Buffer out(8, 6);
  EXPECT_TRUE(b.DrawScaled(out.plane));
  a = std::move(b);
  EXPECT_TRUE(a);
  EXPECT_FALSE(b);
}

}  // namespace
