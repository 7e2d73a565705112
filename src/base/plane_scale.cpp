#include "base/plane_scale.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "base/cpu_features.h"
#include "base/plane_scale_kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#define SORVANE_X86 1
#endif

namespace sorvane {
namespace plane_scale_detail {
namespace {

// Weights of a growing axis: fine enough that two of them multiplied still leave
// room for 255 times the product in 32 bits.
constexpr uint32_t kGrowSum = 4096;
// A shrinking axis whose exact weights would not fit a signed 16-bit multiply
// (ratios just below 1 between huge sizes) is weighted in these units instead;
// its pixels then have at most three taps, so the rounding costs a few
// hundredths of a level.
constexpr uint32_t kCoarseSum = 16384;
constexpr int64_t kMaxPairWeight = 32767;

// For each destination pixel of one axis: the source pixels it draws from and
// their integer weights, which add up to `sum` for every pixel.
struct AxisTaps {
  uint32_t sum = 0;
  bool grows = false;
  std::vector<int> first, count;
  std::vector<size_t> start;  // into weights
  std::vector<uint32_t> weights;
  int Last(int i) const { return first[size_t(i)] + count[size_t(i)] - 1; }
  uint32_t Weight(int i, int tap) const { return weights[start[size_t(i)] + size_t(tap)]; }
  int MaxCount() const { return count.empty() ? 0 : *std::max_element(count.begin(), count.end()); }
};

AxisTaps BuildAxis(int source, int dest, int64_t max_weight) {
  AxisTaps a;
  a.first.resize(size_t(dest));
  a.count.resize(size_t(dest));
  a.start.resize(size_t(dest));
  a.grows = dest > source;
  auto add = [&a](int i, int first, std::initializer_list<uint32_t> w) {
    a.first[size_t(i)] = first;
    a.count[size_t(i)] = int(w.size());
    a.start[size_t(i)] = a.weights.size();
    a.weights.insert(a.weights.end(), w);
  };
  if (!a.grows) {
    // In units of 1/dp of a source pixel, source pixel j spans [j dp, (j+1) dp)
    // and destination pixel i spans [i sp, (i+1) sp): the overlaps are whole
    // numbers and add up to sp.
    const int64_t g = std::gcd(source, dest), sp = source / g, dp = dest / g;
    const bool coarse = dp > max_weight;
    a.sum = coarse ? kCoarseSum : uint32_t(sp);
    a.weights.reserve(size_t(source) + size_t(dest));
    for (int i = 0; i < dest; ++i) {
      const int64_t lo = i * sp, hi = lo + sp;
      const int first = int(lo / dp), last = int((hi - 1) / dp);
      a.first[size_t(i)] = first;
      a.count[size_t(i)] = last - first + 1;
      a.start[size_t(i)] = a.weights.size();
      // Coarse weights are differences of rounded running sums, so they still add
      // up exactly.
      auto running = [&](int64_t at) { return ((at - lo) * kCoarseSum * 2 / sp + 1) >> 1; };
      for (int64_t j = first; j <= last; ++j) {
        const int64_t from = std::max(lo, j * dp), to = std::min(hi, (j + 1) * dp);
        a.weights.push_back(uint32_t(coarse ? running(to) - running(from) : to - from));
      }
    }
    return a;
  }
  // Growing: destination centre i + 1/2 maps to source position
  // ((2 i + 1) source - dest) / (2 dest), between the centres of j and j + 1.
  a.sum = kGrowSum;
  a.weights.reserve(2 * size_t(dest));
  const int64_t den = 2 * int64_t(dest);
  for (int i = 0; i < dest; ++i) {
    const int64_t num = (2 * int64_t(i) + 1) * source - dest;
    const int64_t j = num <= 0 ? 0 : num / den;
    if (num <= 0 || j >= source - 1) {
      add(i, num <= 0 ? 0 : source - 1, {kGrowSum});
      continue;
    }
    const uint32_t upper = uint32_t(((num % den) * kGrowSum + dest) / den);
    add(i, int(j), {kGrowSum - upper, upper});
  }
  return a;
}

// The smallest exact multiply-and-shift for divisor d over the sums 0..255 d
// (plus the half added for rounding); none when d is too large.
bool FindDivider(uint64_t d, Divider& out) {
  const uint64_t largest = 255 * d + d / 2;
  if (largest >= (uint64_t(1) << 32)) return false;
  for (int k = 0; k < 64; ++k) {
    const uint64_t power = uint64_t(1) << k;
    const uint64_t m = (power + d - 1) / d;
    if (m >= (uint64_t(1) << 32)) return false;
    // m d - 2^k < d < 2^25 and largest < 2^32: the product fits.
    if ((m * d - power) * largest < power) {
      out = {uint32_t(d / 2), uint32_t(m), k};
      return true;
    }
  }
  return false;
}

using HorizontalFn = void (*)(const uint8_t*, const HorizontalTable&, const RowTargets&);
using FinishFn = void (*)(const Sums&, int, const Divider&, bool, uint8_t*);
using LerpFn = void (*)(const uint16_t*, const uint16_t*, int, int, bool, uint8_t*);

}  // namespace

void HorizontalScalar(const uint8_t* src, const HorizontalTable& t, const RowTargets& to) {
  const int taps = 2 * t.pairs;
  for (int x = 0; x < t.padded; ++x) {
    const int g = x / t.group, lane = x % t.group;
    uint32_t sum[4] = {};
    for (int tap = 0; tap < taps; ++tap) {
      const int16_t w = t.weights[((size_t(g) * t.pairs + tap / 2) * t.group + lane) * 8 + tap % 2];
      // Taps of weight 0 may lie outside a row narrower than the table's span.
      if (w == 0) continue;
      const uint8_t* p = src + 4 * (size_t(t.first[x]) + tap);
      for (int c = 0; c < 4; ++c) sum[c] += uint32_t(w) * p[c];
    }
    if (to.narrow) {
      for (int c = 0; c < 4; ++c) to.narrow[4 * size_t(x) + c] = uint16_t((sum[c] + 16) >> kNarrowShift);
      continue;
    }
    for (int k = 0; k < to.count; ++k)
      for (int c = 0; c < 4; ++c) {
        uint32_t& v = to.out[k][4 * size_t(x) + c];
        v = (to.add[k] ? v : 0) + to.weight[k] * sum[c];
      }
  }
}

void LerpScalar(const uint16_t* top, const uint16_t* bottom, int w8, int pixels, bool fourth, uint8_t* out) {
  for (int i = 0; i < 4 * pixels; ++i) {
    const int v = top[i] + (((int(bottom[i]) - int(top[i])) * w8 + 0x4000) >> 15);
    out[i] = i % 4 == 3 && !fourth ? 0 : uint8_t((v + 64) >> 7);
  }
}

void FinishScalar(const Sums& s, int pixels, const Divider& d, bool fourth, uint8_t* out) {
  for (int i = 0; i < 4 * pixels; ++i) {
    const uint32_t v = s.wa * s.a[i] + (s.b ? s.wb * s.b[i] : 0);
    out[i] = i % 4 == 3 && !fourth ? 0 : uint8_t((uint64_t(v + d.half) * d.multiplier) >> d.shift);
  }
}

}  // namespace plane_scale_detail

using namespace plane_scale_detail;

bool ScaleKernelSupported(ScaleKernel kernel) {
  switch (kernel) {
    case ScaleKernel::Scalar: return true;
#ifdef SORVANE_X86
    case ScaleKernel::Sse2: return CpuHas(CpuFeature::Sse2);
    case ScaleKernel::Ssse3: return CpuHas(CpuFeature::Ssse3);
    case ScaleKernel::Avx2: return CpuHas(CpuFeature::Avx2);
#endif
    default: return false;
  }
}

ScaleKernel BestScaleKernel() {
  static const ScaleKernel best = [] {
    for (ScaleKernel k : {ScaleKernel::Avx2, ScaleKernel::Ssse3, ScaleKernel::Sse2})
      if (ScaleKernelSupported(k)) return k;
    return ScaleKernel::Scalar;
  }();
  return best;
}

const char* ScaleKernelName(ScaleKernel kernel) {
  switch (kernel) {
    case ScaleKernel::Scalar: return "scalar";
    case ScaleKernel::Sse2: return "sse2";
    case ScaleKernel::Ssse3: return "ssse3";
    case ScaleKernel::Avx2: return "avx2";
  }
  return "?";
}

struct PlaneScaler::State {
  PixelPlane dst;  // the window
  int source_width = 0, source_height = 0;
  // Destination rows top .. end - 1 of the scaled picture are written, from
  // source rows need.first on; columns, from source column need_columns.first.
  int top = 0, end = 0;
  Span need, need_columns;
  bool fourth = false;
  AxisTaps rows;
  std::vector<int32_t> first;
  std::vector<int16_t> weights;
  HorizontalTable table;
  HorizontalFn horizontal = HorizontalScalar;
  FinishFn finish = FinishScalar;
  LerpFn lerp = LerpScalar;
  bool narrow = false;  // both axes grow: rows blend in 16 bits
  std::vector<uint16_t> h16[2];
  int values = 0;  // per working row: an even number of pixels, four channels
  // Sums that could pass 32 bits are kept in 64 (huge sources of awkward ratios).
  bool wide = false;
  uint64_t divisor = 1;
  Divider divider;
  std::vector<uint32_t> h[2], acc[2];
  std::vector<uint64_t> wide_acc[2];
  int next_source = 0, next_dest = 0;

