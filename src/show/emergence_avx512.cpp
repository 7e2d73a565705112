// Compiled with AVX-512 F, BW and VBMI. Everything here stays internal to this
// file so that no AVX-512 code can stand in for a shared inline function.
#include "show/emergence_kernels.h"

#include <cstdint>
#include <type_traits>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace sorvane::emergence_detail {
namespace {

// No software prefetch here: hints three planes ahead, which the AVX2 kernel
// gains from, cost this one 4-6 % on frames beyond the caches (side by side).

// How a strength's quotient and ties are found, sixty-four channels a step:
//  Plain     no tie can occur;
//  EvenMask  ties, all half-even, k a multiple of 5: clear bit 2 of N + 50;
//  Even      ties, all half-even, any k: subtract bit 2 of N + 50;
//  Signed    some ties leave half-even, at most one tie d in each four
//            (d >> 2 the same): tie and flip each one lookup keyed by d >> 2;
//  Flips25, Flips75   the same with q = (3 b + p + 2) / 4 or (b + 3 p + 2) / 4
//            from two byte averages;
//  Flips50   k = 50: q is the byte average, a tie an odd d, flips keyed by
//            |d| >> 1 (d >> 1 would take 256 entries);
//  Keyed     as Signed, but indexed by d modulo 128 (no two tie d share it) and
//            told from the other d of the index by q - b, (k d + 50) / 100:
//            the lookups wait on the inputs only, not on the quotient.
// Flips25 and Flips75 key by mid - q and p - q likewise, and as their ties are
// exactly the d = 2 modulo 4, that is b ^ p = 2 modulo 4, need no tie table.
// With N + 50 = 100 q at a tie, bit 2 of it is the parity of q.
//
// At a tie the result is q minus one bit. Half-even takes q's own parity; the
// q that flip are those up to some largest L of L's parity, which take the
// complement of L's. Both are the parity of max(q, L + 1), so the tables give
// L + 1 ("above"): 1 where nothing flips, as q >= 1 at every tie.
enum class Path { Plain, EvenMask, Even, Signed, Flips25, Flips75, Flips50, Keyed };

// The flips of one strength keyed by a function of d at its ties, kept to the
// low bits a byte permute reads.
struct KeyedTable {
  bool fits = false;
  alignas(64) uint8_t tie[128] = {};    // what tells the index's tie from its other d
  alignas(64) uint8_t above[128] = {};  // its L + 1 (see above)
};

// floor(a / 100) for negative a too.
int FloorDiv100(int a) { return a >= 0 ? a / 100 : -((99 - a) / 100); }

bool IsTieD(int d, int k) { return ((d * k) % 100 + 100) % 100 == 50; }

// keys: the number of entries (64 or 128); key_of(d): a lane's key, a function
// of its d at the ties, where the kernel finds the ties by other means.
template <typename KeyOf>
KeyedTable BuildKeyed(int k, int keys, KeyOf key_of) {
  const TieTable& t = TieTables()[k];
  KeyedTable table;
  bool taken[128] = {};
  table.fits = true;
  for (int j = 0; j < 128; ++j) {
    table.above[j] = 1;
    table.tie[j] = 0;
  }
  for (int d = -255; d <= 255 && table.fits; ++d) {
    if (!IsTieD(d, k)) continue;
    const int j = key_of(d) & (keys - 1);
    const int largest = t.flip_max[128 + (d >> 1)];
    if (taken[j] || largest >= 255) table.fits = false;
    taken[j] = true;
    table.tie[j] = static_cast<uint8_t>(d);
    table.above[j] = static_cast<uint8_t>(largest + 1);
  }
  for (int j = keys; j < 128; ++j) {
    table.tie[j] = table.tie[j - keys];
    table.above[j] = table.above[j - keys];
  }
  return table;
}

// The flips by d modulo 128, the index p - b gives vpermi2b; tie holds the tie's
// q - b, which is (k d + 50) / 100 at every d, or a value no d of the index has.
KeyedTable BuildByDifference(int k) {
  const TieTable& t = TieTables()[k];
  const auto q_minus_b = [k](int d) { return FloorDiv100(k * d + 50) & 0xFF; };
  KeyedTable table;
  table.fits = true;
  bool taken[128] = {};
  for (int j = 0; j < 128; ++j) table.above[j] = 1;
  for (int d = -255; d <= 255; ++d) {
    if (!IsTieD(d, k)) continue;
    const int largest = t.flip_max[128 + (d >> 1)];
    if (taken[d & 127] || largest >= 255) table.fits = false;
    taken[d & 127] = true;
    table.tie[d & 127] = static_cast<uint8_t>(q_minus_b(d));
    table.above[d & 127] = static_cast<uint8_t>(largest + 1);
  }
  for (int j = 0; j < 128; ++j) {
    if (taken[j]) continue;
    bool used[256] = {};
    for (int d = j - 256; d <= 255; d += 128)
      if (d >= -255) used[q_minus_b(d)] = true;
    int free_value = 0;
    while (used[free_value]) ++free_value;  // at most four d share an index
    table.tie[j] = static_cast<uint8_t>(free_value);
  }
  for (int d = -255; d <= 255; ++d)
    if ((table.tie[d & 127] == q_minus_b(d)) != IsTieD(d, k)) table.fits = false;
  return table;
}

struct KeyedTables {
  KeyedTable difference[101];  // index p - b, tell-tale q - b
  KeyedTable avg25, avg75;   // keys mid - q and p - q
  KeyedTables() {
    for (int k = 0; k <= 100; ++k)
      if (TieTables()[k].has_flips) difference[k] = BuildByDifference(k);
    // mid = b + floor(d / 2) and q = b + (k d + 50) / 100 at a tie.
    const auto half = [](int d) { return d >= 0 ? d / 2 : -((1 - d) / 2); };
    avg25 = BuildKeyed(25, 128, [half](int d) { return half(d) - FloorDiv100(25 * d + 50); });
    avg75 = BuildKeyed(75, 128, [](int d) { return d - FloorDiv100(75 * d + 50); });
  }
};

// Strengths without flips keep clear of the tables' initialisation guard.
const KeyedTable kNoKeyed;

// Out of line, as is Copy512, so that the dispatcher, run once a row, keeps a
// small frame.
__attribute__((noinline)) const KeyedTable& KeyedFor(int k) {
  static const KeyedTables tables;
  return k == 25 ? tables.avg25 : k == 75 ? tables.avg75 : tables.difference[k];
}

template <Path kPath, bool kFifths>
inline __m512i Quotient(__m512i x) {
  if (kFifths) return _mm512_mulhi_epu16(x, _mm512_set1_epi16(kDiv20Multiplier));
  if (kPath == Path::EvenMask) x = _mm512_and_si512(x, _mm512_set1_epi16(static_cast<short>(~4)));
  if (kPath == Path::Even) x = _mm512_sub_epi16(x, _mm512_and_si512(_mm512_srli_epi16(x, 2), _mm512_set1_epi16(1)));
  return _mm512_srli_epi16(_mm512_mulhi_epu16(x, _mm512_set1_epi16(static_cast<short>(kDiv100Multiplier))),
                           kDiv100Shift);
}

// Where the planes sit in the caches a masked store saves reading the frame;
// beyond them, masked stores that miss are slow. large: a row of a large stage.
inline void Store(uint8_t* frame, __m512i r, bool large) {
  const __mmask64 reserved = 0x8888888888888888ull;
  if (large) _mm512_storeu_si512(frame, _mm512_mask_blend_epi8(reserved, r, _mm512_loadu_si512(frame)));
  else _mm512_mask_storeu_epi8(frame, ~reserved, r);
}

// kFifths: N / 5 instead of N, for k a multiple of 5 whose ties need no bit 2.
template <Path kPath, bool kFifths>
void Blend512(const uint8_t* desktop, const uint8_t* picture, uint8_t* frame, int bytes, int k, const TieTable& t,
              const KeyedTable& keyed, bool large) {
  constexpr bool kAverages = kPath == Path::Flips50 || kPath == Path::Flips25 || kPath == Path::Flips75;
  constexpr bool kSigned = kPath == Path::Signed;
  const int scale = kFifths ? 5 : 1;
  const __m512i weights = _mm512_set1_epi16(static_cast<short>(((k / scale) << 8) | ((100 - k) / scale)));
  const __m512i half = _mm512_set1_epi16(static_cast<short>(50 / scale));
  const __m512i one = _mm512_set1_epi8(1);
  // Both keys have 128 values, two tables for vpermi2b, which reads only index
  // bits 0-6: the bit a 16-bit shift brings in from the next byte never counts.
  const uint8_t* above_table = kSigned ? t.signed_above : t.fold;
  const __m512i above_lo = _mm512_loadu_si512(above_table), above_hi = _mm512_loadu_si512(above_table + 64);
  const __m512i tie_lo = _mm512_loadu_si512(t.signed_tie), tie_hi = _mm512_loadu_si512(t.signed_tie + 64);
  const __m512i keyed_tie = _mm512_loadu_si512(keyed.tie), keyed_tie_hi = _mm512_loadu_si512(keyed.tie + 64);
  const __m512i keyed_lo = _mm512_loadu_si512(keyed.above), keyed_hi = _mm512_loadu_si512(keyed.above + 64);
  for (int i = 0; i + 64 <= bytes; i += 64) {
    const __m512i b = _mm512_loadu_si512(desktop + i);
    const __m512i p = _mm512_loadu_si512(picture + i);
    __m512i q;
    if (kPath == Path::Flips50) {
      q = _mm512_avg_epu8(b, p);
    } else if (kAverages) {
      // (b + p) / 2 rounded down, then averaged up with the heavier input.
      const __m512i x = _mm512_xor_si512(b, p);
      const __m512i mid = _mm512_sub_epi8(_mm512_avg_epu8(b, p), _mm512_and_si512(x, one));
      q = _mm512_avg_epu8(kPath == Path::Flips25 ? b : p, mid);
      const __m512i key = kPath == Path::Flips25 ? _mm512_sub_epi8(mid, q) : _mm512_sub_epi8(p, q);
      // Bit 0 of tie is bit 1 of x and not bit 0: d = 2 modulo 4.
      const __m512i tie = _mm512_ternarylogic_epi32(_mm512_srli_epi16(x, 1), x, one, 0x20);
      const __m512i above = _mm512_permutex2var_epi8(keyed_lo, key, keyed_hi);
      q = _mm512_sub_epi8(q, _mm512_and_si512(_mm512_max_epu8(q, above), tie));
    } else {
      const __m512i x_lo = _mm512_add_epi16(_mm512_maddubs_epi16(_mm512_unpacklo_epi8(b, p), weights), half);
      const __m512i x_hi = _mm512_add_epi16(_mm512_maddubs_epi16(_mm512_unpackhi_epi8(b, p), weights), half);
      // Unpack and pack both work within 128-bit lanes, so the order comes back.
      q = _mm512_packus_epi16(Quotient<kPath, kFifths>(x_lo), Quotient<kPath, kFifths>(x_hi));
    }
    if (kSigned) {
      // (p + ~b + 1) / 2 = 128 + (d >> 1), exact in a byte; halved once more it
      // is 64 + (d >> 2). The tie d of a key is told from the other three by d
      // modulo 256.
      const __m512i key = _mm512_srli_epi16(_mm512_avg_epu8(p, _mm512_ternarylogic_epi32(b, b, b, 0x55)), 1);
      const __mmask64 tie =
          _mm512_cmpeq_epi8_mask(_mm512_permutex2var_epi8(tie_lo, key, tie_hi), _mm512_sub_epi8(p, b));
      const __m512i above = _mm512_permutex2var_epi8(above_lo, key, above_hi);
      q = _mm512_mask_sub_epi8(q, tie, q, _mm512_and_si512(_mm512_max_epu8(q, above), one));
    } else if (kPath == Path::Keyed) {
      const __m512i d = _mm512_sub_epi8(p, b);
      const __m512i tie_at = _mm512_permutex2var_epi8(keyed_tie, d, keyed_tie_hi);
      const __m512i above = _mm512_permutex2var_epi8(keyed_lo, d, keyed_hi);
      const __mmask64 tie = _mm512_cmpeq_epi8_mask(tie_at, _mm512_sub_epi8(q, b));
      q = _mm512_mask_sub_epi8(q, tie, q, _mm512_and_si512(_mm512_max_epu8(q, above), one));
    } else if (kPath == Path::Flips50) {
      const __m512i up = _mm512_subs_epu8(p, b);
      const __m512i key = _mm512_srli_epi16(_mm512_or_si512(up, _mm512_subs_epu8(b, p)), 1);
      const __mmask64 tie = _mm512_test_epi8_mask(_mm512_xor_si512(b, p), one);
      // The fold entry ^ 1 for positive d, the entry itself for negative d, is
      // L + 1 (see above).
      const __m512i above =
          _mm512_xor_si512(_mm512_permutex2var_epi8(above_lo, key, above_hi), _mm512_min_epu8(up, one));
      q = _mm512_mask_sub_epi8(q, tie, q, _mm512_and_si512(_mm512_max_epu8(q, above), one));
    }
    Store(frame + i, q, large);
  }
}

// k = 0 and k = 100 take one input as it is.
__attribute__((noinline)) void Copy512(const uint8_t* source, uint8_t* frame, int bytes, bool large) {
  for (int i = 0; i + 64 <= bytes; i += 64) {
    Store(frame + i, _mm512_loadu_si512(source + i), large);
  }
}

}  // namespace

