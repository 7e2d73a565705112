/*
 * Checks the arithmetic that guesses how many bytes decoding a picture will take and holds the
 * result against a fixed budget. The JPEG, whole-picture and imaging estimates are plain byte
 * counts handed to WithinStagingBudget, so a size that makes no sense has to come back as a count
 * the budget refuses. The rows per band and the decode divisor are pinned by tables of exact
 * values. No state is shared between the tests, so their order does not matter.
 */
#include "pictures/staging_budget.h"

#include <gtest/gtest.h>

using namespace sorvane;

namespace {

// The last rows separate two reasons for refusal. 65536 x 10 needs hardly any memory but is
// refused because a JPEG side is a 16-bit number, while 65535 x 65535 has legal sides and fails on
// its 4.3 billion bytes.
TEST(StagingBudget, PhotosUpToTwoHundredMegapixelsFitAndBeyondTheFormatDoNot) {
  struct Case { int64_t w, h; int bytesPerPixel; bool fits; };
  const Case cases[] = {
      {4000, 3000, 3, true},    {8000, 6000, 3, true},   {12000, 9000, 3, true},
      {16384, 12288, 3, true},  // 201 megapixels
      {16384, 12288, 4, true},  // the same in CMYK
      {16384, 12288, 1, true},  // grey
      {20000, 20000, 3, false}, // 400 megapixels, twice what a photo has
      {65535, 65535, 1, false}, {65536, 10, 3, false}, {10, 65536, 3, false},
      {0, 100, 3, false},       {100, 0, 3, false},     {-5, 100, 3, false},
      {100, 100, 0, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WithinStagingBudget(JpegStagingBytes(c.w, c.h, c.bytesPerPixel, 1920)), c.fits)
        << c.w << " x " << c.h << " at " << c.bytesPerPixel;
}

TEST(StagingBudget, TheEstimateCountsTheDecodersPictureAndTheRowsInFlight) {
  const int64_t bytes = JpegStagingBytes(8000, 6000, 3, 1920);
  EXPECT_GE(bytes, int64_t(8000) * 6000 * 3);
  // BandRows gives 131 rows here, so at least 8000 * 4 * 131 = 4,192,000 bytes must come on top of
  // the 144,000,000 of the picture; the next line keeps the extra below 16 MB.
  EXPECT_GE(bytes - int64_t(8000) * 6000 * 3, int64_t(8000) * 4 * BandRows(8000, 6000));
  EXPECT_LT(bytes, int64_t(8000) * 6000 * 3 + (int64_t(16) << 20));
  EXPECT_GT(JpegStagingBytes(8000, 6000, 3, 3840), bytes);
}

TEST(StagingBudget, ADecoderHoldsTheDecodedPictureOrAProgressiveOnesCoefficients) {
  // For a progressive file the answer is sampleBlocks / mcuBlocks coefficients a pixel at two
  // bytes each: 6 / 4 * 2 = 3 for 4:2:0 and 4 / 2 * 2 = 4 for 4:2:2. A baseline file ignores the
  // sampling and costs one byte per component. Zero blocks must not be divided by; three
  // components then count as 3 * 2 = 6.
  struct Case { int components; bool progressive; int sampleBlocks, mcuBlocks, bytes; };
  const Case cases[] = {
      {3, false, 6, 4, 3},  // baseline 4:2:0: the decoded picture
      {3, false, 3, 1, 3},  // baseline 4:4:4
      {1, false, 1, 1, 1},  {4, false, 4, 1, 4},
      {3, true, 6, 4, 3},   // progressive 4:2:0: 1.5 coefficients a pixel, two bytes each
      {3, true, 4, 2, 4},   // 4:2:2
      {3, true, 3, 1, 6},   // 4:4:4
      {1, true, 1, 1, 2},   {3, true, 0, 0, 6},  // sampling unknown: none assumed
      {0, false, 0, 0, 1},  {9, false, 0, 0, 4},  // a header naming no or too many components
  };
  for (const auto& c : cases)
    EXPECT_EQ(JpegDecoderBytesPerPixel(c.components, c.progressive, c.sampleBlocks, c.mcuBlocks), c.bytes)
        << c.components << (c.progressive ? " progressive " : " baseline ") << c.sampleBlocks << "/" << c.mcuBlocks;
  // A 200 megapixel photo fits as phones write it; in progressive 4:4:4 it would not.
  EXPECT_TRUE(WithinStagingBudget(JpegStagingBytes(16384, 12288, JpegDecoderBytesPerPixel(3, true, 6, 4), 1920)));
  // Six bytes a pixel make 16384 * 12288 * 6, about 1.21 billion bytes, against about 604 million
  // at three.
  EXPECT_FALSE(WithinStagingBudget(JpegStagingBytes(16384, 12288, JpegDecoderBytesPerPixel(3, true, 3, 1), 1920)));
}

TEST(StagingBudget, WholePicturesCountTwoCopiesAndTheFile) {
  // Eight bytes a pixel are two 32-bit copies: 40,000 for the pixels plus 1,000 for the file gives
  // 41,000.
  EXPECT_EQ(WholePictureStagingBytes(100, 50, 1000), 100 * 50 * 8 + 1000);
  EXPECT_TRUE(WithinStagingBudget(WholePictureStagingBytes(8000, 5000, 120'000'000)));
  EXPECT_FALSE(WithinStagingBudget(WholePictureStagingBytes(20000, 20000, 0)));
  EXPECT_FALSE(WithinStagingBudget(WholePictureStagingBytes(int64_t(1) << 40, 1, 0)));
  // An empty picture must not pass as one that costs nothing.
  EXPECT_FALSE(WithinStagingBudget(WholePictureStagingBytes(0, 10, 0)));
  EXPECT_FALSE(WithinStagingBudget(-1));
  // The limit is inclusive: exactly the budget fits and one byte more does not.
  EXPECT_TRUE(WithinStagingBudget(kStagingBudgetBytes));
  EXPECT_FALSE(WithinStagingBudget(kStagingBudgetBytes + 1));
}

TEST(StagingBudget, BandsAreAFewMegabytesAndAtLeastARow) {
  struct Case { int64_t w, h; int rows; };
  // A band is 4 MB of 32-bit pixels, rounded down to whole rows: 4,194,304 / (8000 * 4) = 131. It
  // is capped by the picture's height, as with 100 rows, and never drops below one, even where a
  // single row of 4 << 20 pixels takes 16 MB or the width is 0.
  const Case cases[] = {{1024, 10000, 1024}, {8000, 6000, 131}, {1024, 100, 100},
                        {65535, 3000, 16},   {4 << 20, 3, 1},   {0, 10, 1}};
  for (const auto& c : cases) EXPECT_EQ(BandRows(c.w, c.h), c.rows) << c.w << " x " << c.h;
}

TEST(StagingBudget, TheDecoderShrinksNoFurtherThanTheWantedSize) {
  // The divisor is the largest of 8, 4, 2 and 1 that leaves both sides at least as large as
  // wanted. A wanted side of 0 gives 1.
  struct Case { int64_t w, h, wantW, wantH; int divisor; };
  const Case cases[] = {
      {16384, 12288, 1920, 1440, 8},  // 2048 x 1536
      {16384, 12288, 2049, 1440, 4},  // 1/8 would be one column short
      {8000, 6000, 1920, 1440, 4},    // 2000 x 1500
      {6000, 4000, 1620, 1080, 2},    // 1/4 would be 1500 wide
      {4000, 3000, 1920, 1440, 2},
      {3000, 2000, 1920, 1280, 1},
      {641, 480, 81, 60, 8},          // 641 / 8 rounds up to 81
      {640, 480, 800, 600, 1},        // growing
      {640, 480, 0, 600, 1},
  };
  for (const auto& c : cases) {
    const int d = DecodeDivisor(c.w, c.h, c.wantW, c.wantH);
    EXPECT_EQ(d, c.divisor) << c.w << " x " << c.h << " for " << c.wantW << " x " << c.wantH;
    // With divisor 1 the wanted size may exceed the picture, as in the growing case, so the lower
    // bounds hold only for a real reduction.
    if (d > 1) {
      EXPECT_GE(DividedSide(c.w, d), c.wantW);
      EXPECT_GE(DividedSide(c.h, d), c.wantH);
    }
  }
  EXPECT_EQ(DividedSide(641, 8), 81);
  EXPECT_EQ(DividedSide(640, 8), 80);
}

TEST(StagingBudget, OneSizeRuleForEveryWholeDecode) {
  // Zero sides give NoPixels, while negative sides or file sizes count as TooLarge. The limit is 1
  // GB inclusive: 8192 * 8192 * 8 is 512 MB, leaving exactly 512 MB for the file.
  struct Case { int64_t w, h, fileBytes; WholeDecodeSize verdict; };
  const Case cases[] = {
      {3840, 2160, 1 << 20, WholeDecodeSize::Fits},
      {0, 100, 10, WholeDecodeSize::NoPixels},       {100, 0, 10, WholeDecodeSize::NoPixels},
      {0, 0, 0, WholeDecodeSize::NoPixels},
      // Two 32-bit copies of the picture and the file's bytes under a gigabyte.
      {8192, 8192, 512ll << 20, WholeDecodeSize::Fits},  {8192, 8192, (512ll << 20) + 1, WholeDecodeSize::TooLarge},
      {11585, 11585, 0, WholeDecodeSize::Fits},         {11586, 11586, 0, WholeDecodeSize::TooLarge},
      {60000, 60000, 100, WholeDecodeSize::TooLarge},   {40, 2147483648LL, 100, WholeDecodeSize::TooLarge},
      {-1, 10, 10, WholeDecodeSize::TooLarge},          {10, 10, -1, WholeDecodeSize::TooLarge},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WholeDecodeVerdict(c.w, c.h, c.fileBytes), c.verdict) << c.w << " x " << c.h << " + " << c.fileBytes;
}

}  // namespace

TEST(StagingBudget, ImagingPicturesCountTheDecodersPictureAndWithAlphaTheCopyToLayOver) {
  // A 24-megapixel PNG of 8-bit RGB, fitted to 1920 wide.
  const int64_t opaque = ImagingStagingBytes(6000, 4000, 3, 1920, 1080, false);
  // In numbers: 72,000,000 for the picture, 6000 * 4 * 174 = 4,176,000 for a band and 245,760 for
  // the target rows, 76,421,760 in all.
  EXPECT_EQ(opaque, 6000LL * 4000 * 3 + 6000LL * 4 * BandRows(6000, 4000) + 1920LL * 4 * 8 * 4);
  EXPECT_TRUE(WithinStagingBudget(opaque));
  const int64_t alpha = ImagingStagingBytes(6000, 4000, 4, 1920, 1080, true);
  // Alpha doubles the band and target-row terms and adds a full 1920 x 1080 copy at four bytes a
  // pixel, 8,294,400 bytes.
  EXPECT_EQ(alpha, 6000LL * 4000 * 4 + 2 * 6000LL * 4 * BandRows(6000, 4000) + 2 * 1920LL * 4 * 8 * 4 +
                       1920LL * 1080 * 4);
  // 16 bits a channel with alpha doubles what the decoder holds.
  EXPECT_GT(ImagingStagingBytes(6000, 4000, 8, 0, 0, false), ImagingStagingBytes(6000, 4000, 4, 0, 0, false));
  // No JPEG side limit, but the budget: a 100000-pixel side alone is fine, a square of it is not.
  EXPECT_TRUE(WithinStagingBudget(ImagingStagingBytes(100000, 100, 4, 0, 0, false)));
  EXPECT_FALSE(WithinStagingBudget(ImagingStagingBytes(100000, 100000, 4, 0, 0, false)));
  // Impossible sizes return the largest int64_t, which is over the budget, so a caller needs no
  // separate error check. A target of 0 x 0 is accepted above; only a negative one is bad.
  for (const auto& bad : {ImagingStagingBytes(0, 10, 4, 0, 0, false), ImagingStagingBytes(10, 10, 0, 0, 0, false),
                          ImagingStagingBytes(10, 10, 4, -1, 0, false), ImagingStagingBytes(int64_t(1) << 40, 1, 4, 0, 0, false)})
    EXPECT_EQ(bad, INT64_MAX);
}
