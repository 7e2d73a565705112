#pragma once
// Every monitor a stage of its own: which monitors there are and in which order
// they take the pictures (the order itself: pictures/show_order.h), where a
// picture goes on each, and what of it shows.
// Plain numbers; the show window measures the monitors and draws.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/pixel_plane.h"

namespace sorvane {

// One monitor as the system reports it: its rectangle in screen coordinates
// (the primary's corner is 0,0; others may lie at negative coordinates), in
// physical pixels.
struct MonitorArea {
  PixelRect screen;
  bool primary = false;
};

struct Monitor {
  PixelRect screen;  // in screen coordinates
  PixelRect stage;   // the same in stage coordinates: the stage's corner is 0,0
  bool primary = false;
  int32_t Width() const { return screen.Width(); }
  int32_t Height() const { return screen.Height(); }
};

// The monitors in the order they take the show order's positions, and the
// stage: the smallest rectangle around them all (the virtual screen).
struct MonitorLayout {
  std::vector<Monitor> monitors;  // the primary first; empty only for no usable monitor
  PixelRect stage;                // in screen coordinates
  int32_t StageWidth() const { return stage.Width(); }
  int32_t StageHeight() const { return stage.Height(); }
};

// The primary first, then the others in reading order: row by row from the top,
// left to right within a row. Rows: monitors sorted by top edge (then left edge);
// a monitor joins the row of the topmost monitor not yet in a row when its
// vertical centre lies above that monitor's bottom edge; a row's monitors go by
// left edge, then top edge. Equal corners keep the system's order.
// Monitors without area, beyond 2^24 pixels from the origin, and exact copies
// of an earlier monitor (a mirror) are left out. The primary is the first one flagged in reading order; with none flagged, the one
// whose corner is 0,0; failing that, the first in reading order.
// An empty list (or no usable monitor) gives an empty layout: the caller falls
// back to the primary screen's size.
MonitorLayout ArrangeMonitors(std::span<const MonitorArea> areas);

// Same monitors at the same places, in the same order.
bool SameLayout(const MonitorLayout& a, const MonitorLayout& b);

// A picture's rectangle relative to one monitor's corner; may reach outside it.
struct MonitorPlacement {
  int32_t x = 0, y = 0, width = 0, height = 0;
  bool operator==(const MonitorPlacement&) const = default;
};

// A picture of w by h pixels on a monitor of width by height pixels: at its own
// size (fitted false) or fitted by its own orientation (wider than tall: the
// monitor's width; otherwise the monitor's height), centred. Single precision,
// the multiplication before the division, rounded half to even: the rules of the
// show on one monitor, with the monitor for the screen. Empty when a fitted
// picture has no height to scale by, or a value leaves the 32-bit range.
std::optional<MonitorPlacement> PlaceOnMonitor(int32_t width, int32_t height, float w, float h, bool fitted);

// The part of a placement that shows on its monitor, and where that part starts
// inside the placed (scaled) picture: all a monitor-sized staging buffer needs.
struct MonitorCut {
  PixelRect visible;  // in monitor coordinates, within 0..width, 0..height; empty when nothing shows
  int32_t fromX = 0, fromY = 0;  // visible.left, visible.top inside the placed picture
};

MonitorCut CutToMonitor(int32_t width, int32_t height, const MonitorPlacement& p);

// A rectangle of monitor coordinates in stage coordinates (where the frame's
// dirty rectangle is presented); empty stays empty.
PixelRect OnStage(const Monitor& monitor, const PixelRect& inMonitor);

}  // namespace sorvane
