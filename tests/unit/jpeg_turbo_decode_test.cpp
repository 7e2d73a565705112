/*
 * Checks the libjpeg-turbo adapter: reading a header, choosing a shrink divisor and decoding rows
 * into a sink. JPEGs come from EncodeJpeg or from fixture files, and a CollectingSink records the
 * size, bands and pixels it is given, four bytes each in the order blue, green, red, alpha. The
 * tests then compare the DecodeOutcome with what the sink saw: Decoded with a complete picture,
 * Broken for damaged data, TooLarge before the sink has begun, or Stopped when the sink asks for
 * it.
 */
#include "pictures/jpeg_turbo_decode.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "unit/decoded_rows_sink.h"
#include "unit/jpeg_encode.h"

namespace sorvane {
namespace {

using testing::CollectingSink;
using testing::EncodeJpeg;
using testing::Encoding;

// Enough detail that every scan and table is used.
std::vector<uint8_t> Pattern(int w, int h) {
  std::vector<uint8_t> p(size_t(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* q = &p[(size_t(y) * w + x) * 3];
      // Dividing by w - 1 makes the ramp run from 0 to exactly 255 at the last column, so w and h
      // must be at least 2.
      q[0] = uint8_t(x * 255 / (w - 1));
      q[1] = uint8_t(y * 255 / (h - 1));
      // The checker adds 0 or 200 and the remainder at most 36, so the sum stays within 236 and
      // never wraps.
      q[2] = uint8_t(((x / 4 + y / 4) % 2) * 200 + (x * y) % 37);
    }
  return p;
}

// The length of colour sets the components per pixel and must match the Encoding used: one for
// grey, four for CMYK.
std::vector<uint8_t> Solid(int w, int h, std::vector<uint8_t> colour) {
  std::vector<uint8_t> p;
  for (int i = 0; i < w * h; ++i) p.insert(p.end(), colour.begin(), colour.end());
  return p;
}

// A file that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> ReadFixture(const std::string& name) {
  std::ifstream f(std::string(SORVANE_TEST_FIXTURES) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

DecodeOutcome Decode(const std::vector<uint8_t>& bytes, CollectingSink& sink, JpegTurboRequest request = {}) {
  return DecodeJpegTurbo(bytes.data(), bytes.size(), request, sink);
}

// Sizes round up: 100 x 60 divided by 8 is 13 x 8. Wanting 13 x 8 therefore allows 8, but 14 x 8
// or 13 x 9 falls back to 4, which gives 25 x 15. A wanted size above the picture's keeps divisor
// 1, as does a 0 in either direction.
TEST(JpegTurboDecode, ShrinksByTheLargestDivisorThatStillCoversTheWantedSize) {
  const std::vector<uint8_t> jpeg = EncodeJpeg(100, 60, Pattern(100, 60), {});
  struct Case {
    int wantWidth, wantHeight, divisor, width, height;
  } const cases[] = {
      {0, 0, 1, 100, 60},     {100, 60, 1, 100, 60}, {200, 120, 1, 100, 60}, {51, 30, 1, 100, 60},
      {50, 30, 2, 50, 30},    {26, 10, 2, 50, 30},   {25, 15, 4, 25, 15},    {14, 8, 4, 25, 15},
      {13, 8, 8, 13, 8},      {1, 1, 8, 13, 8},      {13, 9, 4, 25, 15},     {0, 30, 1, 100, 60},
  };
  JpegTurboHeader header;
  ASSERT_EQ(ReadJpegTurboHeader(jpeg.data(), jpeg.size(), header), DecodeOutcome::Decoded);
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.wantWidth) + "x" + std::to_string(k.wantHeight));
    JpegTurboRequest request;
    request.wantWidth = k.wantWidth, request.wantHeight = k.wantHeight;
    // The divisor is asked for directly and then seen again in the decoded size, so the two cannot
    // drift apart.
    EXPECT_EQ(JpegTurboDivisor(header, request), k.divisor);
    CollectingSink sink;
    ASSERT_EQ(Decode(jpeg, sink, request), DecodeOutcome::Decoded);
    EXPECT_EQ(sink.width, k.width);
    EXPECT_EQ(sink.height, k.height);
    EXPECT_FALSE(sink.alpha);
    EXPECT_TRUE(sink.Complete());
  }
}

TEST(JpegTurboDecode, ProgressiveAndArithmeticCodedFilesGiveTheBaselinePixels) {
  // Same tables, same coefficients: only the entropy coding differs.
  const std::vector<uint8_t> pixels = Pattern(83, 47);
  // Neither 83 nor 47 is a multiple of 16, so the right and bottom edges end in partly used
  // blocks.
  const std::vector<uint8_t> baseline = EncodeJpeg(83, 47, pixels, {});
  CollectingSink expected;
  ASSERT_EQ(Decode(baseline, expected), DecodeOutcome::Decoded);
  struct Case {
    bool progressive, arithmetic;
  } const cases[] = {{true, false}, {false, true}, {true, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.progressive ? "progressive" : "sequential") + (k.arithmetic ? " arithmetic" : ""));
    Encoding e;
    e.progressive = k.progressive, e.arithmetic = k.arithmetic;
    const std::vector<uint8_t> jpeg = EncodeJpeg(83, 47, pixels, e);
    JpegTurboHeader header;
    ASSERT_EQ(ReadJpegTurboHeader(jpeg.data(), jpeg.size(), header), DecodeOutcome::Decoded);
    EXPECT_EQ(header.progressive, k.progressive);
    EXPECT_EQ(header.arithmetic, k.arithmetic);
    CollectingSink sink;
    ASSERT_EQ(Decode(jpeg, sink), DecodeOutcome::Decoded);
    EXPECT_TRUE(sink.Complete());
    EXPECT_EQ(sink.pixels, expected.pixels);
  }
  // And the pixels are the picture's, red and green (its smooth ramps; blue is
  // a fine checker that the halved chroma blurs) in their places.
  for (auto [x, y] : {std::pair{3, 5}, {40, 20}, {80, 44}}) {
    // The source is red, green, blue and the output blue, green, red, alpha, hence got[2] against
    // want[0]. The tolerance of 12 allows for lossy coding. The point 80, 44 lies in the partly
    // used blocks of the corner.
    const uint8_t* want = &pixels[(size_t(y) * 83 + x) * 3];
    const uint8_t* got = expected.At(x, y);
    EXPECT_NEAR(got[1], want[1], 12);
    EXPECT_NEAR(got[2], want[0], 12);
    EXPECT_EQ(got[3], 255);
  }
}

