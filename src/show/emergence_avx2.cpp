// Compiled with -mavx2. Everything here stays internal to this file so that no
// AVX2 code can stand in for a shared inline function.
#include "show/emergence_kernels.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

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

// How a strength's ties are resolved:
//  None      no tie can occur;
//  EvenMask  ties, all half-even, and no numerator lies 1..4 above a multiple of
//             100 (k a multiple of 5), so clearing bit 2 of N + 50 rounds them;
//  Even      ties, all half-even, any k: subtract bit 2 of N + 50;
//  Flips     some ties leave half-even, looked up by |d| >> coarse_shift;
//  Flips50   the same at k = 50, where q is the byte average and a tie an odd d;
//  Flips25, Flips75   at k = 25 and 75, where q = (3 b + p + 2) / 4 or
//             (b + 3 p + 2) / 4 comes from two byte averages and a tie is
//             d = 2 mod 4.
//  Sparse    ties half-even by clearing bit 2 as EvenMask, and the few d that
//             flip found by one lookup (see SparseTable);
//  Single    the same for a strength with a single such d, held in registers;
//  Sparse25, Sparse75   as Flips25 and Flips75, ties half-even by clearing
//             bit 0 of q, then the flipping d as Sparse.
enum class Ties { None, EvenMask, Even, Flips, Flips50, Flips25, Flips75, Sparse, Single, Sparse25, Sparse75 };

// Only a few d ever leave half-even, and each of those at its smallest b (where q,
// rising with b, is below the limit), always to the same neighbour f = b + add:
// round half up or half down from there on, which for the q of the other parity
// is half-even too. So each such d takes one entry: a lane takes b + add where
// p - b is the entry's d modulo 256 and b at most its `most`, and the half-even
// quotient everywhere else. The key picks the entry, either bits of p - b (when
// every such d is positive, whose d - 256 has a larger b than any of d's), or
// (p - b + 256) >> 5, which tells d from d - 256. Built from the exact quotient
// and checked against it for every input pair.
struct SparseTable {
  bool fits = false;
  bool by_half = false;  // key (p - b + 256) >> 5, else (p - b) >> shift
  int shift = 0;
  int count = 0;
  alignas(16) uint8_t tie[16] = {};   // the entry's d modulo 256, or one no lane of the key has
  alignas(16) uint8_t most[16] = {};  // largest b that takes b + add
  alignas(16) uint8_t add[16] = {};
  // With every `most` below 128 (as where all the d are positive), 127 - most:
  // b + room saturated has its top bit set exactly when b is past most.
  bool roomy = false;
  alignas(16) uint8_t room[16] = {};
};

int ExactQuotient(int b, int p, int k, const TieTable& t) {
  const int n = (100 - k) * b + k * p + 50, q = n / 100;
  if (q * 100 != n) return q;
  const int e = t.flip_max[128 + ((p - b) >> 1)];
  return q <= e && ((q ^ e) & 1) == 0 ? (q - 1) | 1 : q & ~1;
}

int HalfEven(int b, int p, int k) {
  const int n = (100 - k) * b + k * p + 50, q = n / 100;
  return q * 100 == n ? q & ~1 : q;
}

int SparseKey(const SparseTable& s, int b, int p) {
  return s.by_half ? ((p - b + 256) >> 5) & 15 : (((p - b) & 0xFF) >> s.shift) & 15;
}

