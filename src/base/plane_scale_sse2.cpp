// The i686 baseline. Without byte shuffles the taps are interleaved by dword
// shuffles and unpacks; 32-bit products come from the even-lane multiply.
#include "base/plane_scale_kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>

namespace sorvane::plane_scale_detail {

void HorizontalSse2(const uint8_t* src, const HorizontalTable& t, uint32_t* h) {
  const __m128i zero = _mm_setzero_si128();
  for (int x = 0; x < t.padded; ++x) {
    const uint8_t* p = src + 4 * static_cast<size_t>(t.first[x]);
    const __m128i* w = reinterpret_cast<const __m128i*>(t.weights + static_cast<size_t>(x) * t.pairs * 8);
    __m128i sum = zero;
    int pair = 0;
    for (; pair + 2 <= t.pairs; pair += 2) {
      // Pixels 0 1 2 3 become bytes b0 b1 g0 g1 r0 r1 a0 a1 b2 b3 ...: channel pairs
      // for the multiply-add.
      const __m128i v = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8 * pair)),
                                          _MM_SHUFFLE(3, 1, 2, 0));
      const __m128i b = _mm_unpacklo_epi8(v, _mm_srli_si128(v, 8));
      sum = _mm_add_epi32(sum, _mm_madd_epi16(_mm_unpacklo_epi8(b, zero), _mm_loadu_si128(w + pair)));
      sum = _mm_add_epi32(sum, _mm_madd_epi16(_mm_unpackhi_epi8(b, zero), _mm_loadu_si128(w + pair + 1)));
    }
    if (pair < t.pairs) {
      const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 8 * pair));
      const __m128i b = _mm_unpacklo_epi8(v, _mm_srli_si128(v, 4));
      sum = _mm_add_epi32(sum, _mm_madd_epi16(_mm_unpacklo_epi8(b, zero), _mm_loadu_si128(w + pair)));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(h + 4 * static_cast<size_t>(x)), sum);
  }
}

void MulAddSse2(uint32_t* acc, const uint32_t* h, uint32_t w, int n, bool set) {
  const __m128i weight = _mm_set1_epi32(static_cast<int>(w));
  for (int i = 0; i < n; i += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i));
    const __m128i even = _mm_mul_epu32(v, weight);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(v, 32), weight);
    __m128i r = _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                                   _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
    if (!set) r = _mm_add_epi32(r, _mm_loadu_si128(reinterpret_cast<const __m128i*>(acc + i)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(acc + i), r);
  }
}

namespace {

inline __m128i Divide(__m128i v, __m128i half, __m128i m, __m128i shift) {
  v = _mm_add_epi32(v, half);
  const __m128i even = _mm_srl_epi64(_mm_mul_epu32(v, m), shift);
  const __m128i odd = _mm_srl_epi64(_mm_mul_epu32(_mm_srli_epi64(v, 32), m), shift);
  return _mm_or_si128(even, _mm_slli_epi64(odd, 32));
}

}  // namespace

void FinishSse2(const uint32_t* acc, int pixels, const Divider& d, uint8_t* out) {
  const __m128i half = _mm_set1_epi32(static_cast<int>(d.half));
  const __m128i m = _mm_set1_epi32(static_cast<int>(d.multiplier));
  const __m128i shift = _mm_cvtsi32_si128(d.shift);
  const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
  int x = 0;
  for (; x + 4 <= pixels; x += 4) {
    const __m128i* a = reinterpret_cast<const __m128i*>(acc + 4 * x);
    const __m128i q0 = Divide(_mm_loadu_si128(a), half, m, shift);
    const __m128i q1 = Divide(_mm_loadu_si128(a + 1), half, m, shift);
    const __m128i q2 = Divide(_mm_loadu_si128(a + 2), half, m, shift);
    const __m128i q3 = Divide(_mm_loadu_si128(a + 3), half, m, shift);
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(q0, q1), _mm_packs_epi32(q2, q3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * x), _mm_and_si128(bytes, colour));
  }
  if (x < pixels) FinishScalar(acc + 4 * x, pixels - x, d, out + 4 * x);
}

}  // namespace sorvane::plane_scale_detail

#endif
