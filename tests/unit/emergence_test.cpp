/*
 * Compares every blend kernel this machine supports with a plain double-precision formula that
 * mixes a picture byte into a desktop byte at strength k. The formula is first checked against
 * BlendReference and exact integer rounding, then serves as the expected value for rows and
 * rectangles. Synthetic planes supply the input, up to all 65536 pairs of desktop and picture
 * values. Frames are prefilled with known bytes and compared in full, so a write to a fourth byte,
 * a guard area or row padding fails too.
 */
#include "show/emergence.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace sorvane;

namespace {

// The formula step by step, each result forced through a double in memory so
// that neither x87 precision nor contraction can creep in.
int Formula(int base, int pic, int k) {
  volatile double d = pic - base;
  volatile double q = d / 100.0;
  volatile double m = q * k;
  volatile double r = base + m;
  // Doubles of this size are spaced 1 apart, so the addition itself does the rounding. Starting at
  // 1.5 * 2^52 rather than 2^52 keeps a negative r in that same range: base 100, pic 0, k 150
  // gives -50.
  volatile double t = r + 6755399441055744.0;  // 1.5 * 2^52: rounds to an integer, ties to even
  volatile double v = t - 6755399441055744.0;
  return static_cast<int>(v);
}

// Kernels the processor lacks are left out, so the tests pass on older machines but cover less
// there.
std::vector<BlendKernel> Kernels() {
  std::vector<BlendKernel> v;
  for (BlendKernel k : {BlendKernel::Scalar, BlendKernel::Sse2, BlendKernel::Ssse3, BlendKernel::Avx2,
                         BlendKernel::Avx512})
    if (BlendKernelSupported(k)) v.push_back(k);
  return v;
}

constexpr uint8_t kReservedMark = 0xA5;

// Every (base, pic) pair once per channel position: pair c sits in channel c % 3
// of pixel c / 3, shifted by `rotation` so that each pair visits every channel.
struct PairPlanes {
  int pixels;
  std::vector<uint8_t> desktop, picture;
  // This gives 21846 pixels with 65538 colour bytes: the 65536 pairs plus two repeats. The two
  // extra places are needed because a rotation of 2 puts the last pair at position 65537.
  explicit PairPlanes(int rotation) : pixels((65536 + 2 + 2) / 3) {
    desktop.assign(4 * pixels, 0);
    picture.assign(4 * pixels, 0);
    for (int i = 0; i < pixels; ++i) {
      // The two fourth bytes are complements and so never equal; copying either one into the frame
      // shows up as a mismatch.
      desktop[4 * i + 3] = static_cast<uint8_t>(i);
      picture[4 * i + 3] = static_cast<uint8_t>(~i);
      for (int c = 0; c < 3; ++c) {
        // The mask wraps the first positions of a rotated plane: position 0 with rotation 2 is
        // pair -2, which becomes 65534.
        int pair = (3 * i + c - rotation) & 0xFFFF;
        desktop[4 * i + c] = static_cast<uint8_t>(pair >> 8);
        picture[4 * i + c] = static_cast<uint8_t>(pair);
      }
    }
  }
};

}  // namespace

TEST(Emergence, ExamplesRoundLikeTheFormula) {
  // A result of -1 stands for a value outside 0..255, where the frame byte keeps its old content,
  // here 42. For 100, 255 at 150 the formula gives about 332, so nothing is written; for 0, 1 at
  // -1 it gives -0.01, which rounds to 0 and is written.
  struct Case { int base, pic, k, result; };
  const Case cases[] = {
      {10, 11, 50, 10},  {11, 12, 50, 12}, {0, 255, 50, 127}, {255, 0, 50, 128}, {0, 255, 1, 3},
      {77, 200, 0, 77},  {77, 200, 100, 200}, {200, 77, 100, 77}, {0, 255, 100, 255},
      {100, 255, 150, -1}, {100, 0, 150, -1}, {100, 110, 150, 115}, {100, 50, -100, 150}, {0, 1, -1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BlendReference(c.base, c.pic, c.k), c.result) << c.base << " " << c.pic << " " << c.k;
    uint8_t desk[4] = {static_cast<uint8_t>(c.base), 0, 0, 0}, pic[4] = {static_cast<uint8_t>(c.pic), 0, 0, 0};
    for (BlendKernel kernel : Kernels()) {
      uint8_t frame[4] = {42, 0, 0, 0};
      BlendRowWith(kernel, desk, pic, frame, 1, c.k);
      EXPECT_EQ(frame[0], c.result < 0 ? 42 : c.result) << BlendKernelName(kernel) << " " << c.k;
    }
  }
}

