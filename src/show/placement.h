#pragma once
// Where a picture goes on the stage. Plain functions: the show does the
// loading and pasting.
#include <cstdint>
#include <optional>

#include "base/pixel_plane.h"
#include "base/rounding.h"

namespace sorvane {

// Rectangle in stage pixels; may reach outside the stage.
struct Placement {
  int32_t x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Placement&) const = default;
};

// The stage is the whole virtual screen; pictures are centred on the primary
// monitor, given here in stage coordinates (on one monitor: the whole stage).
struct StageGeometry {
  int32_t width = 0, height = 0;
  PixelRect primary;
};

// A picture of w by h pixels, at its own size (fitted false) or fitted to the
// primary monitor by its own orientation. Empty when a fitted picture has no
// size to scale by, or the numbers leave the 32-bit range.
std::optional<Placement> PlacePicture(const StageGeometry& stage, float w, float h, bool fitted);

// The part of a placement that lies on the stage; empty when none does.
PixelRect ClipToStage(const StageGeometry& stage, const Placement& p);

// How the desktop shows its wallpaper.
enum class WallpaperStyle { Center, Tile, Stretch, Fit, Fill, Span };

// From the registry texts WallpaperStyle and TileWallpaper.
WallpaperStyle WallpaperStyleOf(int32_t wallpaperStyle, int32_t tileWallpaper);

// Where a w by h wallpaper sits on one monitor of mw by mh pixels (relative to
// the monitor's corner); for Tile, the first tile, repeated from the corner.
Placement PlaceWallpaper(WallpaperStyle style, int32_t w, int32_t h, int32_t mw, int32_t mh);

}  // namespace sorvane
