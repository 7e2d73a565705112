/*
 * Checks the bitmap owner from two sides: GDI draws or reads through its device context, while the
 * tests look at the same pixels as raw bytes through its plane. They pin down byte order, row
 * order, stride, copying to and from outside buffers, refusal of bad sizes, and ownership after a
 * move.
 */
#include "platform/dib_section_win.h"

#include <gtest/gtest.h>

#include <vector>

using namespace sorvane;

namespace {

TEST(DibSection, PixelsAreBlueGreenRedWithTheTopLineFirst) {
  DibSection dib = DibSection::Create(5, 3);
  ASSERT_TRUE(dib);
  SetPixelV(dib.dc(), 0, 0, RGB(0x11, 0x22, 0x33));
  SetPixelV(dib.dc(), 4, 2, RGB(0xAA, 0xBB, 0xCC));
  // GDI may batch drawing calls, so the bytes must not be read until the batch has been flushed.
  GdiFlush();
  const PixelPlane& p = dib.plane();
  EXPECT_EQ(p.At(0, 0)[0], 0x33);
  EXPECT_EQ(p.At(0, 0)[1], 0x22);
  EXPECT_EQ(p.At(0, 0)[2], 0x11);
  EXPECT_EQ(p.At(4, 2)[0], 0xCC);  // the bottom line is the last row
  EXPECT_EQ(p.At(4, 2)[2], 0xAA);
  // Five pixels of four bytes each, with no padding.
  EXPECT_EQ(p.stride, 20);
}

TEST(DibSection, ReadingAndWritingBackIsPixelIdentical) {
  DibSection dib = DibSection::Create(7, 4);
  ASSERT_TRUE(dib);
  // Red and green reach 180 at most; blue is masked to a byte, as 6 * 3 * 17 = 306 becomes 50.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 7; ++x) SetPixelV(dib.dc(), x, y, RGB(x * 30, y * 60, (x * y * 17) & 255));
  std::vector<uint8_t> buffer(7 * 4 * 4, 0xEE);
  const PixelPlane plane{buffer.data(), 7, 4, 28};
  ASSERT_TRUE(dib.ReadInto(plane));
  DibSection copy = DibSection::Create(7, 4);
  ASSERT_TRUE(copy.WriteFrom(plane));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 7; ++x) EXPECT_EQ(GetPixel(copy.dc(), x, y), GetPixel(dib.dc(), x, y)) << x << "," << y;
  // A plane of another size is refused and left alone.
  std::vector<uint8_t> small(4, 0x5A);
  EXPECT_FALSE(dib.ReadInto(PixelPlane{small.data(), 1, 1, 4}));
  EXPECT_EQ(small[0], 0x5A);
}

TEST(DibSection, ImpossibleSizesGiveAnEmptyOwner) {
  EXPECT_FALSE(DibSection::Create(0, 10));
  EXPECT_FALSE(DibSection::Create(-5, 10));
  // At four bytes a pixel this would take 14.4 billion bytes, more than 32 bits can count.
  EXPECT_FALSE(DibSection::Create(60000, 60000));
}

TEST(DibSection, MovingKeepsTheBitmapUsable) {
  DibSection a = DibSection::Create(2, 2);
  SetPixelV(a.dc(), 1, 1, RGB(1, 2, 3));
  DibSection b = DibSection::Create(3, 3);
  // The target already owns a 3 x 3 bitmap, so the width of 2 below proves that it was replaced.
  b = std::move(a);
  EXPECT_FALSE(a);
  ASSERT_TRUE(b);
  EXPECT_EQ(b.width(), 2);
  EXPECT_EQ(GetPixel(b.dc(), 1, 1), RGB(1, 2, 3));
}

}  // namespace

namespace {

// Fill takes a COLORREF, red in the low byte, like every GDI call.
TEST(DibSection, FillTakesAColorref) {
  DibSection dib = DibSection::Create(3, 2);
  ASSERT_TRUE(dib);
  dib.Fill(RECT{0, 0, 3, 2}, RGB(0xD4, 0xD0, 0xC8));
  const PixelPlane& p = dib.plane();
  // (2, 1) is the last pixel inside the rectangle, whose right and bottom edges are exclusive.
  EXPECT_EQ(p.At(2, 1)[0], 0xC8);  // blue
  EXPECT_EQ(p.At(2, 1)[1], 0xD0);
  EXPECT_EQ(p.At(2, 1)[2], 0xD4);  // red
  EXPECT_EQ(GetPixel(dib.dc(), 0, 0), RGB(0xD4, 0xD0, 0xC8));
}

}  // namespace
