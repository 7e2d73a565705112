// Compiled with -mssse3: one byte shuffle lays out two taps for the multiply-add.
#include "base/plane_scale_kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>

#include "base/plane_scale_sse_body.h"

namespace sorvane::plane_scale_detail {
namespace {

struct ShuffleLayout {
  // Pixels 0 1 (or 2 3) of a load become 16-bit b0 b1 g0 g1 r0 r1 a0 a1.
  const __m128i first = _mm_setr_epi8(0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1);
  const __m128i second = _mm_setr_epi8(8, -1, 12, -1, 9, -1, 13, -1, 10, -1, 14, -1, 11, -1, 15, -1);
  void Four(__m128i v, __m128i& a, __m128i& b) const {
    a = _mm_shuffle_epi8(v, first);
    b = _mm_shuffle_epi8(v, second);
  }
  __m128i Two(__m128i v) const { return _mm_shuffle_epi8(v, first); }
};

}  // namespace

void HorizontalSsse3(const uint8_t* src, const HorizontalTable& t, const RowTargets& to) {
  HorizontalWith<ShuffleLayout>(src, t, to);
}

}  // namespace sorvane::plane_scale_detail

#endif
