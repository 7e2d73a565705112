/*
 * Blends one plane's colours over another, or scales a plane's colours by their own alpha, with
 * the header's rounding; neither function keeps state.
 */
#include "base/alpha_composite.h"

#include <algorithm>

namespace sorvane {

void CompositeOver(const PixelPlane& dst, const PixelPlane& src, bool premultiplied) noexcept {
  if (!dst.bits || !src.bits) return;
  const int w = std::min(dst.width, src.width), h = std::min(dst.height, src.height);
  for (int y = 0; y < h; ++y) {
    const uint8_t* s = src.Row(y);
    uint8_t* d = dst.Row(y);
    for (int x = 0; x < w; ++x, s += 4, d += 4) {
      const uint8_t a = s[3];
      // Premultiplied colour at alpha 0 still adds: 10 over 100 gives 110, so only all-zero pixels
      // may be skipped.
      if (a == 0 && premultiplied && (s[0] | s[1] | s[2]) == 0) continue;
      if (a == 0 && !premultiplied) continue;
      if (a == 255) {
        d[0] = s[0], d[1] = s[1], d[2] = s[2];
        continue;
      }
      for (int c = 0; c < 3; ++c) d[c] = premultiplied ? OverPremultiplied(s[c], d[c], a) : OverStraight(s[c], d[c], a);
    }
  }
}

// Alpha itself stays, so a second call scales again: 200 at alpha 128 becomes 100, then 50.
void PremultiplyPlane(const PixelPlane& plane) noexcept {
  if (!plane.bits) return;
  for (int y = 0; y < plane.height; ++y) {
    uint8_t* p = plane.Row(y);
    for (int x = 0; x < plane.width; ++x, p += 4) {
      const uint8_t a = p[3];
      if (a == 255) continue;
      p[0] = Premultiplied(p[0], a), p[1] = Premultiplied(p[1], a), p[2] = Premultiplied(p[2], a);
    }
  }
}

}  // namespace sorvane
