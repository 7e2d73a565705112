// The i686 baseline. Without byte shuffles the taps are interleaved by dword
// shuffles and unpacks; 32-bit products come from the even-lane multiply.
#include "base/plane_scale_kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>

namespace sorvane::plane_scale_detail {

namespace {

// 32-bit products from the even-lane multiply: SSE2 has no other.
inline __m128i Mul32(__m128i v, __m128i w) {
  const __m128i even = _mm_mul_epu32(v, w);
  const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(v, 32), w);
  return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                            _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}

struct Targets {
  const RowTargets& to;
  __m128i weight[2], keep[2];
  explicit Targets(const RowTargets& t) : to(t) {
    for (int k = 0; k < 2; ++k) {
      weight[k] = _mm_set1_epi32(static_cast<int>(t.weight[k]));
      keep[k] = _mm_set1_epi32(t.add[k] ? -1 : 0);
    }
  }
  void Deliver(__m128i sum, size_t at) const {
    for (int k = 0; k < to.count; ++k) {
      __m128i* out = reinterpret_cast<__m128i*>(to.out[k] + at);
      _mm_storeu_si128(out, _mm_add_epi32(Mul32(sum, weight[k]), _mm_and_si128(_mm_loadu_si128(out), keep[k])));
    }
  }
};

}  // namespace

void HorizontalSse2(const uint8_t* src, const HorizontalTable& t, const RowTargets& to) {
  const Targets targets(to);
  const __m128i zero = _mm_setzero_si128();
  for (int x = 0; x < t.padded; ++x) {
    const uint8_t* p = src + 4 * static_cast<size_t>(t.first[x]);
    // The row is read once, far ahead of its use: without this the loads wait on memory.
    _mm_prefetch(reinterpret_cast<const char*>(p) + 8192, _MM_HINT_T0);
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
    targets.Deliver(sum, 4 * static_cast<size_t>(x));
  }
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
void Finish(const Sums& s, int pixels, const Divider& d, uint8_t* out) {
  const __m128i half = _mm_set1_epi32(static_cast<int>(d.half));
  const __m128i m = _mm_set1_epi32(static_cast<int>(d.multiplier));
  const __m128i shift = _mm_cvtsi32_si128(d.shift);
  const __m128i wa = _mm_set1_epi32(static_cast<int>(s.wa)), wb = _mm_set1_epi32(static_cast<int>(s.wb));
  const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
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
  if (x < pixels) FinishScalar(s.From(4 * x), pixels - x, d, out + 4 * x);
}

}  // namespace

void FinishSse2(const Sums& s, int pixels, const Divider& d, uint8_t* out) {
  // A lone row of sums with a weight other than 1 is a row of two with the second weighing 0.
  const Sums two = s.b ? s : Sums{s.a, s.wa, s.a, 0};
  const bool blend = s.b || s.wa != 1, shift = d.multiplier == 1;
  if (blend && shift) return Finish<true, true>(two, pixels, d, out);
  if (blend) return Finish<true, false>(two, pixels, d, out);
  if (shift) return Finish<false, true>(s, pixels, d, out);
  return Finish<false, false>(s, pixels, d, out);
}

}  // namespace sorvane::plane_scale_detail

#endif
