// Compiled with -mavx2. Two destination pixels side by side, one per 128-bit lane.
// Unaligned moves only: MinGW does not keep the stack 32-byte aligned.
#include "base/plane_scale_kernels.h"

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace sorvane::plane_scale_detail {
namespace {

// Turns one source row into weighted channel sums across the destination's width, and turns such
// sums into bytes, two pixels per 256-bit register. The horizontal pass multiplies neighbouring
// source pixels by their weights and stores, scales or accumulates the sums in the rows its
// targets name. Those rows then become pixels by one of two routes: 32-bit sums are divided with
// rounding, while narrowed 16-bit ones are blended between two rows. Nothing is kept between
// calls, so the sums must be complete before the second stage reads them. Pixels left over from
// groups of eight go to the SSE2 versions.
inline __m256i Two(const uint8_t* low, const uint8_t* high) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(low))),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(high)), 1);
}

// Loads exactly eight bytes, two source pixels, for each lane and zeroes the rest, so an odd last
// tap pair reads nothing beyond the pixels the table promises are inside the row.
inline __m256i TwoHalves(const uint8_t* low, const uint8_t* high) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(low))),
                                 _mm_loadl_epi64(reinterpret_cast<const __m128i*>(high)), 1);
}

}  // namespace

namespace {

// kPairs > 0 fixes the number of tap pairs so that the loop over them unrolls;
// kTargets 0 writes the plain sums, -1 the narrowed ones; kAdd0 and kAdd1 add to what the targets hold.
template <int kPairs, int kTargets, bool kAdd0, bool kAdd1>
void Horizontal(const uint8_t* src, const HorizontalTable& t, const RowTargets& to) {
  const __m256i weight0 = _mm256_set1_epi32(static_cast<int>(to.weight[0]));
  const __m256i weight1 = _mm256_set1_epi32(static_cast<int>(to.weight[1]));
  // Held in locals: stores through them could otherwise alias `to` for the compiler.
  uint32_t* const target0 = to.out[0];
  uint32_t* const target1 = to.out[1];
  const int32_t* const firsts = t.first;
  const int padded = t.padded;
  // Each -1 puts a zero byte above a source byte, widening it to 16 bits, and the same channel of
  // two neighbouring pixels lands side by side. One multiply-add then gives p0 * w0 + p1 * w1 per
  // channel: values 100 and 200 with weights 3072 and 1024 give 512000.
  const __m256i first = _mm256_setr_epi8(0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1,  //
                                         0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1);
  const __m256i second = _mm256_setr_epi8(8, -1, 12, -1, 9, -1, 13, -1, 10, -1, 14, -1, 11, -1, 15, -1,  //
                                          8, -1, 12, -1, 9, -1, 13, -1, 10, -1, 14, -1, 11, -1, 15, -1);
  const int pairs = kPairs > 0 ? kPairs : t.pairs;
  const __m256i* w = reinterpret_cast<const __m256i*>(t.weights);
  // Each step takes two pixels and `pairs` weight vectors, so the table must be laid out with a
  // group of 2 and `padded` must be even. Whole groups are written, so the target rows need room
  // for 4 * padded values, not just the visible width.
  for (int x = 0; x < padded; x += 2, w += pairs) {
    const uint8_t* p0 = src + 4 * static_cast<size_t>(firsts[x]);
    const uint8_t* p1 = src + 4 * static_cast<size_t>(firsts[x + 1]);
    // The row is read once, far ahead of its use: without this the loads wait on
    // memory. Past the row's end the address is only a number, never a pointer.
    _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(p0) + 8192), _MM_HINT_T0);
    __m256i sum = _mm256_setzero_si256();
    int pair = 0;
    // One 16-byte load per lane holds four source pixels, which is two tap pairs; `first` picks
    // pixels 0 and 1, `second` pixels 2 and 3.
    for (; pair + 2 <= pairs; pair += 2) {
      const __m256i v = Two(p0 + 8 * pair, p1 + 8 * pair);
      sum = _mm256_add_epi32(sum, _mm256_madd_epi16(_mm256_shuffle_epi8(v, first), _mm256_loadu_si256(w + pair)));
      sum = _mm256_add_epi32(sum,
                             _mm256_madd_epi16(_mm256_shuffle_epi8(v, second), _mm256_loadu_si256(w + pair + 1)));
    }
    if (pair < pairs) {
      const __m256i v = TwoHalves(p0 + 8 * pair, p1 + 8 * pair);
      sum = _mm256_add_epi32(sum, _mm256_madd_epi16(_mm256_shuffle_epi8(v, first), _mm256_loadu_si256(w + pair)));
    }
    if (kTargets < 0) {
      // With weights totalling 4096, a channel of 255 sums to 1044480 and narrows to 32640, which
      // still fits a signed 16-bit value, so the signed pack below does not clip. A sum of 512000
      // becomes 16000, or 125 * 128.
      const __m256i v = _mm256_srli_epi32(_mm256_add_epi32(sum, _mm256_set1_epi32(16)), kNarrowShift);
      // The pack repeats each pixel within its own lane; the permute brings both pixels into the
      // low 128 bits, the half that is stored.
      const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(v, v), _MM_SHUFFLE(3, 1, 2, 0));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to.narrow + 4 * static_cast<size_t>(x)),
                       _mm256_castsi256_si128(packed));
      continue;
    }
    __m256i* out0 = reinterpret_cast<__m256i*>(target0 + 4 * static_cast<size_t>(x));
    if (kTargets == 0) {
      _mm256_storeu_si256(out0, sum);
      continue;
    }
    // Keeps the low 32 bits of each product, so the weighted sum, including what is already
    // accumulated, has to fit 32 unsigned bits.
    __m256i r0 = _mm256_mullo_epi32(sum, weight0);
    if (kAdd0) r0 = _mm256_add_epi32(r0, _mm256_loadu_si256(out0));
    _mm256_storeu_si256(out0, r0);
    if (kTargets == 2) {
      __m256i* out1 = reinterpret_cast<__m256i*>(target1 + 4 * static_cast<size_t>(x));
      __m256i r1 = _mm256_mullo_epi32(sum, weight1);
      if (kAdd1) r1 = _mm256_add_epi32(r1, _mm256_loadu_si256(out1));
      _mm256_storeu_si256(out1, r1);
    }
  }
}

