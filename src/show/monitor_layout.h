#pragma once
// Every monitor a stage of its own: which monitors there are and in which order
// they take the pictures, where a picture goes on each, and what of it shows.
// Plain numbers; the show window measures the monitors and draws.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/pixel_plane.h"

namespace sorvane {

class ShowOrder;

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

// The order across the monitors in one cycle: the position each monitor takes,
// and whether the pass ends with it (the order is rebuilt before the next
// monitor, or the next cycle, takes a position). Monitors in layout order.
struct CyclePosition {
  int16_t position = 0;
  bool passEnds = false;
  bool rebuildOrder = false;  // the pass ends and there is more than one picture
  bool operator==(const CyclePosition&) const = default;
};

// Steps showPosition once per monitor by today's rule (AdvanceShowPosition):
// the primary takes the next position, the next monitor the one after, and a
// pass that ends at one monitor starts again at position 1 for the next. With
// fewer pictures than monitors the order simply goes on. Whether a picture then
// stages does not move the order.
void CyclePositions(int16_t& showPosition, int16_t pictureCount, std::span<CyclePosition> out);

// The pictures of one cycle, one per monitor in layout order, taken from the
// running order (which rebuilds itself at each pass's end, also between two
// monitors). Empty where the position cannot be looked up: that monitor shows
// its plain desktop this cycle.
void NextPictures(ShowOrder& order, std::span<std::optional<int16_t>> out) noexcept;

}  // namespace sorvane
