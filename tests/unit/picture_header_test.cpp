/*
 * Checks the readers that take a picture's claimed size, and for a JPEG its coding, from the
 * header without decoding. ClaimedPictureSize and ClaimedJpegFrameOf return an optional that stays
 * empty when no header can be read, which is different from a header that claims 0 x 0.
 * PictureSizeAcceptable judges such a size against the limits. Much of the input is cut short or
 * contradictory, since the readers have to stay within the bytes they are given.
 */
#include "pictures/picture_header.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "unit/fixture_bytes.h"

using namespace sorvane;

namespace {

// The name is appended to the folder as it is, so "../" in a name reaches the folders beside
// bad_pictures, as the JPEG coding test does.
std::vector<uint8_t> Fixture(const std::string& name, const char* folder = "bad_pictures") {
  return sorvane::testing::FixtureVector(std::string(folder) + "/" + name);
}

TEST(PictureHeader, SizesClaimedByTheFixtures) {
  // The sizes have 64 bits because the magnitude of the lowest 32-bit height, 2147483648, does not
  // fit into an int32_t.
  struct Case { const char* file; int64_t w, h; };
  // A claim is reported as it stands, however absurd: 60000 x 60000 and 0 x 0 are both answers,
  // and refusing them is left to the caller. The sign is dropped, so a negative width still gives
  // 40.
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
  // Ends after the first of the four width bytes, at offset 18. A reader that checked only for the
  // signature and the header size would run past the end here.
  const uint8_t cutBmp[] = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1};
  EXPECT_FALSE(ClaimedPictureSize(cutBmp, sizeof cutBmp).has_value());
  // The scan starts at 0xFF 0xDA without a frame header before it, so the search has to give up
  // there and not look for markers in picture data.
  const uint8_t jpegWithoutFrame[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0, 0, 0xFF, 0xDA, 0, 2};
  EXPECT_FALSE(ClaimedPictureSize(jpegWithoutFrame, sizeof jpegWithoutFrame).has_value());
  // A segment length counts its own two bytes and so cannot be less than 2. A reader that trusted
  // this 0 would not get past the length field.
  const uint8_t jpegEndlessSegment[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x00};
  EXPECT_FALSE(ClaimedPictureSize(jpegEndlessSegment, sizeof jpegEndlessSegment).has_value());
}

TEST(PictureHeader, SizesAndDecodedBytesClaimedByPngTiffAndWebpHeaders) {
  struct Case { const char* file; int64_t w, h; int bytesPerPixel; };
  // The TIFF rows expect 0 bytes a pixel although their size is known. Multiplying by it would
  // make even 200000 x 200000 cost nothing, so a caller has to treat 0 as a case of its own.
  const Case cases[] = {
      {"good.png", 8, 4, 4},           {"huge_declared.png", 100000, 100000, 4}, {"zero_size.png", 0, 0, 4},
      {"good.tif", 40, 30, 0},         {"huge_declared.tif", 200000, 200000, 0}, {"zero_size.tif", 0, 0, 0},
      {"truncated.tif", 40, 30, 0},    {"huge_declared.webp", 1 << 24, 1 << 24, 4},
  };
  for (const auto& c : cases) {
    const auto bytes = Fixture(c.file, "bad_imaging");
    ASSERT_FALSE(bytes.empty()) << c.file;
    const auto size = ClaimedPictureSize(bytes.data(), bytes.size());
    ASSERT_TRUE(size.has_value()) << c.file;
    EXPECT_EQ(size->width, c.w) << c.file;
    EXPECT_EQ(size->height, c.h) << c.file;
    EXPECT_EQ(size->decodedBytesPerPixel, c.bytesPerPixel) << c.file;
  }
  // A 16-bit PNG with alpha holds 8 bytes a pixel; a lossless WebP names its own size.
  const std::vector<uint8_t> wide = Fixture("rgba16.png", "imaging");
  ASSERT_TRUE(ClaimedPictureSize(wide.data(), wide.size()));
  EXPECT_EQ(ClaimedPictureSize(wide.data(), wide.size())->decodedBytesPerPixel, 8);
  // After the byte 0x2F the next four bytes, lowest first, form 0x000FC03F. Its low 14 bits are 63
  // and the 14 above them are 63 again, each one less than the side.
  const uint8_t lossless[] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'L',
                              0, 0, 0, 0, 0x2F, 0x3F, 0xC0, 0x0F, 0x00, 0, 0, 0, 0, 0};
  const auto l = ClaimedPictureSize(lossless, sizeof lossless);
  ASSERT_TRUE(l);
  EXPECT_EQ(l->width, 64);   // 14 bits of width - 1: 63
  EXPECT_EQ(l->height, 64);  // then 14 of height - 1: 63
}

