// The settings dialog's thumbnail: the picture of the selected row decoded into
// the loading box, no larger than a few thumbnails need, and drawn by area mean
// into the thumbnail box with its raised edge.
#include <windows.h>

#include <algorithm>

#include "base/plane_scale.h"
#include "dialog/settings_dialog_window_win.h"
#include "pictures/picture_source_win.h"
#include "platform/file_lister_win.h"
#include "platform/text_win.h"
#include "ui/cursors_win.h"

namespace sorvane::dialog {
namespace {

// A picture with alpha is laid over what the plane holds: the thumbnail box's background.
void FillWithBoxBackground(const PixelPlane& plane) {
  const uint32_t c = FindControl(role::kThumbnailBox)->backColour;
  const COLORREF rgb = c == kNoColour ? GetSysColor(COLOR_BTNFACE) : c & kSystemColour ? GetSysColor(int(c & 0xFF)) : c;
  for (int y = 0; y < plane.height; ++y)
    for (uint8_t* p = plane.Row(y); p < plane.Row(y) + 4 * plane.width; p += 4)
      p[0] = GetBValue(rgb), p[1] = GetGValue(rgb), p[2] = GetRValue(rgb), p[3] = 0;
}

}  // namespace

void SettingsDialog::StepList(ListStep step) {
  const int selected = fileList_.Selected();
  // A page leaves one row of the last page in sight, as a list box's own keys do.
  const int to = RowAfterStep(step, selected, fileList_.Count(), fileList_.VisibleRows() - 1);
  if (to < 0 || to == selected) return;
  fileList_.Select(to);
  Preview();  // what a click on the row runs
}

void SettingsDialog::Preview() {
  const int selected = fileList_.Selected();
  if (selected < 0 || !thumbnailBox_) return;
  ui::SetBusyPointer(true);
  ShowWindow(thumbnailBox_->hwnd(), SW_HIDE);
  const std::u16string path = model_.PreviewPath(selected, FromWide(fileList_.Row(selected)));
  // A picture that cannot be loaded leaves the one before in the loading box,
  // which keeps a few times the thumbnail's size rather than a photo's.
  const int thumbnailSide = Px(FindControl(role::kThumbnailBox)->width);
  PictureSource source = PictureSource::Open(ListedFilePath(ToWide(path)));
  if (source) {
    const Thumbnail keep = ThumbnailSize(source.width(), source.height(), 4 * thumbnailSide);
    // A very thin picture's short side rounds to no pixels; it keeps one.
    const int keepWidth = std::max(1, keep.pixelWidth), keepHeight = std::max(1, keep.pixelHeight);
    const bool whole = keepWidth >= source.width() || keepHeight >= source.height();
    DibSection kept = whole ? DibSection::Create(source.width(), source.height())
                            : DibSection::Create(keepWidth, keepHeight);
    if (kept) FillWithBoxBackground(kept.plane());
    if (kept && (whole ? source.DrawRegion(PixelRect{0, 0, source.width(), source.height()}, kept.plane())
                       : source.DrawScaled(kept.plane()))) {
      loadingBox_ = std::move(kept);
      pictureSize_ = SIZE{source.width(), source.height()};
    }
  }
  DrawThumbnail();
  ShowWindow(thumbnailBox_->hwnd(), SW_SHOW);
  thumbnailBox_->Redraw();
  ui::SetBusyPointer(false);
}

void SettingsDialog::DrawThumbnail() {
  const int w = pictureSize_.cx ? pictureSize_.cx : loadingBox_ ? loadingBox_.width() : 0;
  const int h = pictureSize_.cy ? pictureSize_.cy : loadingBox_ ? loadingBox_.height() : 0;
  const Thumbnail t = model_.OnPictureMeasured(w, h, Px(FindControl(role::kThumbnailBox)->width));
  RECT place{};
  GetWindowRect(thumbnailBox_->hwnd(), &place);
  MapWindowPoints(nullptr, GetParent(thumbnailBox_->hwnd()), reinterpret_cast<POINT*>(&place), 2);
  thumbnailBox_->Place(RECT{place.left, place.top, place.left + t.pixelWidth, place.top + t.pixelHeight});
  if (thumbnailBox_->image() && loadingBox_) {
    // The area mean rather than the stretch: a photo's thumbnail without stairs.
    const PixelPlane& k = thumbnailBox_->image().plane();
    GdiFlush();
    try {
      ScalePlane(loadingBox_.plane(), PixelPlane{k.bits, std::min(t.pixelWidth, k.width),
                                                 std::min(t.pixelHeight, k.height), k.stride});
    } catch (...) {
    }
  }
  DrawRaisedEdge(*thumbnailBox_, EDGE_RAISED);
  thumbnailShown_ = true;
}

}  // namespace sorvane::dialog