// Settles the choice of target once per row, so the pixel loop carries no such branches. `narrow`
// is tested first because it overrides count, weights and add flags. The plain store needs weight
// 1 and no adding; any other single target goes through the multiply.
template <int kPairs>
void HorizontalTo(const uint8_t* src, const HorizontalTable& t, const RowTargets& to) {
  const bool a0 = to.add[0], a1 = to.add[1];
  if (to.narrow) return Horizontal<kPairs, -1, false, false>(src, t, to);
  if (to.count == 2) {
    if (a0 && a1) return Horizontal<kPairs, 2, true, true>(src, t, to);
    if (a0) return Horizontal<kPairs, 2, true, false>(src, t, to);
    if (a1) return Horizontal<kPairs, 2, false, true>(src, t, to);
    return Horizontal<kPairs, 2, false, false>(src, t, to);
  }
  if (to.weight[0] == 1 && !a0) return Horizontal<kPairs, 0, false, false>(src, t, to);
  if (a0) return Horizontal<kPairs, 1, true, false>(src, t, to);
  return Horizontal<kPairs, 1, false, false>(src, t, to);
}

}  // namespace

void HorizontalAvx2(const uint8_t* src, const HorizontalTable& t, const RowTargets& to) {
  // Up to four tap pairs get a loop of fixed length; 0 makes the kernel read the count from the
  // table instead.
  switch (t.pairs) {
    case 1: return HorizontalTo<1>(src, t, to);
    case 2: return HorizontalTo<2>(src, t, to);
    case 3: return HorizontalTo<3>(src, t, to);
    case 4: return HorizontalTo<4>(src, t, to);
    default: return HorizontalTo<0>(src, t, to);
  }
}

