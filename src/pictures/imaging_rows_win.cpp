/*
 * Copies a rectangle of an imaging source into a pixel plane band by band, looking for a stop
 * request before each.
 */
#include "pictures/imaging_rows_win.h"

#include <algorithm>

#include "pictures/staging_budget.h"

namespace sorvane {

bool ReadImagingRows(IWICBitmapSource* source, const PixelRect& rect, const PixelPlane& plane,
                     const std::atomic<bool>* stop) noexcept {
  if (!source) return false;
  const int bandRows = BandRows(rect.Width(), rect.Height());
  for (int y = 0; y < rect.Height(); y += bandRows) {
    if (stop && stop->load(std::memory_order_relaxed)) return false;
    const int rows = std::min(bandRows, rect.Height() - y);
    const WICRect part{rect.left, rect.top + y, rect.Width(), rows};
    const UINT stride = UINT(plane.stride);
    // The last row counts its pixels only, not its full stride: width 90, stride 400 and 10 rows
    // give 3600 + 360 = 3960 bytes.
    const UINT size = stride * UINT(rows - 1) + UINT(rect.Width()) * 4;
    if (FAILED(source->CopyPixels(&part, stride, size, plane.Row(y)))) return false;
  }
  return true;
}

}  // namespace sorvane
