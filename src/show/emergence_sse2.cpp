// The i686 baseline. Without byte shuffles the exceptional ties are looked up
// lane by lane through memory.
#include "show/emergence_kernels.h"

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>

namespace sorvane::emergence_detail {
namespace {

// The address may lie past the plane: computed as a number, never as a pointer into it.
inline void PrefetchAhead(const uint8_t* plane, int i) {
  _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(plane) + i + kPrefetchAhead), _MM_HINT_T0);
}

// The frame is hinted along with the two inputs because the blend loads it as well, to keep each
// pixel's fourth byte.
inline void Prefetch(const uint8_t* desktop, const uint8_t* picture, const uint8_t* frame, int i) {
  PrefetchAhead(desktop, i);
  PrefetchAhead(picture, i);
  PrefetchAhead(frame, i);
}

}  // namespace

// Blends four pixels a step in 16-bit lanes: the rounded quotient first, then one subtracted at
// the ties that round down. k indexes the tables unchecked, so it must lie in 0..100.
void BlendRowSse2(const uint8_t* desktop, const uint8_t* picture, uint8_t* frame, int n, int k) {
  const TieTable& t = TieTables()[k];
  if (t.irregular || t.unfoldable) return BlendRowScalar(desktop, picture, frame, n, k);

  const __m128i zero = _mm_setzero_si128();
  const __m128i w_base = _mm_set1_epi16(static_cast<short>(100 - k));
  const __m128i w_pic = _mm_set1_epi16(static_cast<short>(k));
  const __m128i half = _mm_set1_epi16(50);
  __m128i hundred = _mm_set1_epi16(100);
  // Kept opaque: the compiler would otherwise turn the one multiply into five shifts and adds.
  __asm__("" : "+x"(hundred));
  const __m128i div = _mm_set1_epi16(static_cast<short>(kDiv100Multiplier));
  const __m128i one = _mm_set1_epi8(1);
  const __m128i seven_bits = _mm_set1_epi8(0x7F);
  const __m128i reserved = _mm_set1_epi32(static_cast<int>(0xFF000000u));

  const int bytes = 4 * n;
  int i = 0;
  for (; i + 16 <= bytes; i += 16) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(desktop + i));
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(picture + i));
    const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(frame + i));
    Prefetch(desktop, picture, frame, i);

    // The weights sum to 100, so a lane holds at most 25500, or 25550 with the half added, and
    // cannot overflow.
    __m128i n_lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), w_base),
                                 _mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), w_pic));
    __m128i n_hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), w_base),
                                 _mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), w_pic));
    n_lo = _mm_add_epi16(n_lo, half);
    n_hi = _mm_add_epi16(n_hi, half);
    // The multiplier exceeds 32767, so the high multiply has to be the unsigned one. For 1100 it
    // gives 704, and 704 >> 6 is 11.
    const __m128i q_lo = _mm_srli_epi16(_mm_mulhi_epu16(n_lo, div), kDiv100Shift);
    const __m128i q_hi = _mm_srli_epi16(_mm_mulhi_epu16(n_hi, div), kDiv100Shift);
    __m128i r = _mm_packus_epi16(q_lo, q_hi);
    if (t.has_ties) {
      // A tie is where the quotient times 100 gives back N + 50 exactly. The signed pack keeps the
      // all-ones masks as 0xFF; an unsigned one would clamp them to 0.
      const __m128i tie = _mm_packs_epi16(_mm_cmpeq_epi16(_mm_mullo_epi16(q_lo, hundred), n_lo),
                                          _mm_cmpeq_epi16(_mm_mullo_epi16(q_hi, hundred), n_hi));
      // Half-even subtracts q's low bit: inputs 10 and 11 at k = 50 give N + 50 = 1100 and q = 11,
      // which becomes 10.
      __m128i odd = _mm_and_si128(r, one);
      // 0x7777 leaves out each pixel's fourth byte, whose result is discarded, so a tie there
      // alone does not cost the lookup.
      if (t.has_flips && _mm_movemask_epi8(tie) & 0x7777) {
        const __m128i up = _mm_subs_epu8(p, b), down = _mm_subs_epu8(b, p);
        // The 16-bit shift carries a bit of the upper byte into the lower one; the mask clears it,
        // keeping keys within fold's 128 entries.
        const __m128i key = _mm_and_si128(_mm_srli_epi16(_mm_or_si128(up, down), 1), seven_bits);
        // A zero difference also lands here, but it is never a tie, so its flag has no effect.
        const __m128i negative = _mm_and_si128(_mm_cmpeq_epi8(up, zero), one);
        alignas(16) uint8_t keys[16], entries[16];
        _mm_store_si128(reinterpret_cast<__m128i*>(keys), key);
        for (int j = 0; j < 16; ++j) entries[j] = t.fold[keys[j]];
        const __m128i entry = _mm_load_si128(reinterpret_cast<const __m128i*>(entries));
        const __m128i limit = _mm_andnot_si128(one, entry);
        const __m128i below = _mm_cmpeq_epi8(_mm_min_epu8(r, limit), r);
        const __m128i same_parity = _mm_andnot_si128(_mm_xor_si128(_mm_xor_si128(r, entry), negative), one);
        // A flip inverts the bit to subtract: an odd q stays and an even q drops by one.
        odd = _mm_xor_si128(odd, _mm_and_si128(below, same_parity));
      }
      r = _mm_sub_epi8(r, _mm_and_si128(tie, odd));
    }
    r = _mm_or_si128(_mm_and_si128(reserved, f), _mm_andnot_si128(reserved, r));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(frame + i), r);
  }
  // One to three pixels are left, as i advances by whole pixels.
  if (i < bytes) BlendRowScalar(desktop + i, picture + i, frame + i, (bytes - i) / 4, k);
}

}  // namespace sorvane::emergence_detail

#endif