  // Without a plane, each finished row goes to the sink from a row of our own.
  PlaneScaler::RowSink sink;
  std::vector<uint8_t> row;

  void Prepare(int scaledWidth, int scaledHeight, const PixelRect& window, ScaleKernel kernel);
  uint8_t* Out(int i) const { return dst.Row(i - top); }
  void Finished(int i) {
    if (sink) sink(i - top, PixelPlane{row.data(), dst.width, 1, ptrdiff_t(row.size())});
  }
  void AddRow(const uint8_t* src);
  void Accumulate(int slot, const uint32_t* hrow, uint32_t w, bool set);
  void Emit(int slot, int y);
};

namespace {

ScaleKernel Usable(ScaleKernel k) { return ScaleKernelSupported(k) ? k : ScaleKernel::Scalar; }

}  // namespace

PlaneScaler::PlaneScaler(int sourceWidth, int sourceHeight, const PixelPlane& dst)
    : PlaneScaler(sourceWidth, sourceHeight, dst, BestScaleKernel()) {}

PlaneScaler::PlaneScaler(int sourceWidth, int sourceHeight, const PixelPlane& dst, ScaleKernel kernel)
    : PlaneScaler(sourceWidth, sourceHeight, dst.width, dst.height, PixelRect{0, 0, dst.width, dst.height}, dst,
                  kernel) {}

PlaneScaler::PlaneScaler(int sourceWidth, int sourceHeight, int scaledWidth, int scaledHeight,
                         const PixelRect& window, const PixelPlane& dst, ScaleKernel kernel, FourthByte fourth)
    : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.dst = dst;
  s.source_width = sourceWidth;
  s.source_height = sourceHeight;
  s.fourth = fourth == FourthByte::Scaled;
  s.Prepare(scaledWidth, scaledHeight, window, kernel);
}

