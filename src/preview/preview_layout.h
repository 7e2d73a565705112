#pragma once
// Sizes of the preview window and its picture inside the system's preview pane.
// Positions and sizes pass through twips as the form is laid out in them; with
// any whole number of twips per pixel they come back as the pane's own pixels.
#include <cstdint>

namespace sorvane {

// 1440 twips to the inch; a display that reports no density counts as 96 dpi.
double TwipsPerPixel(int dotsPerInch);

struct PixelSize {
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

struct PreviewLayout {
  int32_t widthTwips = 0;   // the window, as the form holds it
  int32_t heightTwips = 0;
  PixelSize window;         // the window on screen, at (0, 0) of the pane
  PixelSize image;          // the image control, at (0, 0) of the window
  // The pane is too large for 16-bit twips (more than 2184 pixels at 15). It is
  // still laid out in full; this only says the narrow form could not hold it.
  bool beyondShortTwips = false;
};

// pane: the pane's size in pixels (negative sizes count as 0).
PreviewLayout LayoutPreview(PixelSize pane, double twipsPerPixelX, double twipsPerPixelY);

// How much of a picture shows: drawn at its own size from the top-left of the
// image control and clipped to it; everything else is the window's black.
PixelSize VisiblePicture(PixelSize image, PixelSize picture);

}  // namespace sorvane
