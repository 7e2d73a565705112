#include "pictures/decoder_source_win.h"

#include <algorithm>

#include "base/alpha_composite.h"
#include "base/plane_scale.h"
#include "pictures/staging_budget.h"

namespace sorvane {

bool DecoderSource::ScaleInBands(int width, int height, const PixelRect& window, const PixelPlane& plane, bool over,
                                 const BandReader& read) noexcept {
  try {
    // With alpha: colours scaled premultiplied (no fringes of the colour
    // under transparent pixels), the alpha scaled alike beside them.
    const bool alpha = alpha_ != PictureAlpha::None;
    const FourthByte fourth = alpha ? FourthByte::Scaled : FourthByte::Zero;
    auto lay = [&plane](int y, const PixelPlane& row) {
      CompositeOver(PixelPlane{plane.Row(y), plane.width, 1, plane.stride}, row, true);
    };
    PlaneScaler scaler = over ? PlaneScaler(width_, height_, width, height, window, lay, BestScaleKernel(), fourth)
                              : PlaneScaler(width_, height_, width, height, window, plane, BestScaleKernel(), fourth);
    const PlaneScaler::Span rows = scaler.SourceRows(), columns = scaler.SourceColumns();
    const int bandRows = BandRows(columns.Size(), rows.Size());
    OwnedPlane band;
    if (!band.Make(columns.Size(), bandRows)) return false;
    scaler.SkipUnneededRows();
    for (int y = rows.first; y < rows.end; y += bandRows) {
      if (Stopped()) return false;
      const int count = std::min(bandRows, rows.end - y);
      const PixelPlane rowsRead{band.data(), columns.Size(), count, band.plane().stride};
      if (!read(PixelRect{columns.first, y, columns.end, y + count}, rowsRead)) return false;
      if (alpha_ == PictureAlpha::Straight) PremultiplyPlane(rowsRead);
      scaler.AddRows(rowsRead);
    }
    return scaler.Done();
  } catch (...) {
    return false;
  }
}

}  // namespace sorvane
