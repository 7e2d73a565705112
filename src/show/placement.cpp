/*
 * Turns sizes into rectangles by plain arithmetic, with no state. A picture is placed by the
 * per-monitor rule, then moved to the primary's corner; it may overhang the stage until
 * ClipToStage cuts it. For wallpapers, registry numbers become a style, and the style gives a
 * rectangle.
 */
#include "show/placement.h"

#include <algorithm>
#include <cmath>

#include "show/monitor_layout.h"

namespace sorvane {
namespace {

// Rounds down for negative values too, where plain division rounds towards zero: -5 gives -3, not
// -2.
int32_t FloorHalf(int32_t v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

}  // namespace

std::optional<Placement> PlacePicture(const StageGeometry& stage, float w, float h, bool fitted) {
  // The primary is a monitor like any other: its rule, moved to its corner.
  const auto p = PlaceOnMonitor(stage.primary.Width(), stage.primary.Height(), w, h, fitted);
  if (!p) return std::nullopt;
  // Added in 64 bits, so the range test below sees a sum that 32 bits could not hold.
  const int64_t left = int64_t(stage.primary.left) + p->x, top = int64_t(stage.primary.top) + p->y;
  if (left < INT32_MIN || left > INT32_MAX || top < INT32_MIN || top > INT32_MAX) return std::nullopt;
  return Placement{int32_t(left), int32_t(top), p->width, p->height};
}

PixelRect ClipToStage(const StageGeometry& stage, const Placement& p) {
  return CutToMonitor(stage.width, stage.height, MonitorPlacement{p.x, p.y, p.width, p.height}).visible;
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
      // Fit takes the side that runs out first, Fill and Span the other. For 400 by 300 on 1920 by
      // 1080, Fit gives 1440 by 1080 at x 240, Fill 1920 by 1440 at y -180.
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
