/*
 * Turns what a decoder yields in its stored orientation into upright pixels in the caller's plane,
 * scaled or at their own size. Opening picks a decoder from the file's content and records the
 * upright size. A draw then checks its rectangle and the staging budget, maps the upright
 * rectangle back to a stored one, has the decoder fill it, turns it if needed and lays it over the
 * target when there is alpha. Draws fail until a file has been opened successfully.
 */
#include "pictures/picture_source_win.h"

#include <utility>

#include "base/alpha_composite.h"
#include "pictures/exif_orientation.h"
#include "pictures/picture_decoders_win.h"
#include "pictures/picture_header.h"
#include "pictures/staging_budget.h"
#include "platform/file_read_win.h"

namespace sorvane {
namespace {

// Within the staging budget: what drawing takes besides, for a decoder that decodes as it draws.
bool MayDraw(int64_t decoding, int64_t besides) {
  // A decoding cost of 0 passes whatever besides is. The sum is formed only after decoding has
  // passed alone.
  return decoding == 0 || (WithinStagingBudget(decoding) && WithinStagingBudget(decoding + besides));
}

}  // namespace

PictureSource::PictureSource() noexcept = default;
PictureSource::~PictureSource() = default;
// The source moved from is left empty: no decoder, size 0 x 0, no error.
PictureSource::PictureSource(PictureSource&& other) noexcept
    : decoded_(std::move(other.decoded_)),
      width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)),
      error_(std::exchange(other.error_, PictureError::None)) {}
PictureSource& PictureSource::operator=(PictureSource&& other) noexcept {
  if (this != &other) {
    decoded_ = std::move(other.decoded_);
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
    error_ = std::exchange(other.error_, PictureError::None);
  }
  return *this;
}

// decoded_ is set last, so a source that tests true has its size filled in, and every early return
// hands back one that tests false with its error set.
PictureSource PictureSource::Open(const std::wstring& path) noexcept {
  PictureSource source;
  try {
    FileReader file;
    if (const FileRead opened = file.Open(path.c_str()); opened != FileRead::Ok) {
      source.error_ = ReadError(opened);
      return source;
    }
    if (file.size() > kMaxPictureFileBytes) {
      source.error_ = PictureError::Unreadable;
      return source;
    }
    if (const FileRead read = file.ReadTo(kFirstHeadBytes); read != FileRead::Ok) {
      source.error_ = ReadError(read);
      return source;
    }
    DecoderOpened opened = OpenThroughDecoderTable(file);
    if (!opened.source) {
      source.error_ = opened.error == PictureError::None ? PictureError::NotAPicture : opened.error;
      return source;
    }
    const DecoderSource& s = *opened.source;
    const bool swap = SwapsSides(s.orientation());
    source.width_ = swap ? s.height() : s.width();
    source.height_ = swap ? s.width() : s.height();
    source.decoded_ = std::move(opened.source);
  } catch (...) {
    source.error_ = PictureError::NoMemory;
  }
  return source;
}

bool PictureSource::DrawScaled(const PixelPlane& dst) noexcept {
  return DrawScaledPart(dst.width, dst.height, PixelRect{0, 0, dst.width, dst.height}, dst);
}

// width x height is the size of the whole scaled picture, and part is the piece of it that dst
// receives. For 800 x 600 and part (400, 0, 800, 300), dst must be 400 x 300.
bool PictureSource::DrawScaledPart(int width, int height, const PixelRect& part, const PixelPlane& dst) noexcept {
  if (!decoded_ || !dst.bits || part.Empty() || part.left < 0 || part.top < 0 || part.right > width ||
      part.bottom > height || dst.width != part.Width() || dst.height != part.Height())
    return false;
  DecoderSource& s = *decoded_;
  if (!MayDraw(s.DrawingBytes(dst.width, dst.height), 0)) return false;
  const Orientation orientation = s.orientation();
  // Scaling then turning gives what turning then scaling would: both axes are
  // resampled independently and symmetrically.
  auto draw = [&](const PixelPlane& into) {
    if (orientation == 1) return s.ScaleStored(width, height, part, into, false);
    const bool swap = SwapsSides(orientation);
    // The decoder scales before the turn, so the sides are swapped for it: 300 x 400 upright is
    // asked for as 400 x 300 stored.
    const int storedWidth = swap ? height : width, storedHeight = swap ? width : height;
    const PixelRect stored = StoredRectOf(orientation, storedWidth, storedHeight, part);
    OwnedPlane turned;
    return turned.Make(stored.Width(), stored.Height()) &&
           s.ScaleStored(storedWidth, storedHeight, stored, turned.plane(), false) &&
           TurnUpright(orientation, turned.plane(), into);
  };
  if (s.alpha() == PictureAlpha::None) return draw(dst);
  // Drawn premultiplied with its alpha and laid over dst: upright, row by row
  // as the rows are finished.
  if (orientation == 1) return s.ScaleStored(width, height, part, dst, true);
  // dst must keep its pixels until the overlay is complete, so a turned picture with alpha is
  // built in its own plane first; a failed draw returns before dst is touched.
  OwnedPlane over;
  if (!over.Make(dst.width, dst.height) || !draw(over.plane())) return false;
  CompositeOver(dst, over.plane(), true);
  return true;
}

bool PictureSource::HasAlpha() const noexcept { return decoded_ && decoded_->alpha() != PictureAlpha::None; }

void PictureSource::StopWhen(const std::atomic<bool>* stop) noexcept {
  if (decoded_) decoded_->StopWhen(stop);
}

bool PictureSource::DrawRegion(const PixelRect& region, const PixelPlane& dst) noexcept {
  if (!decoded_ || !dst.bits || region.Empty() || region.left < 0 || region.top < 0 || region.right > width_ ||
      region.bottom > height_ || dst.width != region.Width() || dst.height != region.Height())
    return false;
  DecoderSource& s = *decoded_;
  const Orientation orientation = s.orientation();
  const bool alpha = s.alpha() != PictureAlpha::None;
  const PixelRect stored = StoredRectOf(orientation, s.width(), s.height(), region);
  // Turning needs a second buffer at 4 bytes a pixel: a stored region of 1000 x 500 adds 2,000,000
  // bytes to the decoder's own cost. Orientation 1 needs none.
  const int64_t turned = orientation == 1 ? 0 : int64_t(stored.Width()) * stored.Height() * 4;
  if (!MayDraw(s.DrawingBytes(alpha ? dst.width : 0, alpha ? dst.height : 0), turned)) return false;
  // The stored pixels of the region, upright, into plane.
  auto read = [&](const PixelPlane& into) {
    if (orientation == 1) return s.ReadStored(stored, into);
    OwnedPlane part;
    return part.Make(stored.Width(), stored.Height()) && s.ReadStored(stored, part.plane()) &&
           TurnUpright(orientation, part.plane(), into);
  };
  if (!alpha) return read(dst);
  OwnedPlane over;
  if (!over.Make(dst.width, dst.height) || !read(over.plane())) return false;
  // ReadStored hands over alpha as the decoder keeps it, so the composite is told whether the
  // colours are premultiplied; DrawScaledPart passes true outright because scaled pixels come
  // premultiplied.
  CompositeOver(dst, over.plane(), s.alpha() == PictureAlpha::Premultiplied);
  return true;
}

}  // namespace sorvane
