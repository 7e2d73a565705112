#pragma once
// The SSE2 and SSSE3 horizontal kernels differ only in how they lay out two taps
// for the multiply-add; each file includes this body and passes its own layout.
// Everything here has internal linkage, so neither file's code can stand in for
// the other's.
#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "base/plane_scale_kernels.h"

namespace sorvane::plane_scale_detail {
namespace {

// 32-bit products from the even-lane multiply: SSE2 has no other.
inline __m128i Mul32(__m128i v, __m128i w) {
  const __m128i even = _mm_mul_epu32(v, w);
  const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(v, 32), w);
  return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                            _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}

// Layout::Four(v, a, b) turns four loaded pixels into the tap pairs (0, 1) and
// (2, 3); Layout::Two(v) the low two. kPairs > 0 fixes the number of tap pairs;
// kTargets 0 writes the plain sums, -1 the narrowed ones; kAdd0, kAdd1 add to what the targets hold.
template <class Layout, int kPairs, int kTargets, bool kAdd0, bool kAdd1>
void Horizontal(const uint8_t* src, const HorizontalTable& t, const RowTargets& to) {
  const Layout layout;
  const __m128i weight0 = _mm_set1_epi32(static_cast<int>(to.weight[0]));
  const __m128i weight1 = _mm_set1_epi32(static_cast<int>(to.weight[1]));
  // Held in locals: stores through them could otherwise alias `to` for the compiler.
  uint32_t* const target0 = to.out[0];
  uint32_t* const target1 = to.out[1];
  const int32_t* const firsts = t.first;
  const int padded = t.padded;
  const int pairs = kPairs > 0 ? kPairs : t.pairs;
  const __m128i* w = reinterpret_cast<const __m128i*>(t.weights);
  for (int x = 0; x < padded; ++x, w += pairs) {
    const uint8_t* p = src + 4 * static_cast<size_t>(firsts[x]);
    // The row is read once, far ahead of its use: without this the loads wait on
    // memory. Past the row's end the address is only a number, never a pointer.
    _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(p) + 8192), _MM_HINT_T0);
    __m128i sum = _mm_setzero_si128();
    int pair = 0;
    for (; pair + 2 <= pairs; pair += 2) {
      __m128i a, b;
      layout.Four(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8 * pair)), a, b);
      sum = _mm_add_epi32(sum, _mm_madd_epi16(a, _mm_loadu_si128(w + pair)));
      sum = _mm_add_epi32(sum, _mm_madd_epi16(b, _mm_loadu_si128(w + pair + 1)));
    }
    if (pair < pairs) {
      const __m128i a = layout.Two(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 8 * pair)));
      sum = _mm_add_epi32(sum, _mm_madd_epi16(a, _mm_loadu_si128(w + pair)));
    }
    if (kTargets < 0) {
      const __m128i v = _mm_srli_epi32(_mm_add_epi32(sum, _mm_set1_epi32(16)), kNarrowShift);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(to.narrow + 4 * static_cast<size_t>(x)), _mm_packs_epi32(v, v));
      continue;
    }
    __m128i* out0 = reinterpret_cast<__m128i*>(target0 + 4 * static_cast<size_t>(x));
    if (kTargets == 0) {
      _mm_storeu_si128(out0, sum);
      continue;
    }
    __m128i r0 = Mul32(sum, weight0);
    if (kAdd0) r0 = _mm_add_epi32(r0, _mm_loadu_si128(out0));
    _mm_storeu_si128(out0, r0);
    if (kTargets == 2) {
      __m128i* out1 = reinterpret_cast<__m128i*>(target1 + 4 * static_cast<size_t>(x));
      __m128i r1 = Mul32(sum, weight1);
      if (kAdd1) r1 = _mm_add_epi32(r1, _mm_loadu_si128(out1));
      _mm_storeu_si128(out1, r1);
    }
  }
}

template <class Layout, int kPairs>
void HorizontalTo(const uint8_t* src, const HorizontalTable& t, const RowTargets& to) {
  const bool a0 = to.add[0], a1 = to.add[1];
  if (to.narrow) return Horizontal<Layout, kPairs, -1, false, false>(src, t, to);
  if (to.count == 2) {
    if (a0 && a1) return Horizontal<Layout, kPairs, 2, true, true>(src, t, to);
    if (a0) return Horizontal<Layout, kPairs, 2, true, false>(src, t, to);
    if (a1) return Horizontal<Layout, kPairs, 2, false, true>(src, t, to);
    return Horizontal<Layout, kPairs, 2, false, false>(src, t, to);
  }
  if (to.weight[0] == 1 && !a0) return Horizontal<Layout, kPairs, 0, false, false>(src, t, to);
  if (a0) return Horizontal<Layout, kPairs, 1, true, false>(src, t, to);
  return Horizontal<Layout, kPairs, 1, false, false>(src, t, to);
}

template <class Layout>
void HorizontalWith(const uint8_t* src, const HorizontalTable& t, const RowTargets& to) {
  switch (t.pairs) {
    case 1: return HorizontalTo<Layout, 1>(src, t, to);
    case 2: return HorizontalTo<Layout, 2>(src, t, to);
    case 3: return HorizontalTo<Layout, 3>(src, t, to);
    case 4: return HorizontalTo<Layout, 4>(src, t, to);
    default: return HorizontalTo<Layout, 0>(src, t, to);
  }
}

}  // namespace
}  // namespace sorvane::plane_scale_detail