PlaneScaler::PlaneScaler(int sourceWidth, int sourceHeight, int scaledWidth, int scaledHeight,
                         const PixelRect& window, RowSink sink, ScaleKernel kernel, FourthByte fourth)
    : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.source_width = sourceWidth;
  s.source_height = sourceHeight;
  s.fourth = fourth == FourthByte::Scaled;
  if (!sink || window.Empty() || window.right > scaledWidth || window.bottom > scaledHeight) return;
  s.sink = std::move(sink);
  s.row.assign(4 * size_t(window.Width()), 0);
  // Every row of the window is this one row.
  s.dst = PixelPlane{s.row.data(), window.Width(), window.Height(), 0};
  s.Prepare(scaledWidth, scaledHeight, window, kernel);
}

void PlaneScaler::State::Prepare(int scaledWidth, int scaledHeight, const PixelRect& window, ScaleKernel kernel) {
  State& s = *this;
  const int sourceWidth = source_width, sourceHeight = source_height;
  if (sourceWidth <= 0 || sourceHeight <= 0 || !dst.bits || window.Empty() || window.left < 0 || window.top < 0 ||
      window.right > scaledWidth || window.bottom > scaledHeight || dst.width != window.Width() ||
      dst.height != window.Height())
    return;  // done from the start: rows top .. end - 1 are none
  kernel = Usable(kernel);
  const AxisTaps columns = BuildAxis(sourceWidth, scaledWidth, kMaxPairWeight);
  s.rows = BuildAxis(sourceHeight, scaledHeight, INT64_MAX);
  s.top = s.next_dest = window.top;
  s.end = window.bottom;
  s.need = {s.rows.first[size_t(window.top)], s.rows.Last(window.bottom - 1) + 1};
  s.need_columns = {columns.first[size_t(window.left)], columns.Last(window.right - 1) + 1};
  const int from = s.need_columns.first, to = s.need_columns.end;

  int most = 0;
  for (int i = window.left; i < window.right; ++i) most = std::max(most, columns.count[size_t(i)]);
  const int pairs = (most + 1) / 2, span = 2 * pairs;
  // A row narrower than the span cannot be read in whole pairs: the portable
  // kernel skips the taps that weigh nothing.
  const bool simd = to - from >= span && kernel != ScaleKernel::Scalar;
  const int group = simd && kernel == ScaleKernel::Avx2 ? 2 : 1;
  const int padded = (dst.width + group - 1) / group * group;
  s.first.assign(size_t(padded), 0);
  s.weights.assign(size_t(padded) * pairs * 8, 0);
  for (int x = 0; x < padded; ++x) {
    const int i = window.left + std::min(x, dst.width - 1);
    // Offsets into the needed columns, which is what a row is read from.
    const int at = std::max(from, std::min(columns.first[size_t(i)], to - span));
    s.first[size_t(x)] = at - from;
    if (x >= dst.width) continue;  // the padding pixel reads its neighbour's taps and weighs them 0
    const int g = x / group, lane = x % group;
    for (int tap = 0; tap < columns.count[size_t(i)]; ++tap) {
      const int slot = columns.first[size_t(i)] - at + tap;
      int16_t* block = &s.weights[((size_t(g) * pairs + slot / 2) * group + lane) * 8];
      for (int c = 0; c < 4; ++c) block[2 * c + slot % 2] = int16_t(columns.Weight(i, tap));
    }
  }
  s.table = {padded, pairs, group, s.first.data(), s.weights.data()};

  switch (kernel) {
#ifdef SORVANE_X86
    case ScaleKernel::Sse2: s.horizontal = HorizontalSse2, s.finish = FinishSse2, s.lerp = LerpSse2; break;
    case ScaleKernel::Ssse3: s.horizontal = HorizontalSsse3, s.finish = FinishSse2, s.lerp = LerpSse2; break;
    case ScaleKernel::Avx2: s.horizontal = HorizontalAvx2, s.finish = FinishAvx2, s.lerp = LerpAvx2; break;
#endif
    default: break;
  }
  if (!simd) s.horizontal = HorizontalScalar;

  s.divisor = uint64_t(columns.sum) * s.rows.sum;
  s.wide = !FindDivider(s.divisor, s.divider);
  s.narrow = columns.grows && s.rows.grows;
  s.values = 4 * ((dst.width + 1) / 2 * 2);
  const size_t n = std::max(size_t(s.values), 4 * size_t(padded));
  for (int k = 0; k < 2; ++k) {
    s.h[k].assign(n, 0);
    if (s.narrow) s.h16[k].assign(n, 0);
    if (s.wide) s.wide_acc[k].assign(n, 0);
    else s.acc[k].assign(n, 0);
  }
}