// Guards the reference itself: computed with x87 or fused arithmetic it differs
// from the exact integer rounding elsewhere and far more often.
TEST(Emergence, FormulaLeavesExactRoundingOnlyAtKnownTies) {
  int differ = 0;
  for (int k = 0; k <= 100; ++k)
    for (int b = 0; b < 256; ++b)
      for (int p = 0; p < 256; ++p) {
        // n is a hundred times the exact blend, so q and r decide half-to-even rounding without
        // any floating point. For b 0, p 255, k 50, n is 12750, q 127 and r 50; q is odd, so exact
        // is 128, while the formula gives 127 because 2.55 has no exact double.
        int n = (100 - k) * b + k * p;
        int q = n / 100, r = n % 100;
        int exact = r > 50 || (r == 50 && (q & 1)) ? q + 1 : q;
        int f = Formula(b, p, k);
        ASSERT_EQ(f, BlendReference(b, p, k)) << b << " " << p << " " << k;
        if (f != exact) {
          ++differ;
          ASSERT_EQ(r, 50);
        }
      }
  // Pinning the count catches a change in arithmetic that still differs only at ties.
  EXPECT_EQ(differ, 1019);
}

TEST(Emergence, EveryKernelMatchesTheFormulaForEveryInput) {
  std::vector<BlendKernel> kernels = Kernels();
  for (int rotation = 0; rotation < 3; ++rotation) {
    PairPlanes planes(rotation);
    std::vector<uint8_t> expected(planes.desktop.size()), frame(planes.desktop.size());
    for (int k = 0; k <= 100; ++k) {
      for (int i = 0; i < planes.pixels; ++i) {
        for (int c = 0; c < 3; ++c)
          expected[4 * i + c] =
              static_cast<uint8_t>(Formula(planes.desktop[4 * i + c], planes.picture[4 * i + c], k));
        expected[4 * i + 3] = kReservedMark;
      }
      for (BlendKernel kernel : kernels) {
        std::fill(frame.begin(), frame.end(), kReservedMark);
        BlendRowWith(kernel, planes.desktop.data(), planes.picture.data(), frame.data(), planes.pixels, k);
        // One comparison of the whole buffer keeps this very large loop fast; the differing byte
        // is located only on failure.
        if (frame == expected) continue;
        size_t at = std::mismatch(frame.begin(), frame.end(), expected.begin()).first - frame.begin();
        FAIL() << BlendKernelName(kernel) << " k=" << k << " byte " << at << " base "
               << int(planes.desktop[at]) << " pic " << int(planes.picture[at]) << ": got " << int(frame[at])
               << ", want " << int(expected[at]);
      }
    }
  }
}

// Each kind of strength takes its own path: plain copies, no ties, half-even ties,
// ties that leave half-even. Every one must leave each pixel's fourth byte as the
// frame had it, whatever it is, and take nothing from the previous colour bytes.
TEST(Emergence, EveryPathKeepsTheFrameFourthByteAndOnlyIt) {
  PairPlanes planes(1);
  std::vector<uint8_t> previous(planes.desktop.size()), frame(planes.desktop.size());
  // The old content varies from pixel to pixel, so a kernel that writes a constant fourth byte
  // cannot pass by luck.
  for (size_t i = 0; i < previous.size(); ++i) previous[i] = static_cast<uint8_t>(i * 37 + 1);
  const int strengths[] = {0, 100, 20, 40, 5, 10, 35, 3, 7, 25, 30, 45, 50, 75, 90, 95};
  for (int k : strengths) {
    for (BlendKernel kernel : Kernels()) {
      frame = previous;
      BlendRowWith(kernel, planes.desktop.data(), planes.picture.data(), frame.data(), planes.pixels, k);
      for (size_t i = 0; i < frame.size(); ++i) {
        int want = i % 4 == 3 ? previous[i] : Formula(planes.desktop[i], planes.picture[i], k);
        ASSERT_EQ(frame[i], want) << BlendKernelName(kernel) << " k=" << k << " byte " << i;
      }
    }
  }
}

TEST(Emergence, StrengthsBeyondTheRangeKeepBytesThatOverflow) {
  PairPlanes planes(0);
  std::vector<uint8_t> previous(planes.desktop.size()), frame(planes.desktop.size());
  for (size_t i = 0; i < previous.size(); ++i) previous[i] = static_cast<uint8_t>(i * 7 + 3);
  for (int k : {-32768, -1000, -101, -100, -51, -50, -1, 101, 105, 150, 199, 200, 1000, 32767}) {
    for (BlendKernel kernel : Kernels()) {
      frame = previous;
      BlendRowWith(kernel, planes.desktop.data(), planes.picture.data(), frame.data(), planes.pixels, k);
      for (size_t i = 0; i < frame.size(); ++i) {
        // The -1 sends fourth bytes down the same branch as overflowing colours: both keep the
        // previous byte. Overflow is decided per channel, not per pixel. At k 200, base 100 with
        // pic 150 gives 200 and is written, while pic 200 gives 300 and leaves that one byte
        // alone.
        int f = i % 4 == 3 ? -1 : Formula(planes.desktop[i], planes.picture[i], k);
        int want = f < 0 || f > 255 ? previous[i] : f;
        ASSERT_EQ(frame[i], want) << BlendKernelName(kernel) << " k=" << k << " base " << int(planes.desktop[i])
                                  << " pic " << int(planes.picture[i]);
      }
    }
  }
}

