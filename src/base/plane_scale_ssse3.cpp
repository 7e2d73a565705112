// Compiled with -mssse3: one byte shuffle lays out two taps for the multiply-add.
#include "base/plane_scale_kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>

namespace sorvane::plane_scale_detail {

void HorizontalSsse3(const uint8_t* src, const HorizontalTable& t, uint32_t* h) {
  // Pixels 0 1 (or 2 3) of a load become 16-bit b0 b1 g0 g1 r0 r1 a0 a1.
  const __m128i first = _mm_setr_epi8(0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1);
  const __m128i second = _mm_setr_epi8(8, -1, 12, -1, 9, -1, 13, -1, 10, -1, 14, -1, 11, -1, 15, -1);
  for (int x = 0; x < t.padded; ++x) {
    const uint8_t* p = src + 4 * static_cast<size_t>(t.first[x]);
    const __m128i* w = reinterpret_cast<const __m128i*>(t.weights + static_cast<size_t>(x) * t.pairs * 8);
    __m128i sum = _mm_setzero_si128();
    int pair = 0;
    for (; pair + 2 <= t.pairs; pair += 2) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8 * pair));
      sum = _mm_add_epi32(sum, _mm_madd_epi16(_mm_shuffle_epi8(v, first), _mm_loadu_si128(w + pair)));
      sum = _mm_add_epi32(sum, _mm_madd_epi16(_mm_shuffle_epi8(v, second), _mm_loadu_si128(w + pair + 1)));
    }
    if (pair < t.pairs) {
      const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 8 * pair));
      sum = _mm_add_epi32(sum, _mm_madd_epi16(_mm_shuffle_epi8(v, first), _mm_loadu_si128(w + pair)));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(h + 4 * static_cast<size_t>(x)), sum);
  }
}

}  // namespace sorvane::plane_scale_detail

#endif