TEST(JpegTurboDecode, CmykAndGreyBecomeBlueGreenRed) {
  struct Case {
    std::string name;
    std::vector<uint8_t> jpeg;
    bool cmyk, adobe;
    std::vector<int> bgr;
  };
  Encoding plainCmyk;
  plainCmyk.input = JCS_CMYK, plainCmyk.adobe = false, plainCmyk.quality = 95;
  // Copied from plainCmyk, so that only Adobe's marker differs between the two.
  Encoding adobeCmyk = plainCmyk;
  adobeCmyk.adobe = true;
  Encoding grey;
  grey.input = JCS_GRAYSCALE;
  // Each colour is its uninked share times that of black. Under the marker the stored 0, 255, 255,
  // 128 are those shares already: red is 0, green and blue are 255 * 128 / 255 = 128. Without it
  // 255, 0, 0, 127 are inks, and 255 minus each gives the same four numbers and the same pixel.
  const Case cases[] = {
      // As Photoshop and PIL write it: Adobe's marker, the inks stored inverted.
      {"cmyk.jpg from PIL", ReadFixture("jpeg_colours/cmyk.jpg"), true, true, {0, 0, 255}},
      {"grey.jpg from PIL", ReadFixture("jpeg_colours/grey.jpg"), false, false, {100, 100, 100}},
      // Cyan and half black: inverted 255-c etc. under the marker, as is without it.
      {"Adobe CMYK", EncodeJpeg(24, 16, Solid(24, 16, {0, 255, 255, 128}), adobeCmyk), true, true, {128, 128, 0}},
      {"plain CMYK", EncodeJpeg(24, 16, Solid(24, 16, {255, 0, 0, 127}), plainCmyk), true, false, {128, 128, 0}},
      {"grey", EncodeJpeg(24, 16, Solid(24, 16, {200}), grey), false, false, {200, 200, 200}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_FALSE(k.jpeg.empty());
    JpegTurboHeader header;
    ASSERT_EQ(ReadJpegTurboHeader(k.jpeg.data(), k.jpeg.size(), header), DecodeOutcome::Decoded);
    EXPECT_EQ(header.cmyk, k.cmyk);
    EXPECT_EQ(header.adobe, k.adobe);
    CollectingSink sink;
    ASSERT_EQ(Decode(k.jpeg, sink), DecodeOutcome::Decoded);
    ASSERT_TRUE(sink.Complete());
    const uint8_t* p = sink.At(sink.width / 2, sink.height / 2);
    EXPECT_NEAR(p[0], k.bgr[0], 3);
    EXPECT_NEAR(p[1], k.bgr[1], 3);
    EXPECT_NEAR(p[2], k.bgr[2], 3);
    EXPECT_EQ(p[3], 255);
  }
}

TEST(JpegTurboDecode, TruncatedAndGarbageFilesAreRefusedCleanly) {
  const std::vector<uint8_t> good = EncodeJpeg(64, 48, Pattern(64, 48), {});
  Encoding p;
  p.progressive = true;
  const std::vector<uint8_t> progressive = EncodeJpeg(64, 48, Pattern(64, 48), p);
  std::vector<std::pair<std::string, std::vector<uint8_t>>> cases = {
      {"empty", {}},
      {"marker only", {0xFF, 0xD8, 0xFF}},
      {"text", std::vector<uint8_t>(100, 'x')},
      {"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 100)},
      {"data cut", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2)},
      {"progressive cut", std::vector<uint8_t>(progressive.begin(), progressive.begin() + progressive.size() * 3 / 4)},
  };
  // The search starts behind the two-byte start marker. Entropy-coded data cannot hold the pair
  // 0xFF 0xC0, because a 0xFF there is followed by a stuffed zero or a restart marker.
  std::vector<uint8_t> noFrame = good;
  for (size_t i = 2; i + 1 < noFrame.size(); ++i)
    if (noFrame[i] == 0xFF && noFrame[i + 1] == 0xC0) noFrame[i + 1] = 0xC3;  // a lossless frame: unsupported
  cases.push_back({"lossless frame", noFrame});
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    CollectingSink sink;
    // The empty case passes size 0 with a pointer that may be null. Only the outcome is compared,
    // since a file cut in its data may have delivered rows before the break was met.
    EXPECT_EQ(DecodeJpegTurbo(bytes.data(), bytes.size(), {}, sink), DecodeOutcome::Broken);
  }
  JpegTurboHeader header;
  EXPECT_EQ(ReadJpegTurboHeader(good.data(), 100, header), DecodeOutcome::Broken);
  // A failed header read must leave no size behind that a caller could take for real.
  EXPECT_EQ(header.width, 0);
}