bool TryBuild(SparseTable& s, int k, const TieTable& t) {
  bool taken[16] = {};
  s.count = 0;
  for (int j = 0; j < 16; ++j) {
    // A d of no lane with key j: the next 32 d past the key's own (half key), or
    // the next key's bits.
    s.tie[j] = static_cast<uint8_t>(s.by_half ? 32 * j - 256 + 32 : ((j + 1) & 15) << s.shift);
    s.most[j] = 0;
    s.add[j] = 0;
  }
  for (int d = -255; d <= 255; ++d) {
    const int lo = d < 0 ? -d : 0, hi = d < 0 ? 255 : 255 - d;
    bool flips = false;
    for (int b = lo; b <= hi && !flips; ++b) flips = ExactQuotient(b, b + d, k, t) != HalfEven(b, b + d, k);
    if (!flips) continue;
    const int add = ExactQuotient(lo, lo + d, k, t) - lo;
    int most = lo - 1;
    while (most < hi && ExactQuotient(most + 1, most + 1 + d, k, t) == most + 1 + add) ++most;
    if (most < lo) return false;
    const int j = SparseKey(s, lo, lo + d);
    if (taken[j]) return false;
    taken[j] = true;
    s.tie[j] = static_cast<uint8_t>(d);
    s.most[j] = static_cast<uint8_t>(most);
    s.add[j] = static_cast<uint8_t>(add);
    ++s.count;
  }
  // One entry needs no key.
  for (int j = 0; j < 16 && s.count == 1; ++j) {
    const int at = static_cast<int>(std::find(taken, taken + 16, true) - taken);
    s.tie[j] = s.tie[at];
    s.most[j] = s.most[at];
    s.add[j] = s.add[at];
  }
  s.roomy = std::all_of(s.most, s.most + 16, [](uint8_t m) { return m < 128; });
  for (int j = 0; j < 16; ++j) s.room[j] = static_cast<uint8_t>(s.roomy ? 127 - s.most[j] : 0);
  // What the kernel does, for every pair.
  for (int b = 0; b < 256; ++b)
    for (int p = 0; p < 256; ++p) {
      const int j = SparseKey(s, b, p);
      const bool hit = ((p - b) & 0xFF) == s.tie[j] && b <= s.most[j];
      const int r = hit ? (b + s.add[j]) & 0xFF : HalfEven(b, p, k);
      if (r != ExactQuotient(b, p, k, t)) return false;
    }
  return true;
}

SparseTable BuildSparse(int k) {
  const TieTable& t = TieTables()[k];
  SparseTable s;
  if (!t.has_flips || t.irregular) return s;
  s.by_half = true;
  s.shift = 4;
  if (TryBuild(s, k, t)) {
    s.fits = true;
    return s;
  }
  s.by_half = false;
  for (s.shift = 0; s.shift <= 4; ++s.shift)
    if (TryBuild(s, k, t)) {
      s.fits = true;
      return s;
    }
  return SparseTable{};
}

// Only the strengths that take it: the others keep clear of the initialisation.
__attribute__((noinline)) const SparseTable& SparseFor(int k) {
  static const struct Set {
    SparseTable tables[101];
    Set() {
      for (int k : {25, 30, 75}) tables[k] = BuildSparse(k);
    }
  } set;
  return set.tables[k];
}

// kGroups: the fold compacted to its non-empty eighths (k = 50 only, whose key is
// the fold's own); lut[0] holds the eighths' places, lut[1..4] the entries.
constexpr int kGroups = -8;

template <int kBuckets>
inline __m256i Lookup(__m256i key, const __m256i* lut, const __m256i* select, __m256i lift) {
  if (kBuckets == 0) return _mm256_shuffle_epi8(lut[0], key);
  if (kBuckets == kGroups) {
    const __m256i group = _mm256_and_si256(_mm256_srli_epi16(key, 3), _mm256_set1_epi8(15));
    const __m256i index = _mm256_or_si256(_mm256_shuffle_epi8(lut[0], group), _mm256_and_si256(key, _mm256_set1_epi8(7)));
    __m256i level[4];
    for (int h = 0; h < 4; ++h) level[h] = _mm256_shuffle_epi8(lut[1 + h], index);
    // Blends look at the top bit of each byte: index bit 5, then bit 4.
    __m256i bit = _mm256_slli_epi16(index, 2);
    for (int width = 2; width >= 1; width /= 2) {
      for (int h = 0; h < width; ++h) level[h] = _mm256_blendv_epi8(level[h], level[h + width], bit);
      bit = _mm256_add_epi8(bit, bit);
    }
    return level[0];
  }
  if (kBuckets < 0) {
    // All -kBuckets sixteenths, chosen by the key's bits 4 and up; blends look
    // at the top bit of each byte.
    __m256i level[4];
    for (int h = 0; h < -kBuckets; ++h) level[h] = _mm256_shuffle_epi8(lut[h], key);
    // The highest of those bits first: bit 5 for four, bit 4 for two.
    __m256i bit = _mm256_slli_epi16(key, kBuckets == -4 ? 2 : 3);
    for (int width = -kBuckets / 2; width >= 1; width /= 2) {
      for (int h = 0; h < width; ++h) level[h] = _mm256_blendv_epi8(level[h], level[h + width], bit);
      bit = _mm256_add_epi8(bit, bit);
    }
    return level[0];
  }
  __m256i entry = _mm256_setzero_si256();
  for (int j = 0; j < kBuckets; ++j) {
    const __m256i index = _mm256_adds_epu8(_mm256_xor_si256(key, select[j]), lift);
    entry = _mm256_or_si256(entry, _mm256_shuffle_epi8(lut[j], index));
  }
  return entry;
}