PlaneScaler::~PlaneScaler() = default;

bool PlaneScaler::Done() const { return state_->next_dest >= state_->end; }

PlaneScaler::Span PlaneScaler::SourceRows() const { return state_->need; }
PlaneScaler::Span PlaneScaler::SourceColumns() const { return state_->need_columns; }

void PlaneScaler::SkipUnneededRows() {
  State& s = *state_;
  s.next_source = std::max(s.next_source, s.need.first);
}

void PlaneScaler::AddRows(const PixelPlane& rows) {
  State& s = *state_;
  if (!rows.bits || Done()) return;
  size_t offset = 0;
  if (rows.width == s.source_width)
    offset = 4 * size_t(s.need_columns.first);
  else if (rows.width != s.need_columns.Size())
    return;
  int y = 0;
  // Rows above the window's are only counted.
  if (s.next_source < s.need.first) {
    y = std::min(rows.height, s.need.first - s.next_source);
    s.next_source += y;
  }
  for (; y < rows.height && s.next_source < s.source_height && !Done(); ++y) s.AddRow(rows.Row(y) + offset);
}

void PlaneScaler::State::Accumulate(int slot, const uint32_t* hrow, uint32_t w, bool set) {
  uint64_t* a = wide_acc[slot].data();
  for (int i = 0; i < values; ++i) a[i] = (set ? 0 : a[i]) + uint64_t(w) * hrow[i];
}

