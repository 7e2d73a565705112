#pragma once
// Shared between the scaler's kernels. The SIMD files are compiled with their own
// instruction sets, so this header holds only data and declarations: an inline
// function here could be emitted with AVX2 code and picked by the linker for
// every caller.
#include <cstdint>

namespace sorvane::plane_scale_detail {

// One source row to one row of the destination's width, every channel summed with
// integer weights (the sum for pixel x, channel c at 4 x + c). Every pixel has the
// same number of tap pairs (unused taps weigh 0) and reads exactly the source
// pixels first[x] .. first[x] + 2 * pairs - 1, all inside the row.
struct HorizontalTable {
  int padded = 0;  // destination pixels rounded up to whole groups
  int pairs = 0;
  int group = 1;  // pixels side by side in one weight block
  const int32_t* first = nullptr;  // per padded pixel
  // Block of pixel group g and pair t: for each of its `group` pixels eight
  // int16 (w0, w1) repeated, at ((g * pairs + t) * group + lane) * 8.
  const int16_t* weights = nullptr;
};

// floor((v + half) * multiplier / 2^shift) is floor(v / divisor + 1/2) for every
// sum v the scaler can form; v + half stays below 2^32.
struct Divider {
  uint32_t half = 0;
  uint32_t multiplier = 1;
  int shift = 0;
};

// Where the sums of one source row go: into one or two rows of the destination's
// width, each multiplied by its weight and added to what is there or written
// over it; one target of weight 1 that is written over receives the plain sums.
// With `narrow` set they go there instead, as (sum + 16) >> kNarrowShift.
struct RowTargets {
  int count = 1;  // 1 or 2
  uint32_t* out[2] = {};
  uint32_t weight[2] = {1, 1};
  bool add[2] = {};
  uint16_t* narrow = nullptr;
};

// Where both axes grow, the 4096-weighted sums of a row fit 15 bits once shifted
// (a level is 128), and destination rows blend sixteen lanes at a time:
//   v = top + ((bottom - top) * w8 + 0x4000 >> 15)   (w8 = 8 * weight, below 2^15)
//   byte = (v + 64) >> 7
// One colour stays exact whatever the weight, since then bottom - top is 0.
constexpr int kNarrowShift = 5;

void HorizontalScalar(const uint8_t* src, const HorizontalTable& t, const RowTargets& to);
void HorizontalSse2(const uint8_t* src, const HorizontalTable& t, const RowTargets& to);
void HorizontalSsse3(const uint8_t* src, const HorizontalTable& t, const RowTargets& to);
void HorizontalAvx2(const uint8_t* src, const HorizontalTable& t, const RowTargets& to);

// Sums of one destination row: wa * a[i] + wb * b[i], or wa * a[i] alone when b is
// null (a row that blends two rows of sums, or an accumulated one with wa 1).
struct Sums {
  const uint32_t* a = nullptr;
  uint32_t wa = 1;
  const uint32_t* b = nullptr;
  uint32_t wb = 0;
  Sums From(int i) const { return {a + i, wa, b ? b + i : nullptr, wb}; }
};

// Divides `pixels` pixels of sums into bytes; the fourth byte is written as 0
// unless `fourth` keeps it.
void FinishScalar(const Sums& s, int pixels, const Divider& d, bool fourth, uint8_t* out);
void FinishSse2(const Sums& s, int pixels, const Divider& d, bool fourth, uint8_t* out);
void FinishAvx2(const Sums& s, int pixels, const Divider& d, bool fourth, uint8_t* out);

void LerpScalar(const uint16_t* top, const uint16_t* bottom, int w8, int pixels, bool fourth, uint8_t* out);
void LerpSse2(const uint16_t* top, const uint16_t* bottom, int w8, int pixels, bool fourth, uint8_t* out);
void LerpAvx2(const uint16_t* top, const uint16_t* bottom, int w8, int pixels, bool fourth, uint8_t* out);

}  // namespace sorvane::plane_scale_detail
