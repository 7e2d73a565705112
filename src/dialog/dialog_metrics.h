#pragma once
// Arithmetic of the dialog's layout: twips and pixels, centring, the list's
// sideways extent, the thumbnail's size and the tiling of the texture. Portable.
#include <cstdint>
#include <vector>

#include "base/rounding.h"

namespace sorvane::dialog {

constexpr int kTwipsPerInch = 1440;
constexpr int kDesignDpi = 96;  // 15 twips per pixel: the skin's own size

// Twips to pixels at a display's dots per inch.
int TwipsToPixels(int twips, int dpi);

// A length drawn for 96 DPI, at another DPI.
int ScaleForDpi(int pixels96, int dpi);

struct Point {
  int x = 0, y = 0;
  friend bool operator==(Point, Point) = default;
};
struct Size {
  int width = 0, height = 0;
  friend bool operator==(Size, Size) = default;
};

// Top-left of a window of the given size centred on the screen, in pixels.
Point CentreOnScreen(Size screen, Size window);

// Sideways extent of the file list: its width read back in pixels, divided by
// the twips per pixel and widened by 300, then scaled with the display so a
// larger DPI keeps the same extent relative to the list.
int ListHorizontalExtent(int listWidthPixels, int dpi);

struct Thumbnail {
  double width = 0, height = 0;  // before rounding, as the stretch is computed
  int pixelWidth = 0, pixelHeight = 0;
};

// The longer side becomes limit pixels, the other keeps the proportion; smaller
// pictures are enlarged. A picture without area gives an empty thumbnail.
Thumbnail ThumbnailSize(double pictureWidth, double pictureHeight, double limit);

// Where TileBackground lays copies of a tile over a box: column by column from
// the left, each column from the top, until a tile starts beyond the box.
std::vector<Point> TilePositions(Size box, Size tile);

}  // namespace sorvane::dialog
