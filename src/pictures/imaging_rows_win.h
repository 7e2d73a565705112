#pragma once
// The imaging component's pixels of a rectangle, read into a plane a band of a
// few megabytes at a time, so a decoder that decodes as it is read never holds
// more: the decoder table's imaging entries read their stored pixels so.
#include <windows.h>
#include <wincodec.h>

#include <atomic>

#include "base/pixel_plane.h"

namespace sorvane {

// rect (inside source) into plane of rect's size, four bytes a pixel as source
// gives them. False on failure, or once *stop (if given) is true at a band.
[[nodiscard]] bool ReadImagingRows(IWICBitmapSource* source, const PixelRect& rect, const PixelPlane& plane,
                                   const std::atomic<bool>* stop) noexcept;

}  // namespace sorvane
