/*
 * Compares the integer blending of 8-bit channels with real arithmetic over every input
 * combination, then runs small pixel planes through the same blending. The per-channel tests
 * settle rounding and clamping. The plane tests add what a single channel cannot show: the fourth
 * byte, differing sizes and the premultiplied route.
 */
#include "base/alpha_composite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

using namespace sorvane;

namespace {

// The exact value, rounded to nearest in real arithmetic.
int Nearest(double v) { return int(std::floor(v + 0.5)); }

}  // namespace

TEST(AlphaComposite, StraightIsTheExactRoundedBlendForEveryAlphaSourceAndBeneath) {
  for (int a = 0; a < 256; ++a)
    for (int s = 0; s < 256; ++s)
      for (int d = 0; d < 256; ++d) {
        // The numerator is whole and 255 is odd, so an exact half never occurs and the direction
        // of ties cannot matter.
        const int want = Nearest((double(a) * s + double(255 - a) * d) / 255.0);
        ASSERT_EQ(OverStraight(uint8_t(s), uint8_t(d), uint8_t(a)), want) << a << " " << s << " " << d;
      }
}

TEST(AlphaComposite, PremultipliedIsTheExactRoundedBlendClampedForEveryAlphaSourceAndBeneath) {
  for (int a = 0; a < 256; ++a)
    for (int s = 0; s < 256; ++s)
      for (int d = 0; d < 256; ++d) {
        // The loops include sources larger than their alpha, so the sum can pass 255: s = 255, a =
        // 0, d = 255 gives 510, clamped to 255.
        const int want = std::min(255, Nearest(s + double(255 - a) * d / 255.0));
        ASSERT_EQ(OverPremultiplied(uint8_t(s), uint8_t(d), uint8_t(a)), want) << a << " " << s << " " << d;
      }
}

TEST(AlphaComposite, PremultiplyingRoundsToNearest) {
  for (int a = 0; a < 256; ++a)
    for (int s = 0; s < 256; ++s) ASSERT_EQ(Premultiplied(uint8_t(s), uint8_t(a)), Nearest(s * a / 255.0)) << a << s;
}

TEST(AlphaComposite, OpaqueCoversTransparentShowsBeneathAndTheFourthByteBeneathStays) {
  // Pixels: opaque, fully transparent, half, and one nearly transparent.
  std::vector<uint8_t> src = {10, 20, 30, 255, 99, 99, 99, 0, 200, 100, 0, 128, 255, 255, 255, 1};
  for (bool premultiplied : {false, true}) {
    std::vector<uint8_t> dst = {1, 2, 3, 77, 40, 50, 60, 78, 0, 100, 255, 79, 0, 0, 0, 80};
    // A fresh copy each round, because premultiplying rewrites the plane in place.
    std::vector<uint8_t> s = src;
    if (premultiplied) PremultiplyPlane(PixelPlane{s.data(), 4, 1, 16});
    CompositeOver(PixelPlane{dst.data(), 4, 1, 16}, PixelPlane{s.data(), 4, 1, 16}, premultiplied);
    // Half pixel, first channel: 200 * 128 / 255 = 100.4, giving 100 over 0.
    const std::vector<uint8_t> want = {
        10, 20, 30, 77,  // opaque
        40, 50, 60, 78,  // transparent: beneath
        uint8_t(premultiplied ? 100 + 0 : 100), 100, uint8_t(premultiplied ? 0 + 127 : 127), 79,
        1, 1, 1, 80,
    };
    EXPECT_EQ(dst, want) << premultiplied;
  }
}

TEST(AlphaComposite, OnlyTheCommonSizeIsTouched) {
  std::vector<uint8_t> dst(3 * 2 * 4, 9);
  std::vector<uint8_t> src(2 * 1 * 4, 255);
  CompositeOver(PixelPlane{dst.data(), 3, 2, 12}, PixelPlane{src.data(), 2, 1, 8}, false);
  // Bytes 0 to 7 are the two shared pixels of the top row; bytes 3 and 7 keep their 9.
  for (size_t i = 0; i < dst.size(); ++i) EXPECT_EQ(dst[i], (i < 8 && i % 4 != 3) ? 255 : 9) << i;
}
