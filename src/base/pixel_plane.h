#pragma once
// A plane of 32-bit pixels, x fastest, row 0 at the top; bytes blue, green, red,
// reserved. Points at memory it does not own (a DIB section or a buffer).
#include <cstddef>
#include <cstdint>

namespace sorvane {

struct PixelPlane {
  uint8_t* bits = nullptr;
  int width = 0;
  int height = 0;
  ptrdiff_t stride = 0;  // bytes from one row to the next

  uint8_t* Row(int y) const { return bits + stride * y; }
  uint8_t* At(int x, int y) const { return Row(y) + 4 * x; }
};

struct PixelRect {
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool Empty() const { return right <= left || bottom <= top; }
};

}  // namespace sorvane