namespace {

// Adds half the divisor, then divides. For a power of two a shift is enough: with divisor 4, half
// is 2 and a sum of 10 gives 12 >> 2 = 3, so 2.5 rounds up.
template <bool kShift>
inline __m256i Divide(__m256i v, __m256i half, __m256i m, __m128i shift) {
  v = _mm256_add_epi32(v, half);
  if (kShift) return _mm256_srl_epi32(v, shift);
  // The product can need 64 bits, and this multiply takes only the even 32-bit lanes, so the odd
  // ones are moved down, divided separately and shifted back. Merging with OR works because each
  // even quotient leaves its upper 32 bits zero.
  const __m256i even = _mm256_srl_epi64(_mm256_mul_epu32(v, m), shift);
  const __m256i odd = _mm256_srl_epi64(_mm256_mul_epu32(_mm256_srli_epi64(v, 32), m), shift);
  return _mm256_or_si256(even, _mm256_slli_epi64(odd, 32));
}

// kBlend: two rows of sums weighed together; kShift: the divisor is a power of two.
template <bool kBlend, bool kShift>
void Finish(const Sums& s, int pixels, const Divider& d, bool fourth, uint8_t* out) {
  const __m256i half = _mm256_set1_epi32(static_cast<int>(d.half));
  const __m256i m = _mm256_set1_epi32(static_cast<int>(d.multiplier));
  const __m128i shift = _mm_cvtsi32_si128(d.shift);
  const __m256i wa = _mm256_set1_epi32(static_cast<int>(s.wa)), wb = _mm256_set1_epi32(static_cast<int>(s.wb));
  // The fourth byte is the top byte of each little-endian 32-bit pixel, so this mask clears it or
  // keeps it.
  const __m256i colour = _mm256_set1_epi32(fourth ? -1 : 0x00FFFFFF);
  // Packing works within lanes: pixels come out 0 2 4 6 | 1 3 5 7.
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  // `i` counts channel sums, not pixels: eight of them, two pixels, are loaded at a time.
  auto sum = [&](int i) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.a + i));
    if (!kBlend) return a;
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.b + i));
    return _mm256_add_epi32(_mm256_mullo_epi32(a, wa), _mm256_mullo_epi32(b, wb));
  };
  int x = 0;
  for (; x + 8 <= pixels; x += 8) {
    const int i = 4 * x;
    const __m256i q0 = Divide<kShift>(sum(i), half, m, shift);
    const __m256i q1 = Divide<kShift>(sum(i + 8), half, m, shift);
    const __m256i q2 = Divide<kShift>(sum(i + 16), half, m, shift);
    const __m256i q3 = Divide<kShift>(sum(i + 24), half, m, shift);
    // Rounded means are at most 255, so neither saturating pack changes a value.
    const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(q0, q1), _mm256_packs_epi32(q2, q3));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * x),
                        _mm256_and_si256(_mm256_permutevar8x32_epi32(bytes, order), colour));
  }
  // Sums advance by four per pixel, as do the output bytes. Of 21 pixels, 16 are done here, 4 by
  // the SSE2 loop and 1 by the scalar code it ends with.
  if (x < pixels) FinishSse2(s.From(4 * x), pixels - x, d, fourth, out + 4 * x);
}

}  // namespace

// Blends two narrowed rows in 16-bit lanes. For top 16000, bottom 8000 and w8 8192 (a quarter),
// the step is -2000, v is 14000 and the byte is (14000 + 64) >> 7 = 109.
void LerpAvx2(const uint16_t* top, const uint16_t* bottom, int w8, int pixels, bool fourth, uint8_t* out) {
  const __m256i weight = _mm256_set1_epi16(static_cast<short>(w8)), round = _mm256_set1_epi16(64);
  const __m256i colour = _mm256_set1_epi32(fourth ? -1 : 0x00FFFFFF);
  auto blend = [&](int i) {
    const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + i));
    // Narrowed values reach at most 32640, so the difference fits a signed 16-bit lane whichever
    // row is larger.
    const __m256i d = _mm256_sub_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + i)), t);
    // The rounding high multiply computes (d * w8 + 0x4000) >> 15 in one step, matching the
    // formula the other kernels follow, so the bytes agree.
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(t, _mm256_mulhrs_epi16(d, weight)), round), 7);
  };
  int x = 0;
  for (; x + 8 <= pixels; x += 8) {
    // Packing works within lanes: pixels come out 0 1 4 5 | 2 3 6 7.
    const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(blend(4 * x), blend(4 * x + 16)),
                                                   _MM_SHUFFLE(3, 1, 2, 0));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * x), _mm256_and_si256(bytes, colour));
  }
  if (x < pixels) LerpSse2(top + 4 * x, bottom + 4 * x, w8, pixels - x, fourth, out + 4 * x);
}

void FinishAvx2(const Sums& s, int pixels, const Divider& d, bool fourth, uint8_t* out) {
  // A lone row of sums with a weight other than 1 is a row of two with the second weighing 0.
  const Sums two = s.b ? s : Sums{s.a, s.wa, s.a, 0};
  // A multiplier of 1 means the shift alone divides. The unblended variants ignore both weights,
  // which is why they are reached only with a single row of weight 1.
  const bool blend = s.b || s.wa != 1, shift = d.multiplier == 1;
  if (blend && shift) return Finish<true, true>(two, pixels, d, fourth, out);
  if (blend) return Finish<true, false>(two, pixels, d, fourth, out);
  if (shift) return Finish<false, true>(s, pixels, d, fourth, out);
  return Finish<false, false>(s, pixels, d, fourth, out);
}

}  // namespace sorvane::plane_scale_detail

#endif
