// Compiled with -mavx2. Everything here stays internal to this file so that no
// AVX2 code can stand in for a shared inline function.
#include "show/emergence_kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace sorvane::emergence_detail {
namespace {

enum class Ties { kNone, kHalfEven, kFlipBuckets, kFlipGroups };

// The exceptional ties' entries are looked up either as a sum over the non-empty
// sixteenths of the table, 4 operations each, or through the table compacted to
// its non-empty eighths, about 14 operations; whichever is cheaper for this k.
constexpr int kGroupCost = 14;

template <Ties kTies>
void Blend(const uint8_t* desktop, const uint8_t* picture, uint8_t* frame, int bytes, int k, const TieTable& t) {
  const __m256i weights = _mm256_set1_epi16(static_cast<short>((k << 8) | (100 - k)));
  const __m256i half = _mm256_set1_epi16(50);
  __m256i hundred = _mm256_set1_epi16(100);
  // Kept opaque: the compiler would otherwise turn the one multiply into five shifts and adds.
  __asm__("" : "+x"(hundred));
  const __m256i div = _mm256_set1_epi16(static_cast<short>(kDiv100Multiplier));
  const __m256i one = _mm256_set1_epi8(1);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i seven_bits = _mm256_set1_epi8(0x7F);
  const __m256i lift = _mm256_set1_epi8(0x70);
  const __m256i reserved = _mm256_set1_epi32(static_cast<int>(0xFF000000u));

  constexpr bool kFlips = kTies == Ties::kFlipBuckets || kTies == Ties::kFlipGroups;
  const __m256i low3 = _mm256_set1_epi8(7), low4 = _mm256_set1_epi8(15);
  __m256i group_base = zero;
  __m256i lut[8], select[8];
  int buckets = 0;
  if (kTies == Ties::kFlipBuckets) {
    buckets = t.bucket_count;
    for (int j = 0; j < buckets; ++j) {
      lut[j] = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(t.bucket_lut[j])));
      select[j] = _mm256_set1_epi8(static_cast<char>(t.bucket_high[j] << 4));
    }
  } else if (kTies == Ties::kFlipGroups) {
    group_base = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(t.group_base)));
    for (int h = 0; h < 4; ++h)
      lut[h] = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(t.group_lut + 16 * h)));
  }

  for (int i = 0; i + 32 <= bytes; i += 32) {
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(desktop + i));
    const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(picture + i));
    const __m256i f = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(frame + i));

    // Unpack and pack both work within 128-bit lanes, so the order comes back.
    const __m256i n_lo = _mm256_add_epi16(_mm256_maddubs_epi16(_mm256_unpacklo_epi8(b, p), weights), half);
    const __m256i n_hi = _mm256_add_epi16(_mm256_maddubs_epi16(_mm256_unpackhi_epi8(b, p), weights), half);
    const __m256i q_lo = _mm256_srli_epi16(_mm256_mulhi_epu16(n_lo, div), kDiv100Shift);
    const __m256i q_hi = _mm256_srli_epi16(_mm256_mulhi_epu16(n_hi, div), kDiv100Shift);
    const __m256i q = _mm256_packus_epi16(q_lo, q_hi);
    __m256i r = q;
    if (kTies != Ties::kNone) {
      const __m256i tie = _mm256_packs_epi16(_mm256_cmpeq_epi16(_mm256_mullo_epi16(q_lo, hundred), n_lo),
                                             _mm256_cmpeq_epi16(_mm256_mullo_epi16(q_hi, hundred), n_hi));
      __m256i odd = _mm256_and_si256(q, one);
      if (kFlips) {
        const __m256i up = _mm256_subs_epu8(p, b), down = _mm256_subs_epu8(b, p);
        const __m256i key = _mm256_and_si256(_mm256_srli_epi16(_mm256_or_si256(up, down), 1), seven_bits);
        const __m256i negative = _mm256_and_si256(_mm256_cmpeq_epi8(up, zero), one);
        __m256i entry;
        if (kTies == Ties::kFlipBuckets) {
          entry = zero;
          for (int j = 0; j < buckets; ++j) {
            const __m256i index = _mm256_adds_epu8(_mm256_xor_si256(key, select[j]), lift);
            entry = _mm256_or_si256(entry, _mm256_shuffle_epi8(lut[j], index));
          }
        } else {
          const __m256i group = _mm256_and_si256(_mm256_srli_epi16(key, 3), low4);
          const __m256i index =
              _mm256_or_si256(_mm256_shuffle_epi8(group_base, group), _mm256_and_si256(key, low3));
          __m256i level[4];
          for (int h = 0; h < 4; ++h) level[h] = _mm256_shuffle_epi8(lut[h], index);
          // Blends look at the top bit of each byte: index bit 5, then bit 4.
          __m256i bit = _mm256_slli_epi16(index, 2);
          for (int width = 2; width >= 1; width /= 2) {
            for (int h = 0; h < width; ++h) level[h] = _mm256_blendv_epi8(level[h], level[h + width], bit);
            bit = _mm256_add_epi8(bit, bit);
          }
          entry = level[0];
        }
        const __m256i limit = _mm256_andnot_si256(one, entry);
        const __m256i below = _mm256_cmpeq_epi8(_mm256_min_epu8(q, limit), q);
        const __m256i same_parity =
            _mm256_andnot_si256(_mm256_xor_si256(_mm256_xor_si256(q, entry), negative), one);
        odd = _mm256_xor_si256(odd, _mm256_and_si256(below, same_parity));
      }
      r = _mm256_sub_epi8(q, _mm256_and_si256(tie, odd));
    }
    r = _mm256_blendv_epi8(r, f, reserved);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(frame + i), r);
  }
}

}  // namespace

void BlendRowAvx2(const uint8_t* desktop, const uint8_t* picture, uint8_t* frame, int n, int k) {
  const TieTable& t = TieTables()[k];
  if (t.irregular || t.unfoldable) return BlendRowScalar(desktop, picture, frame, n, k);
  const int bytes = 4 * n;
  if (t.has_flips) {
    if (t.groups_fit && 4 * t.bucket_count > kGroupCost)
      Blend<Ties::kFlipGroups>(desktop, picture, frame, bytes, k, t);
    else
      Blend<Ties::kFlipBuckets>(desktop, picture, frame, bytes, k, t);
  } else if (t.has_ties) {
    Blend<Ties::kHalfEven>(desktop, picture, frame, bytes, k, t);
  } else {
    Blend<Ties::kNone>(desktop, picture, frame, bytes, k, t);
  }
  const int done = bytes & ~31;
  if (done < bytes) BlendRowScalar(desktop + done, picture + done, frame + done, (bytes - done) / 4, k);
}

}  // namespace sorvane::emergence_detail

#endif
