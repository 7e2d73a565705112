#include "pictures/picture_header.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace sorvane;

namespace {

std::vector<uint8_t> Fixture(const std::string& name) {
  std::ifstream in(std::string(SORVANE_TEST_FIXTURES) + "/bad_pictures/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(PictureHeader, SizesClaimedByTheFixtures) {
  struct Case { const char* file; int64_t w, h; };
  const Case cases[] = {
      {"good.bmp", 40, 30},           {"good.gif", 40, 30},
      {"good.jpg", 40, 30},           {"truncated_progressive.jpg", 96, 64},
      {"huge_60000.bmp", 60000, 60000}, {"negative_width.bmp", 40, 30},
      {"int_min_height.bmp", 40, 2147483648LL}, {"zero_size.bmp", 0, 0},
  };
  for (const auto& c : cases) {
    const auto bytes = Fixture(c.file);
    ASSERT_FALSE(bytes.empty()) << c.file;
    const auto size = ClaimedPictureSize(bytes.data(), bytes.size());
    ASSERT_TRUE(size.has_value()) << c.file;
    EXPECT_EQ(size->width, c.w) << c.file;
    EXPECT_EQ(size->height, c.h) << c.file;
  }
}

TEST(PictureHeader, NothingIsClaimedByFilesWithoutAReadableHeader) {
  for (const char* file : {"zero_bytes.bmp", "zero_bytes.jpg", "text_named.jpg", "good.wmf"}) {
    const auto bytes = Fixture(file);
    EXPECT_FALSE(ClaimedPictureSize(bytes.data(), bytes.size()).has_value()) << file;
  }
  const uint8_t cutBmp[] = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1};
  EXPECT_FALSE(ClaimedPictureSize(cutBmp, sizeof cutBmp).has_value());
  const uint8_t jpegWithoutFrame[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0, 0, 0xFF, 0xDA, 0, 2};
  EXPECT_FALSE(ClaimedPictureSize(jpegWithoutFrame, sizeof jpegWithoutFrame).has_value());
  const uint8_t jpegEndlessSegment[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x00};
  EXPECT_FALSE(ClaimedPictureSize(jpegEndlessSegment, sizeof jpegEndlessSegment).has_value());
}

TEST(PictureHeader, MemoryLimits) {
  EXPECT_TRUE(PictureSizeAcceptable(3840, 2160));
  EXPECT_TRUE(PictureSizeAcceptable(0, 0));
  EXPECT_TRUE(PictureSizeAcceptable(8000, 5000));
  EXPECT_FALSE(PictureSizeAcceptable(8000, 5001));
  EXPECT_FALSE(PictureSizeAcceptable(60000, 60000));
  EXPECT_FALSE(PictureSizeAcceptable(40000, 10));   // one side past what GDI places
  EXPECT_FALSE(PictureSizeAcceptable(40, 2147483648LL));
  EXPECT_FALSE(PictureSizeAcceptable(-1, 10));
}

}  // namespace

namespace {

TEST(PictureHeader, JpegCodingFromTheFrameHeader) {
  struct Case { const char* file; int components; bool progressive; int sampleBlocks, mcuBlocks; };
  // The fixtures are PIL's: colour in 4:2:0, the orientation ones in 4:4:4.
  const Case cases[] = {{"good.jpg", 3, false, 6, 4},
                        {"truncated_progressive.jpg", 3, true, 6, 4},
                        {"../orientation/exif_1.jpg", 3, false, 3, 1},
                        {"../jpeg_colours/grey.jpg", 1, false, 1, 1},
                        {"../jpeg_colours/cmyk.jpg", 4, false, 4, 1}};
  for (const auto& c : cases) {
    const auto bytes = Fixture(c.file);
    const auto frame = ClaimedJpegFrameOf(bytes.data(), bytes.size());
    ASSERT_TRUE(frame) << c.file;
    EXPECT_EQ(frame->components, c.components) << c.file;
    EXPECT_EQ(frame->progressive, c.progressive) << c.file;
    EXPECT_EQ(frame->sampleBlocks, c.sampleBlocks) << c.file;
    EXPECT_EQ(frame->mcuBlocks, c.mcuBlocks) << c.file;
  }
  // SOI, a frame header of a grey 16 x 8 picture, cut at every length.
  const std::vector<uint8_t> grey = {0xFF, 0xD8, 0xFF, 0xC0, 0, 11, 8, 0, 8, 0, 16, 1, 1, 0x11, 0};
  ASSERT_TRUE(ClaimedJpegFrameOf(grey.data(), grey.size()));
  EXPECT_EQ(ClaimedJpegFrameOf(grey.data(), grey.size())->components, 1);
  for (size_t n = 0; n < 12; ++n) EXPECT_FALSE(ClaimedJpegFrameOf(grey.data(), n)) << n;
  // The components named but cut before their sampling: the count alone.
  const auto cut = ClaimedJpegFrameOf(grey.data(), 13);
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->components, 1);
  EXPECT_EQ(cut->mcuBlocks, 0);
  const auto bmp = Fixture("good.bmp");
  EXPECT_FALSE(ClaimedJpegFrameOf(bmp.data(), bmp.size()));
  EXPECT_FALSE(ClaimedJpegFrameOf(nullptr, 10));
}

}  // namespace
