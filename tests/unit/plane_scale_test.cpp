#include "base/plane_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace sorvane;

namespace {

// The plain double-precision scaler the SIMD one replaced: area weights as
// fractions of the scale, bilinear taps where an axis grows.
struct Tap {
  int first = 0;
  std::vector<double> weights;
};

std::vector<Tap> AxisTaps(int source, int dest) {
  std::vector<Tap> taps(static_cast<size_t>(dest));
  const double scale = double(source) / double(dest);
  for (int i = 0; i < dest; ++i) {
    Tap& t = taps[size_t(i)];
    if (dest <= source) {
      const double lo = i * scale, hi = (i + 1) * scale;
      const int first = int(std::floor(lo));
      const int last = std::min(source - 1, int(std::ceil(hi)) - 1);
      t.first = first;
      for (int j = first; j <= last; ++j)
        t.weights.push_back((std::min(hi, double(j + 1)) - std::max(lo, double(j))) / scale);
    } else {
      const double at = std::clamp((i + 0.5) * scale - 0.5, 0.0, double(source - 1));
      const int j = std::min(int(at), source - 1);
      const double f = at - j;
      t.first = j;
      t.weights.push_back(1.0 - f);
      if (j + 1 < source) t.weights.push_back(f);
    }
  }
  return taps;
}

void ReferenceScale(const PixelPlane& src, const PixelPlane& dst) {
  const std::vector<Tap> columns = AxisTaps(src.width, dst.width);
  const std::vector<Tap> rows = AxisTaps(src.height, dst.height);
  std::vector<double> sum(size_t(dst.width) * 3);
  for (int y = 0; y < dst.height; ++y) {
    std::fill(sum.begin(), sum.end(), 0.0);
    const Tap& ty = rows[size_t(y)];
    for (size_t r = 0; r < ty.weights.size(); ++r) {
      const uint8_t* s = src.Row(ty.first + int(r));
      for (int x = 0; x < dst.width; ++x) {
        const Tap& tx = columns[size_t(x)];
        double b = 0, g = 0, red = 0;
        for (size_t c = 0; c < tx.weights.size(); ++c) {
          const uint8_t* p = s + 4 * (tx.first + int(c));
          b += tx.weights[c] * p[0];
          g += tx.weights[c] * p[1];
          red += tx.weights[c] * p[2];
        }
        double* acc = &sum[size_t(x) * 3];
        acc[0] += ty.weights[r] * b;
        acc[1] += ty.weights[r] * g;
        acc[2] += ty.weights[r] * red;
      }
    }
    uint8_t* d = dst.Row(y);
    for (int x = 0; x < dst.width; ++x)
      for (int c = 0; c < 3; ++c) d[4 * x + c] = uint8_t(std::clamp(std::floor(sum[size_t(x) * 3 + c] + 0.5), 0.0, 255.0));
    for (int x = 0; x < dst.width; ++x) d[4 * x + 3] = 0;
  }
}

// The area mean of a shrink as an exact fraction: in units of 1/dest of a source
// pixel every overlap is a whole number, the weights of a pixel add up to the
// source size, and the rounding (halves up) is done on integers.
void ExactAreaScale(const PixelPlane& src, const PixelPlane& dst) {
  auto overlaps = [](int source, int dest, int i) {
    std::vector<std::pair<int, int64_t>> v;
    const int64_t lo = int64_t(i) * source, hi = lo + source;
    for (int j = int(lo / dest); int64_t(j) * dest < hi; ++j)
      v.push_back({j, std::min<int64_t>(hi, int64_t(j + 1) * dest) - std::max<int64_t>(lo, int64_t(j) * dest)});
    return v;
  };
  const int64_t whole = int64_t(src.width) * src.height;
  for (int y = 0; y < dst.height; ++y)
    for (int x = 0; x < dst.width; ++x)
      for (int c = 0; c < 4; ++c) {
        int64_t n = 0;
        for (auto [sy, wy] : overlaps(src.height, dst.height, y))
          for (auto [sx, wx] : overlaps(src.width, dst.width, x)) n += wy * wx * src.At(sx, sy)[c];
        dst.At(x, y)[c] = c == 3 ? 0 : uint8_t((2 * n + whole) / (2 * whole));
      }
}

std::vector<ScaleKernel> Kernels() {
  std::vector<ScaleKernel> v;
  for (ScaleKernel k : {ScaleKernel::Scalar, ScaleKernel::Sse2, ScaleKernel::Ssse3, ScaleKernel::Avx2})
    if (ScaleKernelSupported(k)) v.push_back(k);
  return v;
}

constexpr uint8_t kGuardByte = 0xA5;

// A plane with a row pitch wider than its pixels and guard bytes around it, so a
// write outside the pixels shows.
struct Image {
  int width, height;
  ptrdiff_t stride;
  std::vector<uint8_t> bytes;
  static constexpr int kGuard = 64;
  Image(int w, int h, uint8_t fill = kGuardByte)
      : width(w), height(h), stride(4 * ptrdiff_t(w) + 12), bytes(size_t(stride) * h + 2 * kGuard, fill) {}
  PixelPlane Plane() { return PixelPlane{bytes.data() + kGuard, width, height, stride}; }
  PixelPlane Rows(int from, int count) {
    return PixelPlane{bytes.data() + kGuard + stride * from, width, count, stride};
  }
  // Only the pixels, row after row.
  std::vector<uint8_t> Pixels() {
    std::vector<uint8_t> v;
    for (int y = 0; y < height; ++y) v.insert(v.end(), Plane().Row(y), Plane().Row(y) + 4 * width);
    return v;
  }
  // Everything outside the pixels still holds the guard byte.
  bool GuardsIntact() {
    for (size_t i = 0; i < bytes.size(); ++i) {
      const ptrdiff_t at = ptrdiff_t(i) - kGuard;
      const bool pixel = at >= 0 && at < stride * height && at % stride < 4 * width;
      if (!pixel && bytes[i] != kGuardByte) return false;
    }
    return true;
  }
};

// Photo-like detail: gradients, fine stripes, edges and noise in every channel,
// and a fourth byte that must not leak into the result.
Image Detailed(int w, int h, uint32_t seed) {
  Image im(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      seed = seed * 1664525u + 1013904223u;
      uint8_t* p = im.Plane().At(x, y);
      p[0] = uint8_t((x * 255) / std::max(1, w - 1) ^ ((seed >> 24) & 15));
      p[1] = uint8_t((x + y) % 7 < 3 ? 250 - (seed >> 28) : 5 + (seed >> 28));
      p[2] = uint8_t(seed >> 24);
      p[3] = uint8_t(0xC3 ^ x);
    }
  return im;
}

struct Size {
  int sw, sh, dw, dh;
};

std::string Name(const Size& s, ScaleKernel k) {
  return std::to_string(s.sw) + "x" + std::to_string(s.sh) + ">" + std::to_string(s.dw) + "x" +
         std::to_string(s.dh) + " " + ScaleKernelName(k);
}

// Shrinking, growing, mixed, unchanged, odd, one pixel wide or high.
const Size kSizes[] = {
    {6, 4, 3, 2},     {7, 5, 3, 2},    {13, 11, 5, 7},  {10, 10, 10, 10}, {1, 1, 1, 1},    {1, 1, 7, 5},
    {5, 1, 1, 1},     {1, 9, 1, 2},    {3, 3, 8, 8},    {37, 23, 11, 29}, {29, 11, 37, 5}, {64, 48, 144, 108},
    {150, 100, 81, 54}, {200, 150, 36, 27}, {17, 3, 41, 2}, {2, 2, 1, 1}, {3, 1, 2, 1},    {101, 67, 100, 66},
    {250, 7, 9, 250}, {45, 45, 44, 46}, {8, 5, 3, 1},   {1, 40, 3, 13},   {97, 89, 31, 37},
};

}  // namespace

