// Compiled with AVX-512 F, BW and VBMI. Everything here stays internal to this
// file so that no AVX-512 code can stand in for a shared inline function.
#include "show/emergence_kernels.h"

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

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


// Sixty-four channels a step. A tie and its flip are each one lookup over 128
// bytes keyed by |d| >> 1: no tables to choose between, one path for every k.
template <bool kTies, bool kFlips>
void Blend512(const uint8_t* desktop, const uint8_t* picture, uint8_t* frame, int bytes, int k, const TieTable& t,
              bool ahead) {
  const __m512i weights = _mm512_set1_epi16(static_cast<short>((k << 8) | (100 - k)));
  const __m512i half = _mm512_set1_epi16(50);
  const __m512i div = _mm512_set1_epi16(static_cast<short>(kDiv100Multiplier));
  const __m512i one = _mm512_set1_epi8(1), not_one = _mm512_set1_epi8(static_cast<char>(0xFE));
  const __m512i seven_bits = _mm512_set1_epi8(0x7F);
  const __m512i fold_lo = _mm512_loadu_si512(t.fold), fold_hi = _mm512_loadu_si512(t.fold + 64);
  const __m512i tie_lo = _mm512_loadu_si512(t.half_tie), tie_hi = _mm512_loadu_si512(t.half_tie + 64);
  const __mmask64 reserved = 0x8888888888888888ull;
  for (int i = 0; i + 64 <= bytes; i += 64) {
    const __m512i b = _mm512_loadu_si512(desktop + i);
    const __m512i p = _mm512_loadu_si512(picture + i);
    if (ahead) Prefetch(desktop, picture, frame, i);
    const __m512i x_lo = _mm512_add_epi16(_mm512_maddubs_epi16(_mm512_unpacklo_epi8(b, p), weights), half);
    const __m512i x_hi = _mm512_add_epi16(_mm512_maddubs_epi16(_mm512_unpackhi_epi8(b, p), weights), half);
    const __m512i q = _mm512_packus_epi16(_mm512_srli_epi16(_mm512_mulhi_epu16(x_lo, div), kDiv100Shift),
                                          _mm512_srli_epi16(_mm512_mulhi_epu16(x_hi, div), kDiv100Shift));
    __m512i r = q;
    if (kTies) {
      const __m512i up = _mm512_subs_epu8(p, b), down = _mm512_subs_epu8(b, p);
      const __m512i magnitude = _mm512_or_si512(up, down);
      const __m512i key = _mm512_and_si512(_mm512_srli_epi16(magnitude, 1), seven_bits);
      const __mmask64 tie = _mm512_cmpeq_epi8_mask(_mm512_permutex2var_epi8(tie_lo, key, tie_hi), magnitude);
      __m512i odd = _mm512_and_si512(q, one);
      if (kFlips) {
        // Flip where q <= (entry & ~1) and q has the entry's parity for negative d,
        // the other for positive d.
        const __m512i entry = _mm512_permutex2var_epi8(fold_lo, key, fold_hi);
        const __mmask64 below = _mm512_cmple_epu8_mask(q, _mm512_and_si512(entry, not_one));
        const __m512i positive = _mm512_min_epu8(up, one);
        const __mmask64 parity =
            _mm512_test_epi8_mask(_mm512_xor_si512(_mm512_xor_si512(q, entry), positive), one);
        odd = _mm512_mask_blend_epi8(below & parity, odd, _mm512_xor_si512(odd, one));
      }
      r = _mm512_mask_sub_epi8(q, tie, q, odd);
    }
    // Where the planes sit in the caches a masked store saves reading the frame;
    // beyond them, masked stores that miss are slow.
    if (ahead) _mm512_storeu_si512(frame + i, _mm512_mask_blend_epi8(reserved, r, _mm512_loadu_si512(frame + i)));
    else _mm512_mask_storeu_epi8(frame + i, ~reserved, r);
  }
}

}  // namespace

void BlendRowAvx512(const uint8_t* desktop, const uint8_t* picture, uint8_t* frame, int n, int k) {
  const TieTable& t = TieTables()[k];
  if (k == 0 || k == 100 || t.irregular || t.unfoldable) return BlendRowAvx2(desktop, picture, frame, n, k);
  const int bytes = 4 * n;
  const bool ahead = n >= kPrefetchRow;
  if (t.has_flips) Blend512<true, true>(desktop, picture, frame, bytes, k, t, ahead);
  else if (t.has_ties) Blend512<true, false>(desktop, picture, frame, bytes, k, t, ahead);
  else Blend512<false, false>(desktop, picture, frame, bytes, k, t, ahead);
  const int done = bytes & ~63;
  if (done < bytes) BlendRowAvx2(desktop + done, picture + done, frame + done, (bytes - done) / 4, k);
}

}  // namespace sorvane::emergence_detail

#endif