// SIMD bodies and their tails: every width up to a few vectors, at every byte
// misalignment, must write exactly its n pixels.
TEST(Emergence, RowsOfAnyWidthAndAlignmentTouchOnlyTheirPixels) {
  // The width is in pixels, the guard in bytes. 67 pixels are four 64-byte vectors and three left
  // over, so both body and tail run. With the largest offset the row ends at byte 335 of 396,
  // which leaves 61 guard bytes behind it.
  constexpr int kMaxWidth = 67, kGuard = 64;
  std::vector<uint8_t> desk(4 * kMaxWidth + 2 * kGuard), pic(desk.size()), frame(desk.size()),
      expected(desk.size());
  for (size_t i = 0; i < desk.size(); ++i) {
    desk[i] = static_cast<uint8_t>(i * 37 + 11);
    pic[i] = static_cast<uint8_t>(i * 101 + 200);
  }
  for (BlendKernel kernel : Kernels())
    for (int k : {50, 37, 75, 100})
      for (int offset = 0; offset < 4; ++offset)
        for (int n = 0; n <= kMaxWidth; ++n) {
          const int start = kGuard + offset;
          std::fill(frame.begin(), frame.end(), kReservedMark);
          expected = frame;
          // The fourth byte is counted from start, not from the buffer, since the offset shifts
          // the pixels too. With n 0 nothing may change.
          for (int i = start; i < start + 4 * n; ++i)
            if ((i - start) % 4 != 3) expected[i] = static_cast<uint8_t>(Formula(desk[i], pic[i], k));
          BlendRowWith(kernel, desk.data() + start, pic.data() + start, frame.data() + start, n, k);
          ASSERT_EQ(frame, expected) << BlendKernelName(kernel) << " k=" << k << " offset " << offset
                                     << " n " << n;
        }
}

TEST(Emergence, RectBlendsOnlyInsideTheRectAndFollowsTheStride) {
  // Each row has 180 bytes of pixels and 12 of padding, so a blend that took the width for the
  // stride would drift from the second row on.
  constexpr int kWidth = 45, kHeight = 9, kStride = 4 * kWidth + 12;
  std::vector<uint8_t> desk(kStride * kHeight), pic(desk.size()), frame(desk.size(), kReservedMark);
  for (size_t i = 0; i < desk.size(); ++i) {
    desk[i] = static_cast<uint8_t>(i * 13);
    pic[i] = static_cast<uint8_t>(255 - i * 29);
  }
  auto plane = [&](std::vector<uint8_t>& v) { return PixelPlane{v.data(), kWidth, kHeight, kStride}; };
  // clipped is the part of rect that lies inside the plane, with right and bottom exclusive. The
  // last rect has no width, so the frame must stay untouched.
  struct Case { PixelRect rect, clipped; };
  const Case cases[] = {
      {{3, 2, 40, 7}, {3, 2, 40, 7}},
      {{0, 0, kWidth, kHeight}, {0, 0, kWidth, kHeight}},
      {{-5, -1, 20, 3}, {0, 0, 20, 3}},
      {{30, 6, kWidth + 9, kHeight + 4}, {30, 6, kWidth, kHeight}},
      {{10, 4, 10, 8}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    std::fill(frame.begin(), frame.end(), kReservedMark);
    BlendRect(plane(desk), plane(pic), plane(frame), c.rect, 50);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kStride; ++x) {
        size_t i = static_cast<size_t>(y) * kStride + x;
        // x counts bytes up to the stride, so x / 4 is the pixel column and the padding is checked
        // as well.
        bool inside = x / 4 >= c.clipped.left && x / 4 < c.clipped.right && y >= c.clipped.top &&
                      y < c.clipped.bottom && x % 4 != 3 && x < 4 * kWidth;
        int want = inside ? Formula(desk[i], pic[i], 50) : kReservedMark;
        ASSERT_EQ(frame[i], want) << "rect " << c.rect.left << "," << c.rect.top << " x " << x << " y " << y;
      }
  }
}

TEST(Emergence, BestKernelIsSupported) {
  EXPECT_TRUE(BlendKernelSupported(BestBlendKernel()));
  EXPECT_TRUE(BlendKernelSupported(BlendKernel::Scalar));
  std::string names;
  for (BlendKernel k : Kernels()) names += std::string(" ") + BlendKernelName(k);
  // Skipped kernels cause no failure, so this line is how a reader of the test output learns which
  // ones really ran.
  std::printf("kernels tested:%s; the show uses %s\n", names.c_str(), BlendKernelName(BestBlendKernel()));
}