TEST(PlaneScale, EveryPixelWithinOneLevelOfTheDoubleReference) {
  for (const Size& s : kSizes) {
    Image src = Detailed(s.sw, s.sh, uint32_t(s.sw * 131 + s.sh));
    Image want(s.dw, s.dh);
    ReferenceScale(src.Plane(), want.Plane());
    for (ScaleKernel kernel : Kernels()) {
      Image got(s.dw, s.dh);
      ScalePlaneWith(kernel, src.Plane(), got.Plane());
      ASSERT_TRUE(got.GuardsIntact()) << Name(s, kernel);
      const std::vector<uint8_t> g = got.Pixels(), w = want.Pixels();
      for (size_t i = 0; i < g.size(); ++i)
        ASSERT_LE(std::abs(int(g[i]) - int(w[i])), i % 4 == 3 ? 0 : 1)
            << Name(s, kernel) << " pixel " << i / 4 << " channel " << i % 4;
    }
  }
}

// Where both axes shrink the result is the exact area mean, rounded, to the bit.
TEST(PlaneScale, ShrinkingGivesTheExactAreaMean) {
  for (const Size& s : kSizes) {
    if (s.dw > s.sw || s.dh > s.sh) continue;
    Image src = Detailed(s.sw, s.sh, uint32_t(s.sw * 7 + s.sh * 3));
    Image want(s.dw, s.dh);
    ExactAreaScale(src.Plane(), want.Plane());
    for (ScaleKernel kernel : Kernels()) {
      Image got(s.dw, s.dh);
      ScalePlaneWith(kernel, src.Plane(), got.Plane());
      ASSERT_EQ(got.Pixels(), want.Pixels()) << Name(s, kernel);
    }
  }
}