void PlaneScaler::State::Emit(int slot, int y) {
  uint8_t* out = Out(y);
  if (!wide) {
    finish(Sums{acc[slot].data()}, dst.width, divider, fourth, out);
    return Finished(y);
  }
  const uint64_t* a = wide_acc[slot].data();
  for (int i = 0; i < 4 * dst.width; ++i) {
    if (i % 4 == 3 && !fourth) {
      out[i] = 0;
      continue;
    }
    // The quotient in double precision is off by at most one; integers settle it.
    const uint64_t n = a[i] + divisor / 2;
    uint64_t q = uint64_t(double(n) / double(divisor));
    while (q * divisor > n) --q;
    while ((q + 1) * divisor <= n) ++q;
    out[i] = uint8_t(std::min<uint64_t>(q, 255));
  }
  Finished(y);
}

void PlaneScaler::State::AddRow(const uint8_t* src) {
  const int j = next_source++;
  if (narrow) {
    uint16_t* hrow = h16[j & 1].data();
    RowTargets to;
    to.narrow = hrow;
    horizontal(src, table, to);
    for (; next_dest < end && rows.Last(next_dest) == j; ++next_dest) {
      const int i = next_dest;
      const uint16_t* upper = h16[rows.first[size_t(i)] & 1].data();
      int w = rows.count[size_t(i)] == 2 ? int(rows.Weight(i, 1)) : 0;
      // All of the weight on the lower row: that row alone.
      if (w >= int(kGrowSum)) upper = hrow, w = 0;
      lerp(upper, w ? hrow : upper, 8 * w, dst.width, fourth, Out(i));
      Finished(i);
    }
    return;
  }
  if (rows.grows || wide) {
    uint32_t* hrow = h[j & 1].data();
    horizontal(src, table, RowTargets{1, {hrow}, {1, 1}, {false, false}});
    if (rows.grows) {
      // Every destination row blends at most this source row and the one before.
      for (; next_dest < end && rows.Last(next_dest) == j; ++next_dest) {
        const int i = next_dest;
        const uint32_t* upper = h[rows.first[size_t(i)] & 1].data();
        const bool two = rows.count[size_t(i)] == 2;
        if (!wide) {
          finish(Sums{upper, rows.Weight(i, 0), two ? hrow : nullptr, two ? rows.Weight(i, 1) : 0}, dst.width,
                 divider, fourth, Out(i));
          Finished(i);
          continue;
        }
        Accumulate(0, upper, rows.Weight(i, 0), true);
        if (two) Accumulate(0, hrow, rows.Weight(i, 1), false);
        Emit(0, i);
      }
      return;
    }
    for (int i = next_dest; i < end && rows.first[size_t(i)] <= j; ++i)
      Accumulate(i & 1, hrow, rows.Weight(i, j - rows.first[size_t(i)]), j == rows.first[size_t(i)]);
  } else {
    // A source row falls into at most two destination rows: the sums go straight
    // into their accumulators.
    RowTargets to;
    to.count = 0;
    for (int i = next_dest; i < end && rows.first[size_t(i)] <= j && to.count < 2; ++i, ++to.count) {
      to.out[to.count] = acc[i & 1].data();
      to.weight[to.count] = rows.Weight(i, j - rows.first[size_t(i)]);
      to.add[to.count] = j != rows.first[size_t(i)];
    }
    if (to.count) horizontal(src, table, to);
  }
  for (int i = next_dest; i < end && rows.Last(i) == j; ++i) {
    Emit(i & 1, i);
    next_dest = i + 1;
  }
}

void ScalePlaneWith(ScaleKernel kernel, const PixelPlane& src, const PixelPlane& dst) {
  if (!src.bits || src.width <= 0 || src.height <= 0) return;
  PlaneScaler scaler(src.width, src.height, dst, kernel);
  scaler.AddRows(src);
}

void ScalePlane(const PixelPlane& src, const PixelPlane& dst) { ScalePlaneWith(BestScaleKernel(), src, dst); }

}  // namespace sorvane