// At a tie N + 50 = 100 q, so bit 2 of it is the parity of q; subtracting it
// leaves every other numerator's quotient alone.
template <Ties kTies, bool kFifths>
inline __m256i Quotient(__m256i n, __m256i half, __m256i div, __m256i not4, __m256i one16) {
  __m256i x = _mm256_add_epi16(n, half);
  if (kFifths) return _mm256_mulhi_epu16(x, div);
  if (kTies == Ties::EvenMask || kTies == Ties::Sparse || kTies == Ties::Single) x = _mm256_and_si256(x, not4);
  if (kTies == Ties::Even) x = _mm256_sub_epi16(x, _mm256_and_si256(_mm256_srli_epi16(x, 2), one16));
  return _mm256_srli_epi16(_mm256_mulhi_epu16(x, div), kDiv100Shift);
}

// kBuckets picks the flip lookup, fixed at compile time so that the tables stay
// in registers: n > 0 sums the n non-empty sixteenths, 0 is one table indexed
// by the key itself, -2 and -4 blend that many whole sixteenths, kGroups goes
// through the compacted eighths. kFifths: N / 5 instead of N, for k a multiple
// of 5 whose ties, if any, need no bit 2 nor the fraction.
template <Ties kTies, int kBuckets = 0, bool kFifths = false>
void Blend(const uint8_t* desktop, const uint8_t* picture, uint8_t* frame, int bytes, int k, const TieTable& t,
           bool ahead, const SparseTable& sparse = SparseTable{}) {
  // Fifths leave no fraction bits and no bit 2 to clear.
  static_assert(!kFifths || kTies == Ties::None || (kTies == Ties::Flips && kBuckets == 0));
  const int scale = kFifths ? 5 : 1;
  const __m256i weights = _mm256_set1_epi16(static_cast<short>(((k / scale) << 8) | ((100 - k) / scale)));
  const __m256i half = _mm256_set1_epi16(static_cast<short>(50 / scale));
  const __m256i fraction = _mm256_set1_epi16((1 << kDiv100Shift) - 1);
  const __m256i div = _mm256_set1_epi16(static_cast<short>(kFifths ? kDiv20Multiplier : kDiv100Multiplier));
  const __m256i not4 = _mm256_set1_epi16(static_cast<short>(~4));
  const __m256i one16 = _mm256_set1_epi16(1);
  const __m256i one = _mm256_set1_epi8(1);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i lift = _mm256_set1_epi8(0x70);
  const __m256i reserved = _mm256_set1_epi32(static_cast<int>(0xFF000000u));

  constexpr bool kSparseBytes = kTies == Ties::Sparse25 || kTies == Ties::Sparse75;
  constexpr bool kSparse = kSparseBytes || kTies == Ties::Sparse || kTies == Ties::Single;
  constexpr bool kBytes = kTies == Ties::Flips50 || kTies == Ties::Flips25 || kTies == Ties::Flips75 || kSparseBytes;
  constexpr bool kFlip = kTies == Ties::Flips || (kBytes && !kSparseBytes);
  const __m256i three = _mm256_set1_epi8(3), two = _mm256_set1_epi8(2);
  const __m128i shift = _mm_cvtsi32_si128(kSparse ? sparse.shift : t.coarse_shift);
  const __m256i key_mask = _mm256_set1_epi8(static_cast<char>(kSparse ? 15 : 0xFF >> t.coarse_shift));
  constexpr int buckets = !kFlip ? 0 : kBuckets == kGroups ? 5 : kBuckets == 0 ? 1 : kBuckets < 0 ? -kBuckets : kBuckets;
  __m256i lut[buckets > 0 ? buckets : 1], select[buckets > 0 ? buckets : 1];
  for (int j = 0; j < buckets; ++j) {
    lut[j] = zero;
    select[j] = zero;
  }
  const __m256i tie_lut = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(t.coarse_tie)));
  if (kBuckets == kGroups) {
    lut[0] = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(t.group_base)));
    for (int h = 0; h < 4; ++h)
      lut[1 + h] =
          _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(t.group_lut + 16 * h)));
  }
  for (int j = 0; j < (kFlip && kBuckets != kGroups ? t.coarse_count : 0); ++j) {
    const int at = kBuckets < 0 ? t.coarse_high[j] : j;
    lut[at] = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(t.coarse_lut[j])));
    select[at] = _mm256_set1_epi8(static_cast<char>(t.coarse_high[j] << 4));
  }
  const auto table = [](const uint8_t* row) {
    return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(row)));
  };
  const __m256i sparse_tie = table(sparse.tie), sparse_most = table(kBuckets == 2 ? sparse.room : sparse.most),
                sparse_add = table(sparse.add);
  // For the sparse paths: key by (p - b + 256) >> 5 (1) or bits of p - b (0, 2),
  // the bound through room (2).
  const bool by_half = kBuckets == 1;

  for (int i = 0; i + 32 <= bytes; i += 32) {
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(desktop + i));
    const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(picture + i));
    const __m256i f = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(frame + i));
    if (ahead) Prefetch(desktop, picture, frame, i);
    __m256i r;
    if (kSparseBytes) {
      // (b + p) / 2 rounded down, then averaged up with the heavier input; a tie
      // (d = 2 modulo 4) clears bit 0 of that for half-even.
      const __m256i mid = _mm256_sub_epi8(_mm256_avg_epu8(b, p), _mm256_and_si256(_mm256_xor_si256(b, p), one));
      const __m256i q = _mm256_avg_epu8(kTies == Ties::Sparse25 ? b : p, mid);
      const __m256i d = _mm256_sub_epi8(p, b);
      const __m256i tie = _mm256_and_si256(_mm256_andnot_si256(d, _mm256_srli_epi16(d, 1)), one);
      r = _mm256_andnot_si256(tie, q);
    } else if (kBytes) {
      __m256i q, tie;
      if (kTies == Ties::Flips50) {
        q = _mm256_avg_epu8(b, p);
        tie = _mm256_and_si256(_mm256_xor_si256(b, p), one);
      } else {
        // (b + p) / 2 rounded down, then averaged up with the heavier input.
        const __m256i mid = _mm256_sub_epi8(_mm256_avg_epu8(b, p), _mm256_and_si256(_mm256_xor_si256(b, p), one));
        q = _mm256_avg_epu8(kTies == Ties::Flips25 ? b : p, mid);
        tie = _mm256_cmpeq_epi8(_mm256_and_si256(_mm256_sub_epi8(b, p), three), two);
      }
      const __m256i up = _mm256_subs_epu8(p, b), down = _mm256_subs_epu8(b, p);
      const __m256i key = _mm256_and_si256(_mm256_srl_epi16(_mm256_or_si256(up, down), shift), key_mask);
      const __m256i positive = _mm256_min_epu8(up, one);
      const __m256i entry = _mm256_xor_si256(Lookup<kBuckets>(key, lut, select, lift), positive);
      // The entry is L + 1, as for Flips below.
      __m256i odd = _mm256_max_epu8(q, entry);
      if (kTies != Ties::Flips50) odd = _mm256_and_si256(odd, one);
      r = _mm256_sub_epi8(q, _mm256_and_si256(tie, odd));
    } else {
      // Unpack and pack both work within 128-bit lanes, so the order comes back.
      const __m256i n_lo = _mm256_maddubs_epi16(_mm256_unpacklo_epi8(b, p), weights);
      const __m256i n_hi = _mm256_maddubs_epi16(_mm256_unpackhi_epi8(b, p), weights);
      if (kTies != Ties::Flips) {
        r = _mm256_packus_epi16(Quotient<kTies, kFifths>(n_lo, half, div, not4, one16),
                                Quotient<kTies, kFifths>(n_hi, half, div, not4, one16));
      } else {
        // k is a multiple of 5 here, so N + 50 is a multiple of 100 or at least
        // 5 above one, and the six fraction bits of the product tell the two apart.
        const __m256i z_lo = _mm256_mulhi_epu16(_mm256_add_epi16(n_lo, half), div);
        const __m256i z_hi = _mm256_mulhi_epu16(_mm256_add_epi16(n_hi, half), div);
        const __m256i q = kFifths ? _mm256_packus_epi16(z_lo, z_hi)
                                  : _mm256_packus_epi16(_mm256_srli_epi16(z_lo, kDiv100Shift),
                                                        _mm256_srli_epi16(z_hi, kDiv100Shift));
        const __m256i up = _mm256_subs_epu8(p, b), down = _mm256_subs_epu8(b, p);
        const __m256i magnitude = _mm256_or_si256(up, down);
        const __m256i key = _mm256_and_si256(_mm256_srl_epi16(magnitude, shift), key_mask);
        // One key per sixteenth of |d| holds at most one tie |d|: comparing is cheaper
        // than testing the fraction.
        const __m256i tie =
            kBuckets == 0 ? _mm256_cmpeq_epi8(_mm256_shuffle_epi8(tie_lut, key), magnitude)
                          : _mm256_packs_epi16(_mm256_cmpeq_epi16(_mm256_and_si256(z_lo, fraction), zero),
                                               _mm256_cmpeq_epi16(_mm256_and_si256(z_hi, fraction), zero));
        const __m256i positive = _mm256_min_epu8(up, one);
        const __m256i entry = _mm256_xor_si256(Lookup<kBuckets>(key, lut, select, lift), positive);
        // The fold entry ^ 1 for positive d, the entry itself for negative d, is
        // L + 1 for L the largest q that flips (1 for none); at a tie the q that
        // flip are those up to L of its parity, and take the complement of it.
        // Both that and half-even subtract the parity of max(q, L + 1).
        const __m256i odd = _mm256_and_si256(_mm256_max_epu8(q, entry), one);
        r = _mm256_sub_epi8(q, _mm256_and_si256(tie, odd));
      }
    }
    if (kSparse) {
      const __m256i d = _mm256_sub_epi8(p, b);
      __m256i tie_d = sparse_tie, most = sparse_most, add = sparse_add;
      if (kTies != Ties::Single) {
        // (p + ~b + 1) / 2 = (d + 256) / 2, exact in a byte.
        const __m256i source = by_half ? _mm256_avg_epu8(p, _mm256_xor_si256(b, _mm256_set1_epi8(-1))) : d;
        const __m256i key = _mm256_and_si256(_mm256_srl_epi16(source, shift), key_mask);
        tie_d = _mm256_shuffle_epi8(sparse_tie, key);
        most = _mm256_shuffle_epi8(sparse_most, key);
        add = _mm256_shuffle_epi8(sparse_add, key);
      }
      if (kBuckets == 2) {
        const __m256i hit = _mm256_andnot_si256(_mm256_adds_epu8(b, most), _mm256_cmpeq_epi8(d, tie_d));
        r = _mm256_blendv_epi8(r, _mm256_add_epi8(b, add), hit);
      } else {
        const __m256i miss = _mm256_or_si256(_mm256_xor_si256(d, tie_d), _mm256_subs_epu8(b, most));
        r = _mm256_blendv_epi8(r, _mm256_add_epi8(b, add), _mm256_cmpeq_epi8(miss, zero));
      }
    }
    r = _mm256_blendv_epi8(r, f, reserved);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(frame + i), r);
  }
}