TEST(PlaneScale, WholeRatiosGiveTheRoundedBlockMeans) {
  struct Ratio {
    int rx, ry, dw, dh;
  };
  const Ratio ratios[] = {{2, 2, 5, 3}, {3, 3, 4, 5}, {4, 2, 3, 3}, {5, 7, 2, 3}, {8, 8, 3, 2},
                          {16, 1, 2, 3}, {1, 6, 7, 2}, {6, 6, 5, 4}, {12, 9, 2, 2}, {1, 1, 9, 4}};
  for (const Ratio& r : ratios) {
    const Size s{r.rx * r.dw, r.ry * r.dh, r.dw, r.dh};
    Image src = Detailed(s.sw, s.sh, uint32_t(r.rx * 1000 + r.ry));
    Image block(s.dw, s.dh), reference(s.dw, s.dh);
    ReferenceScale(src.Plane(), reference.Plane());
    const int n = r.rx * r.ry;
    for (int y = 0; y < s.dh; ++y)
      for (int x = 0; x < s.dw; ++x)
        for (int c = 0; c < 4; ++c) {
          int sum = 0;
          for (int v = 0; v < r.ry; ++v)
            for (int u = 0; u < r.rx; ++u) sum += src.Plane().At(x * r.rx + u, y * r.ry + v)[c];
          block.Plane().At(x, y)[c] = c == 3 ? 0 : uint8_t((2 * sum + n) / (2 * n));
          // The double reference agrees but at exact halves, where weights like 1/6
          // are not exact in binary and push it either way.
          const int got = reference.Plane().At(x, y)[c], want = block.Plane().At(x, y)[c];
          const bool half = (2 * sum) % (2 * n) == n;
          ASSERT_TRUE(got == want || (half && got == want - 1)) << Name(s, ScaleKernel::Scalar) << " " << x
                                                                << "," << y << " channel " << c;
        }
    for (ScaleKernel kernel : Kernels()) {
      Image got(s.dw, s.dh);
      ScalePlaneWith(kernel, src.Plane(), got.Plane());
      ASSERT_EQ(got.Pixels(), block.Pixels()) << Name(s, kernel);
    }
  }
}