void BlendRowAvx512(const uint8_t* desktop, const uint8_t* picture, uint8_t* frame, int n, int k) {
  const TieTable& t = TieTables()[k];
  const bool signed_flips = t.has_flips && t.signed_fits;
  const bool flips50 = k == 50 && t.coarse_shift == 1;  // ties at every odd d
  const KeyedTable& keyed = t.has_flips && !flips50 ? KeyedFor(k) : kNoKeyed;
  if (t.irregular || t.unfoldable || (t.has_flips && !signed_flips && !flips50))
    return BlendRowAvx2(desktop, picture, frame, n, k);
  const int bytes = 4 * n;
  const bool large = n >= kPrefetchRow;  // the rows of a stage beyond the caches
  const auto run = [&](auto path) {
    constexpr Path kPath = decltype(path)::value;
    if (k % 5 == 0) Blend512<kPath, true>(desktop, picture, frame, bytes, k, t, keyed, large);
    else Blend512<kPath, false>(desktop, picture, frame, bytes, k, t, keyed, large);
  };
  using P = Path;
  if (k == 0 || k == 100) Copy512(k == 0 ? desktop : picture, frame, bytes, large);
  else if (flips50) Blend512<P::Flips50, false>(desktop, picture, frame, bytes, k, t, keyed, large);
  else if (k == 25 && keyed.fits) Blend512<P::Flips25, false>(desktop, picture, frame, bytes, k, t, keyed, large);
  else if (k == 75 && keyed.fits) Blend512<P::Flips75, false>(desktop, picture, frame, bytes, k, t, keyed, large);
  else if (t.has_flips && keyed.fits) run(std::integral_constant<P, P::Keyed>());
  else if (signed_flips) run(std::integral_constant<P, P::Signed>());
  else if (t.has_ties && k % 5 == 0) Blend512<P::EvenMask, false>(desktop, picture, frame, bytes, k, t, keyed, large);
  else if (t.has_ties) Blend512<P::Even, false>(desktop, picture, frame, bytes, k, t, keyed, large);
  else run(std::integral_constant<P, P::Plain>());
  const int done = bytes & ~63;
  if (done < bytes) BlendRowAvx2(desktop + done, picture + done, frame + done, (bytes - done) / 4, k);
}

}  // namespace sorvane::emergence_detail

#endif
