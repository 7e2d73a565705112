#pragma once
// A photo's Exif orientation (tag 274): how the stored pixels are to be turned or
// mirrored to stand upright. The picture is turned first, then placed and fitted.
#include <cstddef>
#include <cstdint>

#include "base/pixel_plane.h"

namespace sorvane {

// 1 to 8 as Exif numbers them; 1 is "as stored".
using Orientation = int;

// The orientation a JPEG's first Exif block names; 1 when there is none, it is
// cut short or broken, or names a value outside 1 to 8. Reads nothing past size.
Orientation JpegExifOrientation(const uint8_t* data, size_t size);

// The orientation a TIFF-structured Exif block names (the body of a JPEG's Exif
// block after its "Exif" mark, or a PNG's eXIf chunk); 1 as above.
Orientation TiffExifOrientation(const uint8_t* data, size_t size);

// True for the orientations that swap width and height (5 to 8).
bool SwapsSides(Orientation orientation);

// The stored pixel that upright pixel (x, y) shows, for a stored picture of
// storedWidth x storedHeight.
void StoredPixelOf(Orientation orientation, int storedWidth, int storedHeight, int x, int y, int& storedX,
                   int& storedY);

// The stored rectangle that holds an upright rectangle.
PixelRect StoredRectOf(Orientation orientation, int storedWidth, int storedHeight, const PixelRect& upright);

// Turns stored pixels into upright ones: stored is the stored rectangle of some
// upright rectangle (as StoredRectOf gives it) and upright is that rectangle's
// size. Sizes that do not match the orientation write nothing and return false.
[[nodiscard]] bool TurnUpright(Orientation orientation, const PixelPlane& stored, const PixelPlane& upright);

}  // namespace sorvane
