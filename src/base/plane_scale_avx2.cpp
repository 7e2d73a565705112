// Compiled with -mavx2. Two destination pixels side by side, one per 128-bit lane.
// Unaligned moves only: MinGW does not keep the stack 32-byte aligned.
#include "base/plane_scale_kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace sorvane::plane_scale_detail {
namespace {

inline __m256i Two(const uint8_t* low, const uint8_t* high) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(low))),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(high)), 1);
}

inline __m256i TwoHalves(const uint8_t* low, const uint8_t* high) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(low))),
                                 _mm_loadl_epi64(reinterpret_cast<const __m128i*>(high)), 1);
}

}  // namespace

void HorizontalAvx2(const uint8_t* src, const HorizontalTable& t, uint32_t* h) {
  const __m256i first = _mm256_setr_epi8(0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1,  //
                                         0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1);
  const __m256i second = _mm256_setr_epi8(8, -1, 12, -1, 9, -1, 13, -1, 10, -1, 14, -1, 11, -1, 15, -1,  //
                                          8, -1, 12, -1, 9, -1, 13, -1, 10, -1, 14, -1, 11, -1, 15, -1);
  for (int x = 0; x < t.padded; x += 2) {
    const uint8_t* p0 = src + 4 * static_cast<size_t>(t.first[x]);
    const uint8_t* p1 = src + 4 * static_cast<size_t>(t.first[x + 1]);
    const __m256i* w = reinterpret_cast<const __m256i*>(t.weights + static_cast<size_t>(x) * t.pairs * 8);
    __m256i sum = _mm256_setzero_si256();
    int pair = 0;
    for (; pair + 2 <= t.pairs; pair += 2) {
      const __m256i v = Two(p0 + 8 * pair, p1 + 8 * pair);
      sum = _mm256_add_epi32(sum, _mm256_madd_epi16(_mm256_shuffle_epi8(v, first), _mm256_loadu_si256(w + pair)));
      sum = _mm256_add_epi32(sum,
                             _mm256_madd_epi16(_mm256_shuffle_epi8(v, second), _mm256_loadu_si256(w + pair + 1)));
    }
    if (pair < t.pairs) {
      const __m256i v = TwoHalves(p0 + 8 * pair, p1 + 8 * pair);
      sum = _mm256_add_epi32(sum, _mm256_madd_epi16(_mm256_shuffle_epi8(v, first), _mm256_loadu_si256(w + pair)));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(h + 4 * static_cast<size_t>(x)), sum);
  }
}

void MulAddAvx2(uint32_t* acc, const uint32_t* h, uint32_t w, int n, bool set) {
  const __m256i weight = _mm256_set1_epi32(static_cast<int>(w));
  for (int i = 0; i < n; i += 8) {
    __m256i r = _mm256_mullo_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(h + i)), weight);
    if (!set) r = _mm256_add_epi32(r, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(acc + i)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(acc + i), r);
  }
}

namespace {

inline __m256i Divide(__m256i v, __m256i half, __m256i m, __m128i shift) {
  v = _mm256_add_epi32(v, half);
  const __m256i even = _mm256_srl_epi64(_mm256_mul_epu32(v, m), shift);
  const __m256i odd = _mm256_srl_epi64(_mm256_mul_epu32(_mm256_srli_epi64(v, 32), m), shift);
  return _mm256_or_si256(even, _mm256_slli_epi64(odd, 32));
}

}  // namespace

void FinishAvx2(const uint32_t* acc, int pixels, const Divider& d, uint8_t* out) {
  const __m256i half = _mm256_set1_epi32(static_cast<int>(d.half));
  const __m256i m = _mm256_set1_epi32(static_cast<int>(d.multiplier));
  const __m128i shift = _mm_cvtsi32_si128(d.shift);
  const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
  // Packing works within lanes: pixels come out 0 2 4 6 | 1 3 5 7.
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  int x = 0;
  for (; x + 8 <= pixels; x += 8) {
    const __m256i* a = reinterpret_cast<const __m256i*>(acc + 4 * x);
    const __m256i q0 = Divide(_mm256_loadu_si256(a), half, m, shift);
    const __m256i q1 = Divide(_mm256_loadu_si256(a + 1), half, m, shift);
    const __m256i q2 = Divide(_mm256_loadu_si256(a + 2), half, m, shift);
    const __m256i q3 = Divide(_mm256_loadu_si256(a + 3), half, m, shift);
    const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(q0, q1), _mm256_packs_epi32(q2, q3));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * x),
                        _mm256_and_si256(_mm256_permutevar8x32_epi32(bytes, order), colour));
  }
  if (x < pixels) FinishSse2(acc + 4 * x, pixels - x, d, out + 4 * x);
}

}  // namespace sorvane::plane_scale_detail

#endif