// k = 0 and k = 100 take one input as it is.
void Copy(const uint8_t* source, uint8_t* frame, int bytes, bool ahead) {
  const __m256i reserved = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  for (int i = 0; i + 32 <= bytes; i += 32) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i));
    const __m256i f = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(frame + i));
    if (ahead) {
      PrefetchAhead(source, i);
      PrefetchAhead(frame, i);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(frame + i), _mm256_blendv_epi8(s, f, reserved));
  }
}

template <Ties kTies>
void BlendFlipsOf(const uint8_t* desktop, const uint8_t* picture, uint8_t* frame, int bytes, int k,
                  const TieTable& t, bool ahead) {
  // A lookup over all sixteenths up to the last costs 2 operations a sixteenth,
  // one over the non-empty ones 4 each.
  // Whole-sixteenth lookups need every key inside them.
  const int rows = t.coarse_count ? t.coarse_high[t.coarse_count - 1] + 1 : 0;
  const int keys = (0xFF >> t.coarse_shift) + 1;
  if (t.coarse_count > 1 && rows == 2 && keys <= 32)
    return Blend<kTies, -2>(desktop, picture, frame, bytes, k, t, ahead);
  if (t.coarse_count > 2 && rows <= 4 && keys <= 64)
    return Blend<kTies, -4>(desktop, picture, frame, bytes, k, t, ahead);
  switch (t.coarse_count == 1 && t.coarse_high[0] == 0 && keys <= 16 ? 0 : t.coarse_count) {
    case 0: return Blend<kTies, 0, kTies == Ties::Flips>(desktop, picture, frame, bytes, k, t, ahead);
    case 1: return Blend<kTies, 1>(desktop, picture, frame, bytes, k, t, ahead);
    case 2: return Blend<kTies, 2>(desktop, picture, frame, bytes, k, t, ahead);
    case 3: return Blend<kTies, 3>(desktop, picture, frame, bytes, k, t, ahead);
    case 4: return Blend<kTies, 4>(desktop, picture, frame, bytes, k, t, ahead);
    case 5: return Blend<kTies, 5>(desktop, picture, frame, bytes, k, t, ahead);
    case 6: return Blend<kTies, 6>(desktop, picture, frame, bytes, k, t, ahead);
    case 7: return Blend<kTies, 7>(desktop, picture, frame, bytes, k, t, ahead);
    default: return Blend<kTies, 8>(desktop, picture, frame, bytes, k, t, ahead);
  }
}

