#include "base/pixel_widen.h"

#include <cstring>

namespace sorvane {

void WidenBgrRowInPlace(uint8_t* row, int width) noexcept {
  if (width <= 0) return;
  const uint8_t* from = row + width;
  // Four pixels a step, through a local copy of their twelve bytes: the
  // writes of a step reach at most the first bytes of that step's reads, never
  // a later step's (4x + 16 <= width + 3x + 12 while x + 4 <= width).
  int x = 0;
  for (; x + 4 <= width; x += 4) {
    uint8_t s[12];
    std::memcpy(s, from + 3 * x, 12);
    uint8_t* d = row + 4 * x;
    const uint8_t out[16] = {s[0], s[1], s[2], 0, s[3], s[4], s[5], 0, s[6], s[7], s[8], 0, s[9], s[10], s[11], 0};
    std::memcpy(d, out, 16);
  }
  for (; x < width; ++x) {
    const uint8_t b = from[3 * x], g = from[3 * x + 1], r = from[3 * x + 2];
    uint8_t* d = row + 4 * x;
    d[0] = b;
    d[1] = g;
    d[2] = r;
    d[3] = 0;
  }
}

}  // namespace sorvane