TEST(PlaneScale, OneColourStaysThatColourToTheEdges) {
  const Size extra[] = {{1, 1, 1000, 3}, {999, 1, 1, 1}, {5003, 2, 1000, 5}, {3, 2, 4096, 2}, {640, 480, 1440, 1080}};
  std::vector<Size> sizes(std::begin(kSizes), std::end(kSizes));
  sizes.insert(sizes.end(), std::begin(extra), std::end(extra));
  const uint8_t colours[][3] = {{0, 0, 0}, {255, 255, 255}, {1, 128, 254}, {37, 200, 99}};
  for (const Size& s : sizes)
    for (const auto& colour : colours) {
      Image src(s.sw, s.sh);
      for (int y = 0; y < s.sh; ++y)
        for (int x = 0; x < s.sw; ++x) {
          uint8_t* p = src.Plane().At(x, y);
          std::copy(colour, colour + 3, p);
          p[3] = uint8_t(x * 17 + y);
        }
      for (ScaleKernel kernel : Kernels()) {
        Image got(s.dw, s.dh);
        ScalePlaneWith(kernel, src.Plane(), got.Plane());
        for (int y = 0; y < s.dh; ++y)
          for (int x = 0; x < s.dw; ++x) {
            const uint8_t* p = got.Plane().At(x, y);
            ASSERT_TRUE(p[0] == colour[0] && p[1] == colour[1] && p[2] == colour[2] && p[3] == 0)
                << Name(s, kernel) << " at " << x << "," << y << ": " << int(p[0]) << " " << int(p[1]) << " "
                << int(p[2]) << " " << int(p[3]);
          }
      }
    }
}

// The longest sides a picture can have, squeezed into one pixel or stretched out
// of one; ratios just below 1 between huge sizes; and sums too large for 32 bits.
TEST(PlaneScale, ExtremeRatios) {
  const Size sizes[] = {{65535, 1, 1, 1},     {1, 65535, 1, 1},    {65535, 2, 3, 1}, {65535, 1, 65534, 1},
                        {65535, 3, 32769, 2}, {1, 1, 65535, 1},    {2, 1, 65535, 2}, {5003, 2, 1000, 5},
                        {4099, 3, 17, 4097},  {3, 65535, 2, 65534}, {5003, 3371, 2, 2}};
  for (const Size& s : sizes) {
    Image src = Detailed(s.sw, s.sh, uint32_t(s.sw + s.sh));
    Image want(s.dw, s.dh);
    ReferenceScale(src.Plane(), want.Plane());
    Image exact(s.dw, s.dh);
    const bool shrinks = s.dw <= s.sw && s.dh <= s.sh;
    if (shrinks) ExactAreaScale(src.Plane(), exact.Plane());
    for (ScaleKernel kernel : Kernels()) {
      Image got(s.dw, s.dh);
      ScalePlaneWith(kernel, src.Plane(), got.Plane());
      ASSERT_TRUE(got.GuardsIntact()) << Name(s, kernel);
      const std::vector<uint8_t> g = got.Pixels(), w = want.Pixels(), e = exact.Pixels();
      int off = 0;
      for (size_t i = 0; i < g.size(); ++i) {
        ASSERT_LE(std::abs(int(g[i]) - int(w[i])), 1) << Name(s, kernel) << " byte " << i;
        if (shrinks) off += g[i] != e[i];
      }
      // Huge ratios just below 1 are weighted coarsely: off by one at most, and rarely.
      if (shrinks) { EXPECT_LE(off, int(g.size()) / 100) << Name(s, kernel); }
    }
  }
}

TEST(PlaneScale, EveryKernelGivesTheSameBytes) {
  for (const Size& s : kSizes) {
    Image src = Detailed(s.sw, s.sh, 99);
    Image base(s.dw, s.dh);
    ScalePlaneWith(ScaleKernel::Scalar, src.Plane(), base.Plane());
    for (ScaleKernel kernel : Kernels()) {
      Image got(s.dw, s.dh);
      ScalePlaneWith(kernel, src.Plane(), got.Plane());
      ASSERT_EQ(got.Pixels(), base.Pixels()) << Name(s, kernel);
    }
  }
}

