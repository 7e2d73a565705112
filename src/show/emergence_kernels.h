#pragma once
// Shared between the blend kernels. The SIMD files are compiled with their own
// instruction sets, so this header holds only data and declarations: an inline
// function here could be emitted with AVX2 code and picked by the linker for
// every caller.
#include <cstdint>

namespace sorvane::emergence_detail {

// For a strength k in 0..100 the exact integer numerator N = (100-k)*base + k*pic
// rounds like the double formula except at some ties (N % 100 == 50). There the
// double result is pushed off the half by the rounding of (pic-base)/100.0 and of
// the product, unless adding base rounds that error away. Within one k a tie
// depends only on d = pic - base, and all tie d share one parity, so d >> 1
// indexes them without collision.
//
// With q = (N + 50) / 100 at a tie, half-even gives q & ~1 and the double formula
// gives the other neighbour, (q - 1) | 1, exactly when
//   q <= flip_max[128 + (d >> 1)] and q has the parity of that entry
// (0 means never). The error of -d is that of d with the other sign, so the SIMD
// kernels use a table half the size, indexed by |d| >> 1: flip exactly when
//   q <= (fold & ~1) and q has parity (fold & 1), inverted for negative d.
// Tables are built from the double formula itself and checked against it. A k
// whose exceptions do not fit the first shape is irregular and takes the formula
// at its ties; one that does not fit the folded shape is left to the scalar path.
struct TieTable {
  bool has_ties = false;
  bool has_flips = false;
  bool irregular = false;
  bool unfoldable = false;
  uint8_t flip_max[256] = {};
  alignas(16) uint8_t fold[128] = {};
  // fold split by the high nibble of its index, only the non-empty sixteenths.
  int bucket_count = 0;
  uint8_t bucket_high[8] = {};
  alignas(16) uint8_t bucket_lut[8][16] = {};
  // fold compacted to its non-empty eighths, when there are at most eight:
  // group_base[index >> 3] is the eighth's place in group_lut (0x80 when empty),
  // and index & 7 the entry within it.
  bool groups_fit = true;
  int group_count = 0;
  alignas(16) uint8_t group_base[16] = {};
  alignas(16) uint8_t group_lut[64] = {};
  // The flips again, keyed by |d| >> coarse_shift, the widest shift at which no
  // two tie |d| share a key (ties recur every 100 / gcd(k, 100) steps of d), split
  // into the non-empty sixteenths like bucket_lut. The fold entry limit | parity
  // gives the flip test in two steps: (entry ^ (d > 0)) - q is positive and odd.
  int coarse_shift = 1;
  // With a shift of 4, the one tie |d| of each key, or a value outside the key.
  alignas(16) uint8_t coarse_tie[16] = {};
  int coarse_count = 0;
  uint8_t coarse_high[8] = {};
  alignas(16) uint8_t coarse_lut[8][16] = {};
  // The flips keyed by d itself, 64 + (d >> 2), one tie d at most per key:
  // signed_tie is that d modulo 256 (or a value no d of the key has), and
  // signed_above one more than its largest q that flips (1 for none); the
  // flipping q are those up to that largest of its parity.
  bool signed_fits = false;
  alignas(64) uint8_t signed_tie[128] = {};
  alignas(64) uint8_t signed_above[128] = {};
};

// Tables for k = 0..100, built on first use.
const TieTable* TieTables();

// floor(x / 100) for x in 0..25550 as a 16-bit high multiply and a shift.
constexpr int kDiv100Multiplier = 41944;
constexpr int kDiv100Shift = 6;

// How far ahead of the blend the kernels ask for the three planes' bytes. The
// hardware's own prefetch leaves a frame larger than the caches waiting on
// memory; far beyond a row's end the hint reads nothing that faults.
constexpr int kPrefetchAhead = 6144;
// Rows shorter than this many pixels come from stages small enough for the
// caches, where the hints cost more than they save.
constexpr int kPrefetchRow = 1024;

// For k a multiple of 5 the numerator divides by 5: q = (N / 5 + 10) / 20, whose
// high multiply leaves q in the low byte without a shift.
constexpr int kDiv20Multiplier = 3277;

constexpr bool Div20IsExact() {
  for (int x = 0; x <= 5110; ++x)
    if (((x * kDiv20Multiplier) >> 16) != x / 20) return false;
  return true;
}
static_assert(Div20IsExact());

// Row kernels for k in 0..100 (callers route other strengths to the scalar path).
void BlendRowScalar(const uint8_t* desktop, const uint8_t* picture, uint8_t* frame, int n, int k);
void BlendRowSse2(const uint8_t* desktop, const uint8_t* picture, uint8_t* frame, int n, int k);
void BlendRowSsse3(const uint8_t* desktop, const uint8_t* picture, uint8_t* frame, int n, int k);
void BlendRowAvx2(const uint8_t* desktop, const uint8_t* picture, uint8_t* frame, int n, int k);
// AVX-512 F, BW and VBMI.
void BlendRowAvx512(const uint8_t* desktop, const uint8_t* picture, uint8_t* frame, int n, int k);

}  // namespace sorvane::emergence_detail