TEST(PictureHeader, PngTiffAndWebpHeadersCutShortClaimNothing) {
  for (const char* file : {"good.png", "good.tif", "huge_declared.webp"}) {
    const auto bytes = Fixture(file, "bad_imaging");
    const auto whole = ClaimedPictureSize(bytes.data(), bytes.size());
    ASSERT_TRUE(whole) << file;
    // Every cut before the size is read claims nothing; none reads past its end.
    for (size_t n = 0; n < std::min<size_t>(bytes.size(), 30); ++n) {
      // A copy of exactly n bytes, so a read past the cut leaves the vector and does not quietly
      // find the rest of the fixture.
      const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + n);
      const auto got = ClaimedPictureSize(cut.data(), cut.size());
      // An answer is allowed as soon as the size is complete, but it must be the one of the whole
      // file: a number put together from half its bytes would differ.
      if (got) {
        EXPECT_EQ(got->width, whole->width) << file << " cut at " << n;
        EXPECT_EQ(got->height, whole->height) << file << " cut at " << n;
      }
    }
    // Seven bytes are one short of the PNG signature and of the TIFF header, and end before the
    // WebP form type.
    EXPECT_FALSE(ClaimedPictureSize(bytes.data(), 7)) << file;
  }
  for (const char* file : {"zero_bytes.png", "zero_bytes.tif", "text_named.png", "broken.webp"}) {
    const auto bytes = Fixture(file, "bad_imaging");
    EXPECT_FALSE(ClaimedPictureSize(bytes.data(), bytes.size()).has_value()) << file;
  }
}

// There are two separate limits, one on the number of pixels and one on each side. Zero passes,
// because only too large and negative sizes are refused here; that there is nothing to show is
// decided elsewhere.
TEST(PictureHeader, MemoryLimits) {
  EXPECT_TRUE(PictureSizeAcceptable(3840, 2160));
  EXPECT_TRUE(PictureSizeAcceptable(0, 0));
  EXPECT_TRUE(PictureSizeAcceptable(8000, 5000));
  // Pins the pixel limit closely: 8000 * 5000 = 40,000,000 is still accepted, 8000 * 5001 =
  // 40,008,000 is not. The 40000 x 10 below has just 400,000 pixels and fails by its side alone.
  EXPECT_FALSE(PictureSizeAcceptable(8000, 5001));
  EXPECT_FALSE(PictureSizeAcceptable(60000, 60000));
  EXPECT_FALSE(PictureSizeAcceptable(40000, 10));   // one side past what GDI places
  EXPECT_FALSE(PictureSizeAcceptable(40, 2147483648LL));
  EXPECT_FALSE(PictureSizeAcceptable(-1, 10));
}

}  // namespace

namespace {

TEST(PictureHeader, JpegCodingFromTheFrameHeader) {
  // sampleBlocks adds up the blocks of all components in one coding unit, mcuBlocks is the unit's
  // area in blocks. In 4:2:0 that is 4 + 1 + 1 = 6 over 2 * 2 = 4, or 1.5 samples a pixel; in
  // 4:4:4 it is 3 over 1.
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
  // The component count is the twelfth byte, so each shorter cut lacks it and has to give no frame
  // at all.
  for (size_t n = 0; n < 12; ++n) EXPECT_FALSE(ClaimedJpegFrameOf(grey.data(), n)) << n;
  // The components named but cut before their sampling: the count alone.
  const auto cut = ClaimedJpegFrameOf(grey.data(), 13);
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->components, 1);
  // Zero means that the sampling was not reached. Code that divides by mcuBlocks has to rule this
  // out first, even though a frame was returned.
  EXPECT_EQ(cut->mcuBlocks, 0);
  const auto bmp = Fixture("good.bmp");
  EXPECT_FALSE(ClaimedJpegFrameOf(bmp.data(), bmp.size()));
  EXPECT_FALSE(ClaimedJpegFrameOf(nullptr, 10));
}

}  // namespace