// Bands of any height give the bytes of one band of everything; a destination row
// is written once, when its last source row has come, and not before.
TEST(PlaneScale, BandsGiveTheBytesOfOneBand) {
  const Size sizes[] = {{150, 100, 81, 54}, {64, 48, 144, 108}, {37, 23, 11, 29}, {29, 11, 37, 5}, {9, 1, 4, 3},
                        {5, 40, 5, 1}};
  for (const Size& s : sizes) {
    Image src = Detailed(s.sw, s.sh, 5);
    for (ScaleKernel kernel : Kernels()) {
      Image whole(s.dw, s.dh);
      ScalePlaneWith(kernel, src.Plane(), whole.Plane());
      for (int band : {1, 7, s.sh, s.sh + 5}) {
        Image got(s.dw, s.dh);
        PlaneScaler scaler(s.sw, s.sh, got.Plane(), kernel);
        int fed = 0, written = 0;
        while (!scaler.Done()) {
          ASSERT_LT(fed, s.sh) << Name(s, kernel) << " band " << band;
          const int n = std::min(band, s.sh - fed);
          scaler.AddRows(src.Rows(fed, n));
          fed += n;
          // Rows are complete in order; the rest are still untouched.
          for (int y = 0; y < s.dh; ++y) {
            const uint8_t* row = got.Plane().Row(y);
            const bool untouched = std::all_of(row, row + 4 * s.dw, [](uint8_t b) { return b == kGuardByte; });
            if (y < written) continue;
            if (untouched) break;
            ASSERT_TRUE(std::equal(row, row + 4 * s.dw, whole.Plane().Row(y)))
                << Name(s, kernel) << " band " << band << " row " << y;
            ++written;
          }
        }
        EXPECT_EQ(fed, s.sh) << Name(s, kernel) << " band " << band;
        EXPECT_EQ(written, s.dh) << Name(s, kernel) << " band " << band;
        ASSERT_EQ(got.Pixels(), whole.Pixels()) << Name(s, kernel) << " band " << band;
        ASSERT_TRUE(got.GuardsIntact()) << Name(s, kernel) << " band " << band;
        // Rows past the end change nothing.
        scaler.AddRows(src.Rows(0, s.sh));
        ASSERT_EQ(got.Pixels(), whole.Pixels()) << Name(s, kernel) << " band " << band;
      }
    }
  }
}

TEST(PlaneScale, ShrinkingFinishesEachRowWithItsLastSourceRow) {
  // 10 rows into 4: destination row y covers source rows 2.5 y .. 2.5 (y + 1).
  Image src = Detailed(6, 10, 1);
  Image got(3, 4);
  PlaneScaler scaler(6, 10, got.Plane());
  const int complete_after[] = {3, 5, 8, 10};  // rows fed when each destination row is done
  int fed = 0;
  for (int y = 0; y < 4; ++y) {
    for (; fed < complete_after[y]; ++fed) {
      const uint8_t* row = got.Plane().Row(y);
      EXPECT_TRUE(std::all_of(row, row + 12, [](uint8_t b) { return b == kGuardByte; })) << y << " " << fed;
      scaler.AddRows(src.Rows(fed, 1));
    }
    const uint8_t* row = got.Plane().Row(y);
    EXPECT_FALSE(std::all_of(row, row + 12, [](uint8_t b) { return b == kGuardByte; })) << y;
    EXPECT_EQ(scaler.Done(), y == 3);
  }
}

