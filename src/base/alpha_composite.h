#pragma once
// Laying a picture with an alpha channel over the pixels beneath it. Alpha a is
// the fourth byte, 0 fully transparent to 255 opaque; every result is the exact
// value rounded to the nearest integer (no ties can occur with a divisor of 255):
//   straight alpha:       out = (a * s + (255 - a) * d + 127) / 255
//   premultiplied alpha:  out = min(255, s + ((255 - a) * d + 127) / 255)
// (a premultiplied colour above its alpha is broken input, hence the clamp).
// The fourth byte beneath is kept as it was.
#include <cstdint>

#include "base/pixel_plane.h"

namespace sorvane {

constexpr uint8_t OverStraight(uint8_t s, uint8_t d, uint8_t a) {
  return uint8_t((uint32_t(a) * s + uint32_t(255 - a) * d + 127) / 255);
}

constexpr uint8_t OverPremultiplied(uint8_t s, uint8_t d, uint8_t a) {
  const uint32_t v = s + (uint32_t(255 - a) * d + 127) / 255;
  return uint8_t(v > 255 ? 255 : v);
}

// A straight colour premultiplied by its alpha, rounded to nearest.
constexpr uint8_t Premultiplied(uint8_t s, uint8_t a) { return uint8_t((uint32_t(s) * a + 127) / 255); }

// Lays src over dst, pixel for pixel over the smaller common size.
void CompositeOver(const PixelPlane& dst, const PixelPlane& src, bool premultiplied) noexcept;

// Premultiplies the colours of every pixel by its alpha, in place.
void PremultiplyPlane(const PixelPlane& plane) noexcept;

}  // namespace sorvane
