/*
 * Checks that packed three-byte pixels widen to four bytes within their own buffer, with nothing
 * written past the row.
 */
#include "base/pixel_widen.h"

#include <gtest/gtest.h>

#include <vector>

using namespace sorvane;

TEST(PixelWiden, EveryWidthGivesThePixelsInFourBytesWithAZeroFourth) {
  for (int width : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 63, 64, 65, 1000, 1023}) {
    // Kept apart from the row, since widening overwrites the packed bytes the results are compared
    // with.
    std::vector<uint8_t> bgr(size_t(width) * 3);
    for (size_t i = 0; i < bgr.size(); ++i) bgr[i] = uint8_t(i * 37 + width);
    // The row as a decoder leaves it: three-byte pixels in its last 3/4, guards after it.
    std::vector<uint8_t> row(size_t(width) * 4 + 8, 0xAB);
    // Starting at byte width makes the packed pixels end at 4 * width: for width 5, bytes 5 to 19,
    // guards from 20.
    std::copy(bgr.begin(), bgr.end(), row.begin() + width);
    WidenBgrRowInPlace(row.data(), width);
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = &row[size_t(x) * 4];
      ASSERT_EQ(p[0], bgr[size_t(x) * 3]) << "width " << width << " x " << x;
      ASSERT_EQ(p[1], bgr[size_t(x) * 3 + 1]) << "width " << width << " x " << x;
      ASSERT_EQ(p[2], bgr[size_t(x) * 3 + 2]) << "width " << width << " x " << x;
      ASSERT_EQ(p[3], 0) << "width " << width << " x " << x;
    }
    for (size_t i = size_t(width) * 4; i < row.size(); ++i) ASSERT_EQ(row[i], 0xAB) << "width " << width;
  }
}