TEST(PlaneScale, EmptyOrMismatchedPlanesWriteNothing) {
  Image src = Detailed(8, 8, 3);
  Image dst(4, 4);
  const std::vector<uint8_t> before = dst.bytes;
  ScalePlane(PixelPlane{}, dst.Plane());
  ScalePlane(PixelPlane{src.Plane().bits, 0, 8, src.stride}, dst.Plane());
  ScalePlane(PixelPlane{src.Plane().bits, 8, 0, src.stride}, dst.Plane());
  ScalePlane(src.Plane(), PixelPlane{dst.Plane().bits, 0, 4, dst.stride});
  ScalePlane(src.Plane(), PixelPlane{nullptr, 4, 4, dst.stride});
  EXPECT_EQ(dst.bytes, before);

  PlaneScaler empty_source(0, 0, dst.Plane());
  EXPECT_TRUE(empty_source.Done());
  empty_source.AddRows(src.Plane());
  PlaneScaler empty_dest(8, 8, PixelPlane{dst.Plane().bits, 4, 0, dst.stride});
  EXPECT_TRUE(empty_dest.Done());
  empty_dest.AddRows(src.Plane());
  EXPECT_EQ(dst.bytes, before);

  // A band of another width is not the next rows of this source.
  PlaneScaler scaler(8, 8, dst.Plane());
  scaler.AddRows(PixelPlane{src.Plane().bits, 7, 8, src.stride});
  scaler.AddRows(PixelPlane{nullptr, 8, 8, src.stride});
  EXPECT_FALSE(scaler.Done());
  EXPECT_EQ(dst.bytes, before);
  scaler.AddRows(src.Plane());
  EXPECT_TRUE(scaler.Done());
}

namespace {

// Windows of a dw x dh picture: all of it, one row, one column, the corners,
// the edges, and odd parts inside.
std::vector<PixelRect> Windows(int dw, int dh) {
  std::vector<PixelRect> v = {
      {0, 0, dw, dh},
      {0, dh / 2, dw, dh / 2 + 1},
      {dw / 2, 0, dw / 2 + 1, dh},
      {0, 0, 1, 1},
      {dw - 1, dh - 1, dw, dh},
      {0, 0, dw, (dh + 1) / 2},
      {0, dh / 3, dw, dh},
      {0, 0, (dw + 2) / 3, dh},
      {dw / 2, 0, dw, dh},
      {dw / 5, dh / 4, dw - dw / 4, dh - dh / 5},
      {dw / 3, dh / 3, dw / 3 + std::min(dw - dw / 3, 3), dh / 3 + std::min(dh - dh / 3, 2)},
  };
  for (PixelRect& r : v) {
    r.right = std::max(r.right, r.left + 1);
    r.bottom = std::max(r.bottom, r.top + 1);
  }
  return v;
}

std::string Name(const Size& s, ScaleKernel k, const PixelRect& r) {
  return Name(s, k) + " window " + std::to_string(r.left) + "," + std::to_string(r.top) + " " +
         std::to_string(r.Width()) + "x" + std::to_string(r.Height());
}

// What the window must hold: the whole picture scaled, then cut.
std::vector<uint8_t> Cut(Image& whole, const PixelRect& r) {
  std::vector<uint8_t> v;
  for (int y = r.top; y < r.bottom; ++y)
    v.insert(v.end(), whole.Plane().At(r.left, y), whole.Plane().At(r.right, y));
  return v;
}

// src with every row and column the scaler said it does not need overwritten.
Image Spoilt(const Image& src, const PlaneScaler& scaler) {
  Image out = src;
  const PlaneScaler::Span rows = scaler.SourceRows(), columns = scaler.SourceColumns();
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x)
      if (y < rows.first || y >= rows.end || x < columns.first || x >= columns.end) {
        uint8_t* p = out.Plane().At(x, y);
        p[0] = uint8_t(~p[0]);
        p[1] = uint8_t(p[1] + 101);
        p[2] = uint8_t(p[2] ^ 0x5A);
        p[3] = uint8_t(~p[3]);
      }
  return out;
}

