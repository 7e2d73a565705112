/*
 * Runs ScaleThroughDecoder against a fake decoder frame that makes up its pixels from their
 * coordinates, so large photos need no files. The scaler asks the frame for a reduced size, pulls
 * bands of rows through CopyPixels and averages them down to the stage. The fake refuses calls
 * that break its band rules and records what was read, and the tests compare both that record and
 * the output bytes. A frame remembers its last row, so each decode needs a fresh one.
 */
#include "pictures/decoder_scaling_win.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/plane_scale.h"

using namespace sorvane;

namespace {

// The scaler is expected to take the first two formats and to turn down the third.
constexpr GUID k24bppBGR = {0x6fddc324, 0x4e03, 0x4bfe, {0xb1, 0x85, 0x3d, 0x77, 0x76, 0x8d, 0xc9, 0x0c}};
constexpr GUID k8bppGray = {0x6fddc324, 0x4e03, 0x4bfe, {0xb1, 0x85, 0x3d, 0x77, 0x76, 0x8d, 0xc9, 0x08}};
constexpr GUID k32bppCMYK = {0x6fddc324, 0x4e03, 0x4bfe, {0xb1, 0x85, 0x3d, 0x77, 0x76, 0x8d, 0xc9, 0x1c}};

// Steps of 7 across, 13 down and 50 per channel, wrapped to a byte, give neighbouring pixels and
// channels different values, so a shifted row or column or swapped channels show up in a byte
// comparison.
uint8_t Level(UINT x, UINT y, int channel) { return uint8_t((x * 7 + y * 13 + UINT(channel) * 50) & 255); }

// A decoder frame that shrinks as a JPEG decoder does: sides rounded up.
class FakeFrame final : public WicSourceTransform {
 public:
  FakeFrame(UINT width, UINT height, GUID format) : width_(width), height_(height), format_(format) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    // With offersTransform off, the frame acts as a decoder without decode-time scaling: the query
    // fails and the scaler has nothing to call.
    if (iid == IID_IUnknown || (offersTransform && iid == kIidWicSourceTransform)) {
      *out = this;
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The counts are constants because the frames live on the test's stack. Release must not delete
  // them, and a reference must not outlast the test.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  // The sizes go in as the least wanted and come back as what the decoder will give. Eighths are
  // tried first, so the smallest sufficient picture wins: 1920 x 1440 asked of 16384 x 12288
  // returns 2048 x 1536. If no reduction is large enough, the full size is returned.
  HRESULT STDMETHODCALLTYPE GetClosestSize(UINT* w, UINT* h) override {
    for (UINT d : {8u, 4u, 2u, 1u}) {
      // For 8001 x 6001 a quarter is 2001 x 1501 rounded up, but 2000 x 1500 with roundDown.
      const UINT sw = roundDown ? width_ / d : (width_ + d - 1) / d, sh = roundDown ? height_ / d : (height_ + d - 1) / d;
      if (sw >= *w && sh >= *h) {
        *w = sw;
        *h = sh;
        return S_OK;
      }
    }
    *w = width_;
    *h = height_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetClosestPixelFormat(GUID* format) override {
    *format = format_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DoesSupportTransform(WICBitmapTransformOptions, BOOL* supported) override {
    *supported = FALSE;
    return S_OK;
  }
  // Acts as a strict decoder: a null rectangle, a rotation or a format other than its own is an
  // error. A band may start beyond nextRow, which lets a partial decode skip the top, but it may
  // not go back, and later bands must keep the first one's columns.
  HRESULT STDMETHODCALLTYPE CopyPixels(const WICRect* rect, UINT w, UINT h, GUID* format,
                                       WICBitmapTransformOptions transform, UINT stride, UINT size,
                                       BYTE* buffer) override {
    if (!rect || transform != WICBitmapTransformRotate0 || *format != format_) return E_INVALIDARG;
    // Bands in order, inside the shrunk picture, all of the same columns.
    if (rect->X < 0 || rect->Width <= 0 || rect->X + rect->Width > INT(w) || UINT(rect->Y) < nextRow ||
        rect->Height <= 0 || rect->Y + rect->Height > INT(h) || (bands > 0 && (rect->X != left || rect->Width != columns)))
      return E_INVALIDARG;
    const UINT bpp = format_ == k8bppGray ? 1 : 3;
    if (stride < UINT(rect->Width) * bpp || size < stride * UINT(rect->Height)) return E_INVALIDARG;
    // Fails before writing or recording anything, as soon as a band reaches past the chosen row;
    // -1 turns this off.
    if (failAtRow >= 0 && rect->Y + rect->Height > failAtRow) return E_FAIL;
    // The buffer starts at the rectangle's corner, while the levels come from coordinates in the
    // whole shrunk picture.
    for (INT r = 0; r < rect->Height; ++r)
      for (INT x = 0; x < rect->Width; ++x)
        for (UINT c = 0; c < bpp; ++c)
          buffer[size_t(r) * stride + UINT(x) * bpp + c] = Level(UINT(rect->X + x), UINT(rect->Y + r), int(c));
    // The first band fixes the columns that later ones are checked against.
    if (bands++ == 0) firstRow = UINT(rect->Y), left = rect->X, columns = rect->Width;
    nextRow = UINT(rect->Y + rect->Height);
    shrunkWidth = w;
    shrunkHeight = h;
    return S_OK;
  }

  // The first three fields are set by a test before the decode; the rest are the record it reads
  // afterwards.
  bool offersTransform = true;
  bool roundDown = false;
  int failAtRow = -1;
  // One past the last row delivered, so 0 means that no pixels were read.
  UINT nextRow = 0, shrunkWidth = 0, shrunkHeight = 0;
  int bands = 0;
  UINT firstRow = 0;
  INT left = 0, columns = 0;

 private:
  UINT width_, height_;
  GUID format_;
};

// The plane points into the vector's storage, so a copied Buffer would still draw into the
// original's bytes. The 0x55 fill makes untouched bytes recognisable.
struct Buffer {
  std::vector<uint8_t> bytes;
  PixelPlane plane;
  Buffer(int w, int h) : bytes(size_t(w) * h * 4, 0x55) { plane = PixelPlane{bytes.data(), w, h, ptrdiff_t(w) * 4}; }
};

TEST(DecoderScaling, ShrinksNoFurtherThanTheStageThenTakesTheAreaMean) {
  struct Case { UINT w, h; int dw, dh; UINT shrunkW, shrunkH; GUID format; };
  const Case cases[] = {
      {16384, 12288, 1920, 1440, 2048, 1536, k24bppBGR},
      {8001, 6000, 1920, 1440, 2001, 1500, k24bppBGR},  // 8001 / 4 rounds up
      {6000, 4000, 1620, 1080, 3000, 2000, k8bppGray},
  };
  for (const auto& c : cases) {
    FakeFrame frame(c.w, c.h, c.format);
    Buffer out(c.dw, c.dh);
    ASSERT_TRUE(ScaleThroughDecoder(&frame, int(c.w), int(c.h), out.plane)) << c.w;
    EXPECT_EQ(frame.shrunkWidth, c.shrunkW);
    EXPECT_EQ(frame.shrunkHeight, c.shrunkH);
    EXPECT_EQ(frame.nextRow, c.shrunkH);  // every row read
    EXPECT_EQ(frame.firstRow, 0u);
    EXPECT_EQ(frame.left, 0);
    EXPECT_EQ(UINT(frame.columns), c.shrunkW);
    // The same as the area mean of the shrunk picture.
    Buffer shrunk(int(c.shrunkW), int(c.shrunkH)), want(c.dw, c.dh);
    for (UINT y = 0; y < c.shrunkH; ++y)
      for (UINT x = 0; x < c.shrunkW; ++x) {
        uint8_t* p = shrunk.plane.At(int(x), int(y));
        // Grey is expected to spread to three equal channels. The comparison below covers the
        // fourth byte too, hence the explicit zero.
        for (int ch = 0; ch < 3; ++ch) p[ch] = c.format == k8bppGray ? Level(x, y, 0) : Level(x, y, ch);
        p[3] = 0;
      }
    ScalePlane(shrunk.plane, want.plane);
    EXPECT_EQ(out.bytes, want.bytes) << c.w;
  }
}

// A part of the scaled picture: the bytes of scaling whole and cutting, from
// only the rows and columns of the shrunk picture it needs.
TEST(DecoderScaling, APartDecodesOnlyWhatItNeeds) {
  // In the first case a quarter-size decode gives 2000 x 1500, so stage rows 180 to 1260 of 1440
  // fall on shrunk rows 187.5 to 1312.5 and the rest need not be read.
  struct Case { UINT w, h; int dw, dh; PixelRect part; };
  const Case cases[] = {
      {8000, 6000, 1920, 1440, {0, 180, 1920, 1260}},   // off the top and bottom
      {12000, 3000, 4320, 1080, {1200, 0, 3120, 1080}},  // off both sides
      {6000, 4000, 1620, 1080, {0, 0, 1620, 1080}},
      {6000, 4000, 1620, 1080, {1619, 1079, 1620, 1080}},
  };
  for (const auto& c : cases) {
    FakeFrame whole(c.w, c.h, k24bppBGR);
    Buffer all(c.dw, c.dh);
    ASSERT_TRUE(ScaleThroughDecoder(&whole, int(c.w), int(c.h), all.plane));
    // A second frame is needed because the first has already moved its nextRow to the end and
    // would refuse a band from the top.
    FakeFrame frame(c.w, c.h, k24bppBGR);
    Buffer out(c.part.Width(), c.part.Height());
    ASSERT_TRUE(ScaleThroughDecoder(&frame, int(c.w), int(c.h), c.dw, c.dh, c.part, out.plane)) << c.w;
    for (int y = 0; y < c.part.Height(); ++y)
      ASSERT_EQ(0, std::memcmp(out.plane.Row(y), all.plane.At(c.part.left, c.part.top + y), size_t(c.part.Width()) * 4))
          << c.w << " row " << y;
    // Both directions are checked: a part spanning the full height or width must read all of it,
    // and a cropped one must read less.
    const bool wholeRows = c.part.top == 0 && c.part.bottom == c.dh, wholeColumns = c.part.left == 0 && c.part.right == c.dw;
    EXPECT_EQ(frame.firstRow == 0 && frame.nextRow == whole.shrunkHeight, wholeRows) << c.w;
    EXPECT_EQ(frame.left == 0 && UINT(frame.columns) == whole.shrunkWidth, wholeColumns) << c.w;
  }
}

// Refusal has to come before any work: the result is false, the stage keeps its fill and no row is
// requested. In the second case half of 3000 x 2000 is 1500 x 1000, smaller than the stage.
TEST(DecoderScaling, LeavesThePictureAloneWhenTheDecoderCannotHelp) {
  struct Case { const char* what; UINT w, h; bool offers, roundDown; GUID format; };
  const Case cases[] = {
      {"no decode-time scaling (Wine)", 8000, 6000, false, false, k24bppBGR},
      {"not twice the stage", 3000, 2000, true, false, k24bppBGR},
      {"sides rounded down", 8001, 6001, true, true, k24bppBGR},
      {"a pixel format of its own", 8000, 6000, true, false, k32bppCMYK},
  };
  for (const auto& c : cases) {
    FakeFrame frame(c.w, c.h, c.format);
    frame.offersTransform = c.offers;
    frame.roundDown = c.roundDown;
    Buffer out(1920, 1440);
    const std::vector<uint8_t> before = out.bytes;
    EXPECT_FALSE(ScaleThroughDecoder(&frame, int(c.w), int(c.h), out.plane)) << c.what;
    EXPECT_EQ(out.bytes, before) << c.what;
    EXPECT_EQ(frame.nextRow, 0u) << c.what;
  }
}

TEST(DecoderScaling, ADecoderThatFailsMidwayIsAFailure) {
  FakeFrame frame(16384, 12288, k24bppBGR);
  // The shrunk picture has 1536 rows, so the error comes partway through. Only the result is
  // checked, since earlier bands may already have reached the output.
  frame.failAtRow = 700;
  Buffer out(1920, 1440);
  EXPECT_FALSE(ScaleThroughDecoder(&frame, 16384, 12288, out.plane));
  EXPECT_FALSE(ScaleThroughDecoder(nullptr, 16384, 12288, out.plane));
}

}  // namespace
