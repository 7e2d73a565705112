/*
 * Blends desktop bytes towards picture bytes in integer arithmetic that reproduces the double
 * formula, whose rounding of exact halves varies with the inputs. BuildTable runs that formula
 * over the ties of each strength 0..100 and records which ones leave half-even; the row kernels
 * then read these shared tables. BlendRect clips and picks a kernel, and BlendRowWith passes each
 * row on, sending other strengths to the double formula before a table is indexed.
 */
#include "show/emergence.h"

#include <algorithm>

#include "base/cpu_features.h"
#include "base/rounding.h"
#include "show/emergence_kernels.h"

// The reference must round every double operation to double: x87 keeps extra
// precision and changes about one channel in twenty.
#if defined(__i386__) && !defined(__SSE2_MATH__)
#error "build with -msse2 -mfpmath=sse: the blend needs SSE2 double arithmetic"
#endif

#if defined(__x86_64__) || defined(__i386__)
#define SORVANE_X86 1
#endif

namespace sorvane {
namespace emergence_detail {
namespace {

static_assert(sizeof(int) >= 4);

// The largest numerator is 100 * 255 + 50 = 25550, so this proves the multiply-and-shift division
// for every value a strength in 0..100 can produce.
constexpr bool Div100IsExact() {
  for (int x = 0; x <= 25550; ++x)
    if (((x * kDiv100Multiplier) >> (16 + kDiv100Shift)) != x / 100) return false;
  return true;
}
static_assert(Div100IsExact());

// Adding 50 makes q the value rounded half up, final unless n is a multiple of 100. Then the true
// value is q - 0.5 and the choice is q - 1 or q: base 0, pic 1, k 50 give n 100 and q 1 for 0.5.
int ExactChannel(int base, int pic, int k, const TieTable& t) {
  int n = (100 - k) * base + k * pic + 50;
  int q = n / 100;
  if (q * 100 != n) return q;
  if (t.irregular) return BlendReference(base, pic, k);
  // Two neighbouring differences are never both ties at one strength, so halving d loses nothing
  // here.
  int e = t.flip_max[128 + ((pic - base) >> 1)];
  // An e of 0 means no flip, as q is at least 1 at a tie. With e 5, the q 1, 3 and 5 flip: 5 stays
  // 5 where half-even gives 4.
  bool flip = q <= e && ((q ^ e) & 1) == 0;
  return flip ? ((q - 1) | 1) : (q & ~1);
}

// The rounded q of a tie and whether the double formula leaves half-even there.
struct Tie {
  int q;
  bool flipped;
};

Tie TieAt(int b, int d, int k) {
  int q = (100 * b + d * k + 50) / 100;
  return {q, BlendReference(b, b + d, k) != (q & ~1)};
}

// The base adds a multiple of 100, so d and k alone decide. The second remainder handles negative
// d: -1 at k 50 gives -50, then 50.
bool IsTie(int d, int k) { return ((d * k) % 100 + 100) % 100 == 50; }

void BuildTable(int k, TieTable& t) {
  int top[256] = {};  // largest flipped q for each d >> 1
  for (int d = -255; d <= 255; ++d) {
    if (!IsTie(d, k)) continue;
    t.has_ties = true;
    int& flip_max = top[128 + (d >> 1)];
    for (int b = std::max(0, -d); b <= std::min(255, 255 - d); ++b) {
      Tie tie = TieAt(b, d, k);
      if (!tie.flipped) continue;
      if (BlendReference(b, b + d, k) != ((tie.q - 1) | 1)) t.irregular = true;
      flip_max = std::max(flip_max, tie.q);
    }
    if (flip_max == 0) continue;
    // Checks that the flips are exactly the q up to the largest that share its parity. One
    // exception makes ExactChannel ask BlendReference at this strength's ties.
    for (int b = std::max(0, -d); b <= std::min(255, 255 - d); ++b) {
      Tie tie = TieAt(b, d, k);
      if (tie.flipped != (tie.q <= flip_max && ((tie.q ^ flip_max) & 1) == 0)) t.irregular = true;
    }
    t.flip_max[128 + (d >> 1)] = static_cast<uint8_t>(flip_max);
    t.has_flips = true;
  }

  // Folds d and -d into one entry: an even limit, with the parity of the positive side's flips in
  // bit 0. Largest flips of 5 for d and 6 for -d give 7, read as 1, 3, 5 for d and 2, 4, 6 for -d.
  for (int a = 1; a <= 255; ++a) {
    if (!IsTie(a, k)) continue;
    int pos = top[128 + (a >> 1)], neg = top[128 + (-a >> 1)];
    if (pos == 0 && neg == 0) continue;
    // Positive d flips at the parity of its own largest q, negative d at the other.
    int parity = pos ? pos & 1 : (neg & 1) ^ 1;
    int limit = (std::max(pos, neg) + 1) & ~1;
    int entry = limit | parity;
    if (entry > 255) {
      t.unfoldable = true;
      continue;
    }
    t.fold[a >> 1] = static_cast<uint8_t>(entry);
    for (int d : {a, -a})
      for (int b = std::max(0, -d); b <= std::min(255, 255 - d); ++b) {
        Tie tie = TieAt(b, d, k);
        bool predicted = tie.q <= limit && ((tie.q ^ parity ^ (d < 0)) & 1) == 0;
        if (predicted != tie.flipped) t.unfoldable = true;
      }
  }

  // A key j holds d 4 (j - 64) .. 4 (j - 64) + 3; 4 j + 128 is none of them modulo 256.
  for (int j = 0; j < 128; ++j) t.signed_tie[j] = static_cast<uint8_t>(4 * j + 128);
  t.signed_fits = true;
  for (int d = -255; d <= 255; ++d) {
    if (!IsTie(d, k)) continue;
    const int j = 64 + (d >> 2);
    // A changed placeholder means an earlier tie holds this key, and an entry has room for one d.
    if (t.signed_tie[j] != ((4 * j + 128) & 0xFF)) t.signed_fits = false;
    t.signed_tie[j] = static_cast<uint8_t>(d);
    const int largest = t.flip_max[128 + (d >> 1)];
    if (largest >= 255) t.signed_fits = false;
    t.signed_above[j] = static_cast<uint8_t>(largest + 1);
  }

  for (int g = 0; g < 16; ++g) {
    const uint8_t* part = t.fold + 8 * g;
    // A byte shuffle yields 0 for an index with its top bit set, so an empty eighth takes no space
    // in group_lut.
    t.group_base[g] = 0x80;
    if (std::all_of(part, part + 8, [](uint8_t v) { return v == 0; })) continue;
    if (t.group_count == 8) {
      t.groups_fit = false;
      continue;
    }
    t.group_base[g] = static_cast<uint8_t>(8 * t.group_count);
    std::copy(part, part + 8, t.group_lut + 8 * t.group_count);
    ++t.group_count;
  }

  for (int h = 0; h < 8; ++h) {
    const uint8_t* part = t.fold + 16 * h;
    if (std::all_of(part, part + 16, [](uint8_t v) { return v == 0; })) continue;
    t.bucket_high[t.bucket_count] = static_cast<uint8_t>(h);
    std::copy(part, part + 16, t.bucket_lut[t.bucket_count]);
    ++t.bucket_count;
  }

  // Finds the coarsest key that keeps all tie magnitudes apart. At k 30 they are 5, 15, 25 and so
  // on: shift 4 joins 5 and 15, shift 3 separates them all. Shift 1 cannot collide, so a key is
  // always found.
  for (int shift = 4; shift >= 1; --shift) {
    int owner[256];
    std::fill(owner, owner + 256, -1);
    bool shared = false;
    for (int a = 1; a <= 255 && !shared; ++a) {
      if (!IsTie(a, k)) continue;
      int& o = owner[a >> shift];
      shared = o >= 0;
      o = a;
    }
    if (shared) continue;
    uint8_t coarse[128] = {};
    // A sixteenth without a tie gets a value outside it.
    for (int h = 0; h < 16; ++h) t.coarse_tie[h] = h == 0 ? 255 : 0;
    for (int a = 1; a <= 255; ++a) {
      if (!IsTie(a, k)) continue;
      coarse[a >> shift] = t.fold[a >> 1];
      if (shift == 4) t.coarse_tie[a >> 4] = static_cast<uint8_t>(a);
    }
    t.coarse_shift = shift;
    for (int h = 0; h < 8; ++h) {
      const uint8_t* part = coarse + 16 * h;
      if (std::all_of(part, part + 16, [](uint8_t v) { return v == 0; })) continue;
      t.coarse_high[t.coarse_count] = static_cast<uint8_t>(h);
      std::copy(part, part + 16, t.coarse_lut[t.coarse_count]);
      ++t.coarse_count;
    }
    break;
  }
}

struct TieTableSet {
  TieTable tables[101];
  TieTableSet() {
    for (int k = 0; k <= 100; ++k) BuildTable(k, tables[k]);
  }
};

// Strengths outside 0..100 only come from a hand-edited settings file; they take
// the formula itself, with the division hoisted out of the pixel loop.
void BlendRowAnyStrength(const uint8_t* desktop, const uint8_t* picture, uint8_t* frame, int n, int k) {
  double offset[511];
  // Divides before multiplying, as BlendReference does; another order could round differently.
  for (int d = -255; d <= 255; ++d) offset[d + 255] = (static_cast<double>(d) / 100.0) * k;
  for (int i = 0; i < n; ++i) {
    for (int c = 0; c < 3; ++c) {
      int base = desktop[4 * i + c], pic = picture[4 * i + c];
      int v = RoundHalfEven(base + offset[pic - base + 255]);
      // Base 200 and pic 250 at k 200 give 300, so that frame byte stays.
      if (v >= 0 && v <= 255) frame[4 * i + c] = static_cast<uint8_t>(v);
    }
  }
}

}  // namespace

const TieTable* TieTables() {
  // Built once, on the first call, in static storage; later calls only read.
  static const TieTableSet set;
  return set.tables;
}

// Needs k in 0..100, which indexes the table unchecked. Results then stay within a byte, so no
// range test follows.
void BlendRowScalar(const uint8_t* desktop, const uint8_t* picture, uint8_t* frame, int n, int k) {
  const TieTable& t = TieTables()[k];
  for (int i = 0; i < 4 * n; i += 4) {
    for (int c = 0; c < 3; ++c)
      frame[i + c] = static_cast<uint8_t>(ExactChannel(desktop[i + c], picture[i + c], k, t));
  }
}

}  // namespace emergence_detail

using namespace emergence_detail;

int BlendReference(int base, int pic, int k) {
  // The quotient by 100 is usually inexact, so a product that should end in .5 can land just
  // beside it; those are the flips the tables record.
  double r = base + (static_cast<double>(pic - base) / 100.0) * k;
  int v = RoundHalfEven(r);  // |r| stays far below 2^31 for any 16-bit strength
  return v < 0 || v > 255 ? -1 : v;
}

bool BlendKernelSupported(BlendKernel kernel) {
  switch (kernel) {
    case BlendKernel::Scalar: return true;
#ifdef SORVANE_X86
    case BlendKernel::Sse2: return CpuHas(CpuFeature::Sse2);
    case BlendKernel::Ssse3: return CpuHas(CpuFeature::Ssse3);
    case BlendKernel::Avx2: return CpuHas(CpuFeature::Avx2);
    case BlendKernel::Avx512:
      return CpuHas(CpuFeature::Avx512F) && CpuHas(CpuFeature::Avx512Bw) && CpuHas(CpuFeature::Avx512Vbmi);
#endif
    default: return false;
  }
}

BlendKernel BestBlendKernel() {
  static const BlendKernel best = [] {
    for (BlendKernel k : {BlendKernel::Avx512, BlendKernel::Avx2, BlendKernel::Ssse3, BlendKernel::Sse2})
      if (BlendKernelSupported(k)) return k;
    return BlendKernel::Scalar;
  }();
  return best;
}

const char* BlendKernelName(BlendKernel kernel) {
  switch (kernel) {
    case BlendKernel::Scalar: return "scalar";
    case BlendKernel::Sse2: return "sse2";
    case BlendKernel::Ssse3: return "ssse3";
    case BlendKernel::Avx2: return "avx2";
    case BlendKernel::Avx512: return "avx512";
  }
  return "?";
}

void BlendRowWith(BlendKernel kernel, const uint8_t* desktop, const uint8_t* picture, uint8_t* frame, int n,
                  int k) {
  if (n <= 0) return;
  // Must come before the kernels, which index 101 tables by k.
  if (k < 0 || k > 100) {
    BlendRowAnyStrength(desktop, picture, frame, n, k);
    return;
  }
  // Running a kernel the processor lacks would fault on an illegal instruction.
  if (!BlendKernelSupported(kernel)) kernel = BlendKernel::Scalar;
  switch (kernel) {
#ifdef SORVANE_X86
    case BlendKernel::Sse2: BlendRowSse2(desktop, picture, frame, n, k); return;
    case BlendKernel::Ssse3: BlendRowSsse3(desktop, picture, frame, n, k); return;
    case BlendKernel::Avx2: BlendRowAvx2(desktop, picture, frame, n, k); return;
    case BlendKernel::Avx512: BlendRowAvx512(desktop, picture, frame, n, k); return;
#endif
    default: BlendRowScalar(desktop, picture, frame, n, k); return;
  }
}

void BlendRow(const uint8_t* desktop, const uint8_t* picture, uint8_t* frame, int n, int k) {
  BlendRowWith(BestBlendKernel(), desktop, picture, frame, n, k);
}

void BlendRect(const PixelPlane& desktop, const PixelPlane& picture, const PixelPlane& frame, PixelRect rect,
               int k) {
  // A rect beyond a plane would write outside its memory; clip rather than trust.
  rect.left = std::max(rect.left, 0);
  rect.top = std::max(rect.top, 0);
  // The planes share one coordinate system, so clipping keeps desktop and picture aligned. A rect
  // wholly outside ends up empty.
  rect.right = std::min({rect.right, desktop.width, picture.width, frame.width});
  rect.bottom = std::min({rect.bottom, desktop.height, picture.height, frame.height});
  if (rect.Empty()) return;
  BlendKernel kernel = BestBlendKernel();
  for (int y = rect.top; y < rect.bottom; ++y)
    BlendRowWith(kernel, desktop.At(rect.left, y), picture.At(rect.left, y), frame.At(rect.left, y),
                 rect.Width(), k);
}

}  // namespace sorvane