TEST(JpegTurboDecode, TheBrokenPicturesOfTheShowAreRefusedAndItsGoodOneIsNot) {
  struct Case {
    const char* file;
    DecodeOutcome outcome;
  } const cases[] = {
      {"bad_pictures/good.jpg", DecodeOutcome::Decoded},
      {"bad_pictures/truncated.jpg", DecodeOutcome::Broken},
      {"bad_pictures/truncated_header.jpg", DecodeOutcome::Broken},
      {"bad_pictures/truncated_progressive.jpg", DecodeOutcome::Broken},
      {"bad_pictures/corrupt_huffman.jpg", DecodeOutcome::Broken},
      {"bad_pictures/text_named.jpg", DecodeOutcome::Broken},
      {"bad_pictures/zero_bytes.jpg", DecodeOutcome::Broken},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.file);
    const std::vector<uint8_t> bytes = ReadFixture(k.file);
    CollectingSink sink;
    EXPECT_EQ(Decode(bytes, sink), k.outcome);
    if (k.outcome == DecodeOutcome::Decoded) { EXPECT_TRUE(sink.Complete()); }
  }
  // Only the end marker missing is refused too: the library reads ahead of the
  // last row and meets the end just as it does in a file cut short.
  const std::vector<uint8_t> good = EncodeJpeg(64, 48, Pattern(64, 48), {});
  CollectingSink unended;
  // The last two bytes are the end marker, 0xFF 0xD9.
  EXPECT_EQ(Decode(std::vector<uint8_t>(good.begin(), good.end() - 2), unended), DecodeOutcome::Broken);
  // What follows the end marker is never read.
  std::vector<uint8_t> trailed = good;
  trailed.insert(trailed.end(), 5000, 0xAB);
  CollectingSink trailedSink;
  EXPECT_EQ(Decode(trailed, trailedSink), DecodeOutcome::Decoded);
}

