#include "show/placement.h"

#include <algorithm>
#include <cmath>

namespace sorvane {
namespace {

int32_t FloorHalf(int32_t v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

}  // namespace

std::optional<Placement> PlacePicture(const StageGeometry& stage, float w, float h, bool fitted) {
  const float sw = static_cast<float>(stage.primary.Width());
  const float sh = static_cast<float>(stage.primary.Height());
  float dw = w, dh = h;
  if (fitted) {
    // Only the picture's own orientation decides which side meets the monitor.
    if (w > h) {
      dw = sw;
      const float scaled = h * sw;  // the multiplication first, each step in single precision
      dh = scaled / w;
    } else {
      if (h == 0.0f) return std::nullopt;
      const float scaled = w * sh;
      dw = scaled / h;
      dh = sh;
    }
  }
  const float halfX = (sw - dw) / 2.0f;
  const float halfY = (sh - dh) / 2.0f;
  // Placement values go to BitBlt as 32-bit integers; a value outside their range
  // cannot be placed.
  const auto x = RoundHalfEvenChecked(halfX), y = RoundHalfEvenChecked(halfY), width = RoundHalfEvenChecked(dw),
             height = RoundHalfEvenChecked(dh);
  if (!x || !y || !width || !height) return std::nullopt;
  const int64_t left = int64_t(stage.primary.left) + *x, top = int64_t(stage.primary.top) + *y;
  if (left < INT32_MIN || left > INT32_MAX || top < INT32_MIN || top > INT32_MAX) return std::nullopt;
  return Placement{int32_t(left), int32_t(top), *width, *height};
}

PixelRect ClipToStage(const StageGeometry& stage, const Placement& p) {
  PixelRect r;
  r.left = int32_t(std::clamp<int64_t>(p.x, 0, stage.width));
  r.top = int32_t(std::clamp<int64_t>(p.y, 0, stage.height));
  r.right = int32_t(std::clamp<int64_t>(int64_t(p.x) + std::max(p.width, 0), 0, stage.width));
  r.bottom = int32_t(std::clamp<int64_t>(int64_t(p.y) + std::max(p.height, 0), 0, stage.height));
  if (r.Empty()) return PixelRect{};
  return r;
}

WallpaperStyle WallpaperStyleOf(int32_t wallpaperStyle, int32_t tileWallpaper) {
  switch (wallpaperStyle) {
    case 2: return WallpaperStyle::Stretch;
    case 6: return WallpaperStyle::Fit;
    case 10: return WallpaperStyle::Fill;
    case 22: return WallpaperStyle::Span;
    default: return tileWallpaper == 1 ? WallpaperStyle::Tile : WallpaperStyle::Center;
  }
}

Placement PlaceWallpaper(WallpaperStyle style, int32_t w, int32_t h, int32_t mw, int32_t mh) {
  if (w <= 0 || h <= 0) return Placement{0, 0, 0, 0};
  switch (style) {
    case WallpaperStyle::Tile: return Placement{0, 0, w, h};
    case WallpaperStyle::Stretch: return Placement{0, 0, mw, mh};
    case WallpaperStyle::Fit:
    case WallpaperStyle::Fill:
    case WallpaperStyle::Span: {
      // Compare mw/w with mh/h without dividing.
      const bool widthLimits = int64_t(mw) * h <= int64_t(mh) * w;
      const bool matchWidth = style == WallpaperStyle::Fit ? widthLimits : !widthLimits;
      const int32_t dw = matchWidth ? mw : int32_t(int64_t(w) * mh / h);
      const int32_t dh = matchWidth ? int32_t(int64_t(h) * mw / w) : mh;
      return Placement{FloorHalf(mw - dw), FloorHalf(mh - dh), dw, dh};
    }
    case WallpaperStyle::Center:
    default: return Placement{FloorHalf(mw - w), FloorHalf(mh - h), w, h};
  }
}

}  // namespace sorvane
