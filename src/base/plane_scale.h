#pragma once
// Resampling a whole pixel plane into another of any size: along an axis that
// shrinks, each destination pixel is the area-weighted mean of the source pixels
// it covers; along an axis that grows, a bilinear blend of the nearest two.
#include "base/pixel_plane.h"

namespace sorvane {

// Scales all of src into all of dst (blue, green, red; the fourth byte is set
// to 0). Either plane empty: nothing is written.
void ScalePlane(const PixelPlane& src, const PixelPlane& dst);

}  // namespace sorvane