const Size kWindowSizes[] = {
    {6, 4, 3, 2},      {13, 11, 5, 7},   {10, 10, 10, 10}, {1, 1, 1, 1},      {1, 1, 7, 5},   {5, 1, 1, 1},
    {3, 3, 8, 8},      {37, 23, 11, 29}, {29, 11, 37, 5},  {64, 48, 144, 108}, {150, 100, 81, 54},
    {17, 3, 41, 2},    {101, 67, 100, 66}, {250, 7, 9, 250}, {45, 45, 44, 46}, {1, 40, 3, 13}, {97, 89, 31, 37},
    {4113, 3, 2, 5},  // sums past 32 bits
    {200, 113, 192, 144},
};

}  // namespace

// A window is the whole picture scaled and cut, to the bit, whichever kernel and
// however the rows come: whole rows, only the needed columns, with the rows above
// skipped. Rows and columns the scaler says it does not need are never read.
TEST(PlaneScale, AWindowGivesTheBytesOfScalingWholeAndCutting) {
  for (const Size& s : kWindowSizes) {
    Image src = Detailed(s.sw, s.sh, uint32_t(s.sw * 31 + s.dh));
    for (ScaleKernel kernel : Kernels()) {
      Image whole(s.dw, s.dh);
      ScalePlaneWith(kernel, src.Plane(), whole.Plane());
      for (const PixelRect& r : Windows(s.dw, s.dh)) {
        const std::vector<uint8_t> want = Cut(whole, r);
        for (int way = 0; way < 4; ++way) {
          Image got(r.Width(), r.Height());
          // Way 3 takes each finished row from a sink, which must see every row once, in order.
          int next = 0;
          bool inOrder = true;
          auto sink = [&](int y, const PixelPlane& row) {
            inOrder = inOrder && y == next++ && row.width == r.Width() && row.height == 1;
            if (y >= 0 && y < r.Height()) std::memcpy(got.Plane().Row(y), row.bits, 4 * size_t(r.Width()));
          };
          std::unique_ptr<PlaneScaler> made =
              way == 3 ? std::make_unique<PlaneScaler>(s.sw, s.sh, s.dw, s.dh, r, sink, kernel)
                       : std::make_unique<PlaneScaler>(s.sw, s.sh, s.dw, s.dh, r, got.Plane(), kernel);
          PlaneScaler& scaler = *made;
          const PlaneScaler::Span rows = scaler.SourceRows(), columns = scaler.SourceColumns();
          ASSERT_TRUE(rows.first >= 0 && rows.first < rows.end && rows.end <= s.sh) << Name(s, kernel, r);
          ASSERT_TRUE(columns.first >= 0 && columns.first < columns.end && columns.end <= s.sw) << Name(s, kernel, r);
          Image spoilt = Spoilt(src, scaler);
          if (way == 0 || way == 3) {
            // Whole rows, a band of everything.
            scaler.AddRows(spoilt.Plane());
          } else {
            // Rows of the needed columns alone, in bands of 1 or 7, from the first needed row.
            const int band = way == 1 ? 1 : 7;
            scaler.SkipUnneededRows();
            for (int y = rows.first; y < rows.end && !scaler.Done(); y += band) {
              const int n = std::min(band, rows.end - y);
              scaler.AddRows(PixelPlane{spoilt.Plane().At(columns.first, y), columns.Size(), n, spoilt.stride});
            }
          }
          ASSERT_TRUE(scaler.Done()) << Name(s, kernel, r) << " way " << way;
          ASSERT_TRUE(got.GuardsIntact()) << Name(s, kernel, r) << " way " << way;
          ASSERT_EQ(got.Pixels(), want) << Name(s, kernel, r) << " way " << way;
          if (way == 3) { ASSERT_TRUE(inOrder && next == r.Height()) << Name(s, kernel, r); }
        }
      }
    }
  }
}