void BlendFlips(const uint8_t* desktop, const uint8_t* picture, uint8_t* frame, int bytes, int k,
                const TieTable& t, bool ahead) {
  if (k == 25 || k == 30 || k == 75) {
    const SparseTable& s = SparseFor(k);
    if (s.fits) {
      const auto run = [&](auto ties) {
        constexpr Ties kTies = decltype(ties)::value;
        if (s.by_half) Blend<kTies, 1>(desktop, picture, frame, bytes, k, t, ahead, s);
        else if (s.roomy) Blend<kTies, 2>(desktop, picture, frame, bytes, k, t, ahead, s);
        else Blend<kTies, 0>(desktop, picture, frame, bytes, k, t, ahead, s);
      };
      using T = Ties;
      if (k == 25) return run(std::integral_constant<T, T::Sparse25>());
      if (k == 75) return run(std::integral_constant<T, T::Sparse75>());
      if (s.count == 1 && s.roomy) return Blend<T::Single, 2>(desktop, picture, frame, bytes, k, t, ahead, s);
      if (s.count == 1) return Blend<T::Single>(desktop, picture, frame, bytes, k, t, ahead, s);
      return run(std::integral_constant<T, T::Sparse>());
    }
  }
  if (k == 50 && t.coarse_shift == 1 && t.groups_fit)
    Blend<Ties::Flips50, kGroups>(desktop, picture, frame, bytes, k, t, ahead);
  else if (k == 50 && t.coarse_shift == 1) BlendFlipsOf<Ties::Flips50>(desktop, picture, frame, bytes, k, t, ahead);
  else if (k == 25) BlendFlipsOf<Ties::Flips25>(desktop, picture, frame, bytes, k, t, ahead);
  else if (k == 75) BlendFlipsOf<Ties::Flips75>(desktop, picture, frame, bytes, k, t, ahead);
  else BlendFlipsOf<Ties::Flips>(desktop, picture, frame, bytes, k, t, ahead);
}

}  // namespace

