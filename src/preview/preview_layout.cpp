#include "preview/preview_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/rounding.h"

namespace sorvane {
namespace {

bool FitsShort(int32_t v) { return v >= INT16_MIN && v <= INT16_MAX; }

}  // namespace

double TwipsPerPixel(int dotsPerInch) { return 1440.0 / (dotsPerInch > 0 ? dotsPerInch : 96); }

PreviewLayout LayoutPreview(PixelSize pane, double twipsPerPixelX, double twipsPerPixelY) {
  PreviewLayout out;
  out.widthTwips = RoundHalfEvenClamped(std::max(pane.width, 0) * twipsPerPixelX);
  out.heightTwips = RoundHalfEvenClamped(std::max(pane.height, 0) * twipsPerPixelY);
  out.beyondShortTwips = !FitsShort(out.widthTwips) || !FitsShort(out.heightTwips);
  // The window takes its size in twips and shows whole pixels; the image control,
  // in a container that counts pixels, takes the same quotient.
  out.window = {RoundHalfEvenClamped(out.widthTwips / twipsPerPixelX),
                RoundHalfEvenClamped(out.heightTwips / twipsPerPixelY)};
  out.image = out.window;
  return out;
}

PixelSize VisiblePicture(PixelSize image, PixelSize picture) {
  return {std::clamp(picture.width, 0, std::max(image.width, 0)),
          std::clamp(picture.height, 0, std::max(image.height, 0))};
}

}  // namespace sorvane