// The fourth byte scaled beside the colours is what scaling it alone, as a grey
// picture, gives; the colours are unchanged by it. So for a window.
TEST(PlaneScale, TheFourthByteScaledIsTheGreyPictureOfIt) {
  const Size sizes[] = {{37, 23, 11, 29}, {29, 11, 37, 5}, {64, 48, 144, 108}, {150, 100, 81, 54}, {4113, 3, 2, 5}};
  for (const Size& s : sizes) {
    Image src = Detailed(s.sw, s.sh, uint32_t(s.sh * 17 + s.dw));
    Image grey(s.sw, s.sh);
    for (int y = 0; y < s.sh; ++y)
      for (int x = 0; x < s.sw; ++x) {
        const uint8_t a = src.Plane().At(x, y)[3];
        uint8_t* g = grey.Plane().At(x, y);
        g[0] = g[1] = g[2] = a;
        g[3] = 0;
      }
    for (ScaleKernel kernel : Kernels()) {
      Image colours(s.dw, s.dh), alpha(s.dw, s.dh);
      ScalePlaneWith(kernel, src.Plane(), colours.Plane());
      ScalePlaneWith(kernel, grey.Plane(), alpha.Plane());
      for (const PixelRect& r : Windows(s.dw, s.dh)) {
        Image got(r.Width(), r.Height());
        PlaneScaler scaler(s.sw, s.sh, s.dw, s.dh, r, got.Plane(), kernel, FourthByte::Scaled);
        scaler.AddRows(src.Plane());
        ASSERT_TRUE(scaler.Done()) << Name(s, kernel, r);
        for (int y = 0; y < r.Height(); ++y)
          for (int x = 0; x < r.Width(); ++x) {
            const uint8_t* g = got.Plane().At(x, y);
            const uint8_t* c = colours.Plane().At(r.left + x, r.top + y);
            ASSERT_TRUE(g[0] == c[0] && g[1] == c[1] && g[2] == c[2]) << Name(s, kernel, r) << " at " << x << "," << y;
            ASSERT_EQ(g[3], alpha.Plane().At(r.left + x, r.top + y)[0]) << Name(s, kernel, r) << " at " << x << "," << y;
          }
      }
    }
  }
}

TEST(PlaneScale, AWindowOutsideTheScaledPictureWritesNothing) {
  Image src = Detailed(20, 10, 4);
  const PixelRect bad[] = {{0, 0, 0, 5}, {3, 4, 3, 9}, {-1, 0, 5, 5}, {0, -1, 5, 5}, {5, 5, 11, 6}, {0, 5, 4, 9}};
  for (const PixelRect& r : bad) {
    Image dst(std::max(r.Width(), 1), std::max(r.Height(), 1));
    const std::vector<uint8_t> before = dst.bytes;
    PlaneScaler scaler(20, 10, 10, 8, r, dst.Plane(), ScaleKernel::Scalar);
    EXPECT_TRUE(scaler.Done());
    scaler.AddRows(src.Plane());
    EXPECT_EQ(dst.bytes, before);
    int rows = 0;
    PlaneScaler sunk(20, 10, 10, 8, r, [&](int, const PixelPlane&) { ++rows; }, ScaleKernel::Scalar);
    EXPECT_TRUE(sunk.Done());
    sunk.AddRows(src.Plane());
    EXPECT_EQ(rows, 0);
  }
  // A plane of another size than the window.
  Image dst(4, 4);
  const std::vector<uint8_t> before = dst.bytes;
  PlaneScaler scaler(20, 10, 10, 8, PixelRect{0, 0, 4, 3}, dst.Plane(), ScaleKernel::Scalar);
  EXPECT_TRUE(scaler.Done());
  scaler.AddRows(src.Plane());
  EXPECT_EQ(dst.bytes, before);
}

TEST(PlaneScale, BestKernelIsSupported) {
  EXPECT_TRUE(ScaleKernelSupported(BestScaleKernel()));
  EXPECT_TRUE(ScaleKernelSupported(ScaleKernel::Scalar));
  std::string names;
  for (ScaleKernel k : Kernels()) names += std::string(" ") + ScaleKernelName(k);
  std::printf("kernels tested:%s; pictures use %s\n", names.c_str(), ScaleKernelName(BestScaleKernel()));
}
