#include "pictures/picture_loader_win.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "pictures/picture_source_win.h"

using namespace sorvane;

namespace {

std::wstring Fixture(const char* name) {
  std::string unix = std::string(SORVANE_TEST_FIXTURES) + "/bad_pictures/" + name;
  std::wstring w = L"Z:";
  for (char c : unix) w += c == '/' ? L'\\' : wchar_t(c);
  return w;
}

class PictureLoader : public ::testing::Test {
  ComScope com_;
};

TEST_F(PictureLoader, GoodPicturesOfEveryKindDecodeAtTheirOwnSize) {
  struct Case { const char* file; LONG w, h; };
  // The metafile is 200 x 100 units at 1440 to the inch: 13.3 x 6.7 pixels at 96 DPI.
  const Case cases[] = {{"good.bmp", 40, 30}, {"good.gif", 40, 30}, {"good.jpg", 40, 30}, {"good.wmf", 13, 7}};
  for (const auto& c : cases) {
    const PictureImage p = LoadPictureImage(Fixture(c.file));
    EXPECT_EQ(p.error, PictureError::None) << c.file;
    ASSERT_TRUE(p.image) << c.file;
    EXPECT_EQ(p.image.width(), c.w) << c.file;
    EXPECT_EQ(p.image.height(), c.h) << c.file;
  }
}

TEST_F(PictureLoader, ABitmapArrivesPixelForPixel) {
  // good.bmp's pattern: red rises along x, green along y.
  const PictureImage p = LoadPictureImage(Fixture("good.bmp"));
  ASSERT_TRUE(p.image);
  EXPECT_EQ(p.image.plane().At(0, 0)[2], 0);
  EXPECT_EQ(p.image.plane().At(39, 0)[2], 255);
  EXPECT_EQ(p.image.plane().At(0, 29)[1], 255);
}

TEST_F(PictureLoader, TheJpegEntryReadsBaselineAndProgressiveJpegLikeTheLoader) {
  // The decoder table reads a JPEG through libjpeg-turbo; decoders may differ in
  // the last bit of their IDCT and in how they widen subsampled colour, not in
  // size or picture. good.jpg's colour is hard squares of 4 pixels, subsampled,
  // where the library's smooth widening and the loader's differ most. The sample
  // aurora.jpg is progressive.
  struct Case { const char* file; int meanBelow; };
  for (const auto [file, meanBelow] : {Case{"good.jpg", 12}, Case{"../../../samples/aurora.jpg", 3}}) {
    const PictureImage ole = LoadPictureImage(Fixture(file));
    PictureSource wic = PictureSource::Open(Fixture(file));
    ASSERT_TRUE(ole.image) << file;
    ASSERT_TRUE(wic) << file;
    ASSERT_EQ(wic.width(), ole.image.width()) << file;
    ASSERT_EQ(wic.height(), ole.image.height()) << file;
    OwnedPlane drawn(wic.width(), wic.height());
    ASSERT_TRUE(wic.DrawRegion(PixelRect{0, 0, wic.width(), wic.height()}, drawn.plane())) << file;
    long long total = 0;
    for (int y = 0; y < ole.image.height(); ++y)
      for (int x = 0; x < ole.image.width(); ++x)
        for (int c = 0; c < 3; ++c) total += std::abs(int(drawn.plane().At(x, y)[c]) - ole.image.plane().At(x, y)[c]);
    EXPECT_LT(total / (ole.image.width() * ole.image.height() * 3), meanBelow) << file;
  }
}

TEST_F(PictureLoader, BrokenAndHugePicturesAreCleanErrors) {
  struct Case { const char* file; PictureError error; };
  const Case cases[] = {
      {"zero_bytes.bmp", PictureError::NotAPicture}, {"zero_bytes.gif", PictureError::NotAPicture},
      {"zero_bytes.jpg", PictureError::NotAPicture}, {"zero_bytes.wmf", PictureError::NotAPicture},
      {"text_named.jpg", PictureError::NotAPicture}, {"huge_60000.bmp", PictureError::TooLarge},
      {"int_min_height.bmp", PictureError::TooLarge}, {"no_placeable_header.wmf", PictureError::NotAPicture},
      {"does_not_exist.bmp", PictureError::Unreadable},
      // No pixels at all is no picture, whatever a decoder makes up for it.
      {"zero_size.bmp", PictureError::NotAPicture},  {"zero_inch.wmf", PictureError::NotAPicture},
  };
  for (const auto& c : cases) {
    const PictureImage p = LoadPictureImage(Fixture(c.file));
    EXPECT_FALSE(p.image) << c.file;
    EXPECT_EQ(p.error, c.error) << c.file;
  }
}

TEST_F(PictureLoader, DamagedPicturesNeverCrash) {
  // What a decoder makes of these differs between systems; only a clean result counts.
  for (const char* file : {"truncated.jpg", "truncated_header.jpg", "truncated_progressive.jpg", "corrupt_huffman.jpg",
                           "negative_width.bmp", "broken_lzw.gif", "zero_frames.gif", "inverted_bbox.wmf"}) {
    const PictureImage p = LoadPictureImage(Fixture(file));
    if (p.image) {
      EXPECT_GT(p.image.width(), 0) << file;
      EXPECT_LE(int64_t(p.image.width()) * p.image.height(), 40'000'000) << file;
    }
  }
}

}  // namespace