void BlendRowAvx2(const uint8_t* desktop, const uint8_t* picture, uint8_t* frame, int n, int k) {
  const TieTable& t = TieTables()[k];
  if (t.irregular || t.unfoldable) return BlendRowScalar(desktop, picture, frame, n, k);
  const int bytes = 4 * n;
  const bool ahead = n >= kPrefetchRow;
  if (k == 0 || k == 100) Copy(k == 0 ? desktop : picture, frame, bytes, ahead);
  else if (t.has_flips && k % 5 == 0) BlendFlips(desktop, picture, frame, bytes, k, t, ahead);
  else if (t.has_flips) return BlendRowSsse3(desktop, picture, frame, n, k);
  else if (t.has_ties && k % 5 == 0) Blend<Ties::EvenMask>(desktop, picture, frame, bytes, k, t, ahead);
  else if (t.has_ties) Blend<Ties::Even>(desktop, picture, frame, bytes, k, t, ahead);
  else if (k % 5 == 0) Blend<Ties::None, 0, true>(desktop, picture, frame, bytes, k, t, ahead);
  else Blend<Ties::None>(desktop, picture, frame, bytes, k, t, ahead);
  const int done = bytes & ~31;
  if (done < bytes) BlendRowScalar(desktop + done, picture + done, frame + done, (bytes - done) / 4, k);
}

}  // namespace sorvane::emergence_detail

#endif
