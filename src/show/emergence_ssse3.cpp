// Compiled with -mssse3. Everything here stays internal to this file so that no
// SSSE3 code can stand in for a shared inline function.
#include "show/emergence_kernels.h"

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>

namespace sorvane::emergence_detail {
namespace {

// The address may lie past the plane: computed as a number, never as a pointer into it.
inline void PrefetchAhead(const uint8_t* plane, int i) {
  _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(plane) + i + kPrefetchAhead), _MM_HINT_T0);
}

inline void Prefetch(const uint8_t* desktop, const uint8_t* picture, const uint8_t* frame, int i) {
  PrefetchAhead(desktop, i);
  PrefetchAhead(picture, i);
  PrefetchAhead(frame, i);
}

// Reads the old frame for its fourth bytes and writes the result back in place, four pixels a
// round. Bytes after the last full 16 are left untouched for the caller. kFlips has an effect only
// together with kTies.
template <bool kTies, bool kFlips>
void Blend(const uint8_t* desktop, const uint8_t* picture, uint8_t* frame, int bytes, int k, const TieTable& t) {
  // Each 16-bit lane holds 100 - k in its low byte and k in its high byte, matching the desktop,
  // picture order of the unpacking below. maddubs reads the weights as signed bytes, so k has to
  // stay within 0 to 100. The largest sum, 255 * 100 + 50 = 25550, then fits a signed 16-bit lane.
  const __m128i weights = _mm_set1_epi16(static_cast<short>((k << 8) | (100 - k)));
  const __m128i half = _mm_set1_epi16(50);
  __m128i hundred = _mm_set1_epi16(100);
  // Kept opaque: the compiler would otherwise turn the one multiply into five shifts and adds.
  __asm__("" : "+x"(hundred));
  const __m128i div = _mm_set1_epi16(static_cast<short>(kDiv100Multiplier));
  const __m128i one = _mm_set1_epi8(1);
  const __m128i zero = _mm_setzero_si128();
  const __m128i seven_bits = _mm_set1_epi8(0x7F);
  const __m128i lift = _mm_set1_epi8(0x70);
  const __m128i reserved = _mm_set1_epi32(static_cast<int>(0xFF000000u));

  __m128i lut[8], select[8];
  const int buckets = kFlips ? t.bucket_count : 0;
  for (int j = 0; j < buckets; ++j) {
    // An aligned load: every bucket_lut row must start on a 16-byte boundary, and bucket_count
    // must not exceed the eight slots here.
    lut[j] = _mm_load_si128(reinterpret_cast<const __m128i*>(t.bucket_lut[j]));
    select[j] = _mm_set1_epi8(static_cast<char>(t.bucket_high[j] << 4));
  }

  for (int i = 0; i + 16 <= bytes; i += 16) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(desktop + i));
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(picture + i));
    const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(frame + i));
    Prefetch(desktop, picture, frame, i);

    const __m128i n_lo = _mm_add_epi16(_mm_maddubs_epi16(_mm_unpacklo_epi8(b, p), weights), half);
    const __m128i n_hi = _mm_add_epi16(_mm_maddubs_epi16(_mm_unpackhi_epi8(b, p), weights), half);
    const __m128i q_lo = _mm_srli_epi16(_mm_mulhi_epu16(n_lo, div), kDiv100Shift);
    const __m128i q_hi = _mm_srli_epi16(_mm_mulhi_epu16(n_hi, div), kDiv100Shift);
    const __m128i q = _mm_packus_epi16(q_lo, q_hi);
    __m128i r = q;
    if (kTies) {
      // The added 50 makes an exact half show up as a sum divisible by 100. With k = 50, desktop 2
      // and picture 3 give 100 + 150 + 50 = 300, so q = 3 is a tie; being odd it drops to 2, the
      // even neighbour.
      const __m128i tie = _mm_packs_epi16(_mm_cmpeq_epi16(_mm_mullo_epi16(q_lo, hundred), n_lo),
                                          _mm_cmpeq_epi16(_mm_mullo_epi16(q_hi, hundred), n_hi));
      __m128i odd = _mm_and_si128(q, one);
      if (kFlips) {
        const __m128i up = _mm_subs_epu8(p, b), down = _mm_subs_epu8(b, p);
        // The shift works on 16-bit lanes, so a bit of the upper byte slides into the lower one
        // and the mask removes it. Differences 6 and 7 share key 3, yet for k from 1 to 99 two
        // neighbouring differences cannot both be ties.
        const __m128i key = _mm_and_si128(_mm_srli_epi16(_mm_or_si128(up, down), 1), seven_bits);
        const __m128i negative = _mm_and_si128(_mm_cmpeq_epi8(up, zero), one);
        __m128i entry = zero;
        for (int j = 0; j < buckets; ++j) {
          // Only the bucket whose high bits match leaves an index below 0x80; for the others
          // shuffle yields zero. Key 0x23 gives 0x73 against high bits 2 and picks byte 3, but
          // gives 0xA3 against high bits 1.
          const __m128i index = _mm_adds_epu8(_mm_xor_si128(key, select[j]), lift);
          entry = _mm_or_si128(entry, _mm_shuffle_epi8(lut[j], index));
        }
        // An entry packs an even limit and a parity bit. Entry 21 with the picture brighter than
        // the desktop means limit 20: a tie at 19 then stays 19 instead of dropping to 18. A zero
        // entry changes no tie, since the added 50 rules out a tie at q = 0.
        const __m128i limit = _mm_andnot_si128(one, entry);
        const __m128i below = _mm_cmpeq_epi8(_mm_min_epu8(q, limit), q);
        const __m128i same_parity = _mm_andnot_si128(_mm_xor_si128(_mm_xor_si128(q, entry), negative), one);
        odd = _mm_xor_si128(odd, _mm_and_si128(below, same_parity));
      }
      r = _mm_sub_epi8(q, _mm_and_si128(tie, odd));
    }
    // Byte 3 of each pixel comes from the old frame, not from the blend.
    r = _mm_or_si128(_mm_and_si128(reserved, f), _mm_andnot_si128(reserved, r));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(frame + i), r);
  }
}

}  // namespace

void BlendRowSsse3(const uint8_t* desktop, const uint8_t* picture, uint8_t* frame, int n, int k) {
  const TieTable& t = TieTables()[k];
  if (t.irregular || t.unfoldable) return BlendRowScalar(desktop, picture, frame, n, k);
  const int bytes = 4 * n;
  if (t.has_flips) Blend<true, true>(desktop, picture, frame, bytes, k, t);
  else if (t.has_ties) Blend<true, false>(desktop, picture, frame, bytes, k, t);
  else Blend<false, false>(desktop, picture, frame, bytes, k, t);
  // Ten pixels are 40 bytes: 32 go through the vectors and the last two pixels through the scalar
  // row.
  const int done = bytes & ~15;
  if (done < bytes) BlendRowScalar(desktop + done, picture + done, frame + done, (bytes - done) / 4, k);
}

}  // namespace sorvane::emergence_detail

#endif