TEST(JpegTurboDecode, TooManyPixelsOrCoefficientsAreRefusedBeforeAnyRow) {
  const std::vector<uint8_t> jpeg = EncodeJpeg(100, 60, Pattern(100, 60), {});
  JpegTurboRequest request;
  // The limit is inclusive: 5999 refuses the 6000 pixels and 6000 lets them through.
  request.limits.maxPixels = 100 * 60 - 1;
  CollectingSink refused;
  EXPECT_EQ(Decode(jpeg, refused, request), DecodeOutcome::TooLarge);
  EXPECT_EQ(refused.begins, 0);
  request.limits.maxPixels = 100 * 60;
  CollectingSink taken;
  EXPECT_EQ(Decode(jpeg, taken, request), DecodeOutcome::Decoded);

  // A header that claims 60000 x 60000 over a few bytes of data.
  std::vector<uint8_t> huge = jpeg;
  // After the marker come two bytes of length and one of precision, so height sits at i + 5 and
  // width at i + 7, high byte first; 60000 is stored as 234, 96. It is below libjpeg's own limit
  // of 65500 per side, so the pixel limit has to refuse it. The product, 3.6 billion, does not fit
  // a signed 32-bit integer.
  for (size_t i = 2; i + 8 < huge.size(); ++i)
    if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
      huge[i + 5] = 60000 >> 8, huge[i + 6] = 60000 & 255, huge[i + 7] = 60000 >> 8, huge[i + 8] = 60000 & 255;
      break;
    }
  CollectingSink hugeSink;
  EXPECT_EQ(Decode(huge, hugeSink), DecodeOutcome::TooLarge);
  EXPECT_EQ(hugeSink.begins, 0);

  // A progressive file keeps every coefficient: 2 bytes each, a 4:2:0 picture's
  // 1.5 per pixel (whole blocks and rows of blocks), checked before they exist.
  Encoding p;
  p.progressive = true;
  const std::vector<uint8_t> progressive = EncodeJpeg(96, 64, Pattern(96, 64), p);
  JpegTurboRequest tight;
  // 96 x 64 is 6 x 4 units of 16 x 16 pixels, each with six blocks of 64 coefficients at 2 bytes:
  // 24 * 768 = 18432 bytes, and the limit is one less.
  tight.limits.maxBytes = 96 * 64 * 3 - 1;
  CollectingSink progressiveSink;
  EXPECT_EQ(Decode(progressive, progressiveSink, tight), DecodeOutcome::TooLarge);
  EXPECT_EQ(progressiveSink.begins, 0);
  // The extra 64 KiB leaves room for other memory that may be counted, so the exact threshold is
  // not fixed here.
  tight.limits.maxBytes = 96 * 64 * 3 + 64 * 1024;
  CollectingSink progressiveTaken;
  EXPECT_EQ(Decode(progressive, progressiveTaken, tight), DecodeOutcome::Decoded);
  // The same limit does not touch a single-scan file, which holds only rows.
  tight.limits.maxBytes = 96 * 64 * 3 - 1;
  CollectingSink baselineTaken;
  EXPECT_EQ(Decode(EncodeJpeg(96, 64, Pattern(96, 64), {}), baselineTaken, tight), DecodeOutcome::Decoded);
}

TEST(JpegTurboDecode, ASinkThatStopsGetsNoMoreRows) {
  const std::vector<uint8_t> jpeg = EncodeJpeg(64, 200, Pattern(64, 200), {});
  CollectingSink sink;
  // The picture is 200 rows high so that two bands do not reach its end; otherwise stopping could
  // not be told from finishing.
  sink.stopAfterBands = 2;
  EXPECT_EQ(Decode(jpeg, sink), DecodeOutcome::Stopped);
  EXPECT_EQ(sink.bands, 2);
  EXPECT_LT(sink.nextRow, 200);
}

}  // namespace
}  // namespace sorvane
