#pragma once
// Decode-time scaling: a JPEG decoder of the imaging component can shrink a
// picture by 2, 4 or 8 while it decodes, so a big photo need never be decoded
// at full size to be fitted.
#include <windows.h>
#include <unknwn.h>

#include <atomic>

#include "base/pixel_plane.h"
#include "platform/wic_imaging_win.h"

namespace sorvane {

// Scales the whole of a width x height frame into dst through the frame's own
// decode-time scaling, shrunk no further than dst's size, then the area mean.
// False, with dst untouched, when the frame cannot shrink usefully (no such
// interface, as under Wine; a picture not twice dst's size; a size or a pixel
// format it does not offer); false, dst undefined, when decoding fails or gives
// up at a band because *stop (if given) has become true.
[[nodiscard]] bool ScaleThroughDecoder(IUnknown* frame, int width, int height, const PixelPlane& dst,
                                       const std::atomic<bool>* stop = nullptr) noexcept;

// The same for the part `window` of the frame scaled to scaledWidth x
// scaledHeight, into dst of the window's size; only what the window needs is
// decoded.
[[nodiscard]] bool ScaleThroughDecoder(IUnknown* frame, int width, int height, int scaledWidth, int scaledHeight,
                                       const PixelRect& window, const PixelPlane& dst,
                                       const std::atomic<bool>* stop = nullptr) noexcept;

}  // namespace sorvane
