/*
 * Turns the system's monitor rectangles into one ordered layout, then does the arithmetic that
 * puts a picture on each monitor. ArrangeMonitors filters and orders the rectangles and shifts
 * them to a common corner; SameLayout compares two such results. For a picture, PlaceOnMonitor
 * gives a rectangle that may overhang the monitor, CutToMonitor trims it to what shows, and
 * OnStage moves a monitor rectangle into stage coordinates. The functions keep no state between
 * calls.
 */
#include "show/monitor_layout.h"

#include <algorithm>
#include <numeric>

#include "base/rounding.h"

namespace sorvane {
namespace {

bool SameRect(const PixelRect& a, const PixelRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Twice the vertical centre, to stay in whole numbers.
int64_t CentreTwiceY(const PixelRect& r) { return int64_t(r.top) + r.bottom; }

// No display stands this far out; beyond it the stage's sums could overflow.
bool Reasonable(const PixelRect& r) {
  constexpr int kFar = 1 << 24;
  return r.left > -kFar && r.top > -kFar && r.right < kFar && r.bottom < kFar;
}

}  // namespace

MonitorLayout ArrangeMonitors(std::span<const MonitorArea> areas) {
  MonitorLayout layout;
  std::vector<MonitorArea> usable;
  usable.reserve(areas.size());
  for (const MonitorArea& a : areas) {
    if (a.screen.Empty() || !Reasonable(a.screen)) continue;
    const bool copy = std::any_of(usable.begin(), usable.end(),
                                  [&](const MonitorArea& u) { return SameRect(u.screen, a.screen); });
    if (copy) {
      // A mirror keeps the primary flag of either copy.
      if (a.primary)
        for (MonitorArea& u : usable)
          if (SameRect(u.screen, a.screen)) u.primary = true;
      continue;
    }
    usable.push_back(a);
  }
  if (usable.empty()) return layout;

  // Reading order.
  std::vector<size_t> byTop(usable.size());
  // Sorting and grouping work on indices into usable, which must not change from here on.
  std::iota(byTop.begin(), byTop.end(), size_t(0));
  std::stable_sort(byTop.begin(), byTop.end(), [&](size_t a, size_t b) {
    const PixelRect &ra = usable[a].screen, &rb = usable[b].screen;
    return ra.top != rb.top ? ra.top < rb.top : ra.left < rb.left;
  });
  std::vector<size_t> reading;
  reading.reserve(usable.size());
  std::vector<bool> placed(usable.size(), false);
  for (size_t i = 0; i < byTop.size(); ++i) {
    const size_t head = byTop[i];
    if (placed[head]) continue;
    // Doubled to match CentreTwiceY. With a head spanning 0 to 1080 the limit is 2160: a monitor
    // from 500 to 1580 (sum 2080) joins the row, one from 600 to 1680 (sum 2280) starts a later
    // one.
    const int64_t rowBottomTwice = 2 * int64_t(usable[head].screen.bottom);
    const size_t rowStart = reading.size();
    // Starting at i is enough, as everything before it is already placed. The head always passes
    // its own test because its area is not empty, so each row gets at least one monitor.
    for (size_t j = i; j < byTop.size(); ++j) {
      const size_t m = byTop[j];
      if (placed[m] || CentreTwiceY(usable[m].screen) >= rowBottomTwice) continue;
      placed[m] = true;
      reading.push_back(m);
    }
    std::stable_sort(reading.begin() + ptrdiff_t(rowStart), reading.end(), [&](size_t a, size_t b) {
      const PixelRect &ra = usable[a].screen, &rb = usable[b].screen;
      return ra.left != rb.left ? ra.left < rb.left : ra.top < rb.top;
    });
  }

  auto primary = std::find_if(reading.begin(), reading.end(), [&](size_t m) { return usable[m].primary; });
  if (primary == reading.end())
    primary = std::find_if(reading.begin(), reading.end(),
                           [&](size_t m) { return usable[m].screen.left == 0 && usable[m].screen.top == 0; });
  if (primary == reading.end()) primary = reading.begin();
  std::rotate(reading.begin(), primary, primary + 1);  // the primary first, the rest keep their order

  PixelRect stage = usable[reading.front()].screen;
  for (const size_t m : reading) {
    const PixelRect& r = usable[m].screen;
    stage.left = std::min(stage.left, r.left);
    stage.top = std::min(stage.top, r.top);
    stage.right = std::max(stage.right, r.right);
    stage.bottom = std::max(stage.bottom, r.bottom);
  }
  layout.stage = stage;
  layout.monitors.reserve(reading.size());
  for (const size_t m : reading) {
    const PixelRect& r = usable[m].screen;
    Monitor monitor;
    monitor.screen = r;
    monitor.stage = PixelRect{r.left - stage.left, r.top - stage.top, r.right - stage.left, r.bottom - stage.top};
    // Set from the position alone, so exactly one monitor is primary even when the system flagged
    // several or none.
    monitor.primary = m == reading.front();
    layout.monitors.push_back(monitor);
  }
  return layout;
}

// The primary flags need no comparison for layouts from ArrangeMonitors: there the first monitor
// is the primary, so a change of primary shows as a change of order.
bool SameLayout(const MonitorLayout& a, const MonitorLayout& b) {
  if (a.monitors.size() != b.monitors.size() || !SameRect(a.stage, b.stage)) return false;
  for (size_t i = 0; i < a.monitors.size(); ++i)
    if (!SameRect(a.monitors[i].screen, b.monitors[i].screen)) return false;
  return true;
}

std::optional<MonitorPlacement> PlaceOnMonitor(int32_t width, int32_t height, float w, float h, bool fitted) {
  const float mw = static_cast<float>(width);
  const float mh = static_cast<float>(height);
  float dw = w, dh = h;
  if (fitted) {
    // Only the picture's own orientation decides which side meets the monitor.
    if (w > h) {
      dw = mw;
      // A 4000 by 3000 picture on a 1920 by 1080 monitor gets height 3000 * 1920 / 4000 = 1440, so
      // y becomes -180 and the picture overhangs top and bottom.
      const float scaled = h * mw;  // the multiplication first, each step in single precision
      dh = scaled / w;
    } else {
      if (h == 0.0f) return std::nullopt;
      const float scaled = w * mh;
      dw = scaled / h;
      dh = mh;
    }
  }
  const float halfX = (mw - dw) / 2.0f;
  const float halfY = (mh - dh) / 2.0f;
  // Position and size are rounded separately, so an odd remainder leaves uneven margins: width
  // 1001 on 1920 gives x = 460 (from 459.5) and 459 pixels on the right.
  const auto x = RoundHalfEvenChecked(halfX), y = RoundHalfEvenChecked(halfY), pw = RoundHalfEvenChecked(dw),
             ph = RoundHalfEvenChecked(dh);
  if (!x || !y || !pw || !ph) return std::nullopt;
  return MonitorPlacement{*x, *y, *pw, *ph};
}

MonitorCut CutToMonitor(int32_t width, int32_t height, const MonitorPlacement& p) {
  const int64_t mw = std::max(width, 0), mh = std::max(height, 0);
  const int64_t left = std::clamp<int64_t>(p.x, 0, mw), top = std::clamp<int64_t>(p.y, 0, mh);
  // Added in 64 bits, since x plus width can exceed 32. A negative size counts as zero and ends in
  // the empty cut below.
  const int64_t right = std::clamp<int64_t>(int64_t(p.x) + std::max(p.width, 0), 0, mw);
  const int64_t bottom = std::clamp<int64_t>(int64_t(p.y) + std::max(p.height, 0), 0, mh);
  MonitorCut cut;
  if (right <= left || bottom <= top) return cut;
  cut.visible = PixelRect{int(left), int(top), int(right), int(bottom)};
  // Zero unless the picture starts left of the monitor; likewise for fromY, where y = -180 gives
  // 180 hidden rows.
  cut.fromX = int32_t(left - p.x);
  cut.fromY = int32_t(top - p.y);
  return cut;
}

PixelRect OnStage(const Monitor& monitor, const PixelRect& inMonitor) {
  if (inMonitor.Empty()) return PixelRect{};
  return PixelRect{monitor.stage.left + inMonitor.left, monitor.stage.top + inMonitor.top,
                   monitor.stage.left + inMonitor.right, monitor.stage.top + inMonitor.bottom};
}

}  // namespace sorvane
