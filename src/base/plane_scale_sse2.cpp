// The i686 baseline. Without byte shuffles the taps are interleaved by dword
// shuffles and unpacks; 32-bit products come from the even-lane multiply.
#include "base/plane_scale_kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>

#include "base/plane_scale_sse_body.h"

namespace sorvane::plane_scale_detail {
namespace {

struct UnpackLayout {
  const __m128i zero = _mm_setzero_si128();
  // Pixels 0 1 2 3 become bytes b0 b1 g0 g1 r0 r1 a0 a1 b2 b3 ...: channel pairs
  // for the multiply-add, widened to 16 bits.
  void Four(__m128i v, __m128i& a, __m128i& b) const {
    v = _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 1, 2, 0));
    const __m128i pairs = _mm_unpacklo_epi8(v, _mm_srli_si128(v, 8));
    a = _mm_unpacklo_epi8(pairs, zero);
    b = _mm_unpackhi_epi8(pairs, zero);
  }
  __m128i Two(__m128i v) const { return _mm_unpacklo_epi8(_mm_unpacklo_epi8(v, _mm_srli_si128(v, 4)), zero); }
};

}  // namespace

void HorizontalSse2(const uint8_t* src, const HorizontalTable& t, const RowTargets& to) {
  HorizontalWith<UnpackLayout>(src, t, to);
}

namespace {

template <bool kShift>
inline __m128i Divide(__m128i v, __m128i half, __m128i m, __m128i shift) {
  v = _mm_add_epi32(v, half);
  if (kShift) return _mm_srl_epi32(v, shift);
  const __m128i even = _mm_srl_epi64(_mm_mul_epu32(v, m), shift);
  const __m128i odd = _mm_srl_epi64(_mm_mul_epu32(_mm_srli_epi64(v, 32), m), shift);
  return _mm_or_si128(even, _mm_slli_epi64(odd, 32));
}

// kBlend: two rows of sums weighed together; kShift: the divisor is a power of two.
template <bool kBlend, bool kShift>
void Finish(const Sums& s, int pixels, const Divider& d, bool fourth, uint8_t* out) {
  const __m128i half = _mm_set1_epi32(static_cast<int>(d.half));
  const __m128i m = _mm_set1_epi32(static_cast<int>(d.multiplier));
  const __m128i shift = _mm_cvtsi32_si128(d.shift);
  const __m128i wa = _mm_set1_epi32(static_cast<int>(s.wa)), wb = _mm_set1_epi32(static_cast<int>(s.wb));
  const __m128i colour = _mm_set1_epi32(fourth ? -1 : 0x00FFFFFF);
  auto sum = [&](int i) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.a + i));
    if (!kBlend) return a;
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.b + i));
    return _mm_add_epi32(Mul32(a, wa), Mul32(b, wb));
  };
  int x = 0;
  for (; x + 4 <= pixels; x += 4) {
    const int i = 4 * x;
    const __m128i q0 = Divide<kShift>(sum(i), half, m, shift);
    const __m128i q1 = Divide<kShift>(sum(i + 4), half, m, shift);
    const __m128i q2 = Divide<kShift>(sum(i + 8), half, m, shift);
    const __m128i q3 = Divide<kShift>(sum(i + 12), half, m, shift);
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(q0, q1), _mm_packs_epi32(q2, q3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * x), _mm_and_si128(bytes, colour));
  }
  if (x < pixels) FinishScalar(s.From(4 * x), pixels - x, d, fourth, out + 4 * x);
}

}  // namespace

void LerpSse2(const uint16_t* top, const uint16_t* bottom, int w8, int pixels, bool fourth, uint8_t* out) {
  // (d * w8 + 0x4000) >> 15 as a multiply-add of (d, 1) with (w8, 0x4000).
  const __m128i weights = _mm_set1_epi32(static_cast<int>((0x4000u << 16) | static_cast<uint32_t>(w8)));
  const __m128i one = _mm_set1_epi16(1), round = _mm_set1_epi16(64);
  const __m128i colour = _mm_set1_epi32(fourth ? -1 : 0x00FFFFFF);
  auto blend = [&](int i) {
    const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + i));
    const __m128i d = _mm_sub_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + i)), t);
    const __m128i lo = _mm_srai_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(d, one), weights), 15);
    const __m128i hi = _mm_srai_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(d, one), weights), 15);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_packs_epi32(lo, hi)), round), 7);
  };
  int x = 0;
  for (; x + 4 <= pixels; x += 4) {
    const __m128i bytes = _mm_packus_epi16(blend(4 * x), blend(4 * x + 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * x), _mm_and_si128(bytes, colour));
  }
  if (x < pixels) LerpScalar(top + 4 * x, bottom + 4 * x, w8, pixels - x, fourth, out + 4 * x);
}

void FinishSse2(const Sums& s, int pixels, const Divider& d, bool fourth, uint8_t* out) {
  // A lone row of sums with a weight other than 1 is a row of two with the second weighing 0.
  const Sums two = s.b ? s : Sums{s.a, s.wa, s.a, 0};
  const bool blend = s.b || s.wa != 1, shift = d.multiplier == 1;
  if (blend && shift) return Finish<true, true>(two, pixels, d, fourth, out);
  if (blend) return Finish<true, false>(two, pixels, d, fourth, out);
  if (shift) return Finish<false, true>(s, pixels, d, fourth, out);
  return Finish<false, false>(s, pixels, d, fourth, out);
}

}  // namespace sorvane::plane_scale_detail

#endif
