#include "dialog/dialog_metrics.h"

#include <cmath>

namespace sorvane::dialog {

int TwipsToPixels(int twips, int dpi) { return RoundHalfEven(double(twips) * dpi / kTwipsPerInch); }

int ScaleForDpi(int pixels96, int dpi) { return RoundHalfEven(double(pixels96) * dpi / kDesignDpi); }

Point CentreOnScreen(Size screen, Size window) {
  // The halves are taken in twips, single precision, then turned into pixels;
  // at whole pixels this is the same as halving the pixel difference and
  // rounding half to even.
  const float x = float(screen.width - window.width) / 2.0f;
  const float y = float(screen.height - window.height) / 2.0f;
  return {RoundHalfEven(x), RoundHalfEven(y)};
}

int ListHorizontalExtent(int listWidthPixels, int dpi) {
  const double twipsPerPixel = double(kTwipsPerInch) / dpi;
  return RoundHalfEven((listWidthPixels / twipsPerPixel + 300.0) * dpi / kDesignDpi);
}

Thumbnail ThumbnailSize(double w, double h, double limit) {
  Thumbnail t;
  if (!(w > 0) || !(h > 0)) return t;
  if (w > h) {
    t.width = limit;
    t.height = h * limit / w;
  } else {
    t.width = w * limit / h;
    t.height = limit;
  }
  t.pixelWidth = RoundHalfEven(t.width);
  t.pixelHeight = RoundHalfEven(t.height);
  return t;
}

std::vector<Point> TilePositions(Size box, Size tile) {
  std::vector<Point> at;
  if (tile.width <= 0 || tile.height <= 0) return at;
  int x = 0, y = 0;
  for (;;) {
    at.push_back({x, y});
    if (y > box.height) {
      if (x > box.width) break;
      x += tile.width;
      y = 0;
    } else {
      y += tile.height;
    }
  }
  return at;
}

}  // namespace sorvane::dialog
