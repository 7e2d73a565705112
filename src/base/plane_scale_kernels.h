#pragma once
// Shared between the scaler's kernels. The SIMD files are compiled with their own
// instruction sets, so this header holds only data and declarations: an inline
// function here could be emitted with AVX2 code and picked by the linker for
// every caller.
#include <cstdint>

namespace sorvane::plane_scale_detail {

// One source row to one row of the destination's width, every channel summed with
// integer weights: h[4 x + c] = sum over taps of weight * source byte. Every pixel
// has the same number of tap pairs (unused taps weigh 0) and reads exactly the
// source pixels first[x] .. first[x] + 2 * pairs - 1, all inside the row.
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

void HorizontalScalar(const uint8_t* src, const HorizontalTable& t, uint32_t* h);
void HorizontalSse2(const uint8_t* src, const HorizontalTable& t, uint32_t* h);
void HorizontalSsse3(const uint8_t* src, const HorizontalTable& t, uint32_t* h);
void HorizontalAvx2(const uint8_t* src, const HorizontalTable& t, uint32_t* h);

// acc[i] = (set ? 0 : acc[i]) + w * h[i] for i < n; n is a multiple of 8.
void MulAddScalar(uint32_t* acc, const uint32_t* h, uint32_t w, int n, bool set);
void MulAddSse2(uint32_t* acc, const uint32_t* h, uint32_t w, int n, bool set);
void MulAddAvx2(uint32_t* acc, const uint32_t* h, uint32_t w, int n, bool set);

// Divides `pixels` pixels of sums into bytes; the fourth byte is written as 0.
void FinishScalar(const uint32_t* acc, int pixels, const Divider& d, uint8_t* out);
void FinishSse2(const uint32_t* acc, int pixels, const Divider& d, uint8_t* out);
void FinishAvx2(const uint32_t* acc, int pixels, const Divider& d, uint8_t* out);

}  // namespace sorvane::plane_scale_detail
