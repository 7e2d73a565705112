#include "pictures/picture_source_win.h"

#include <cstring>
#include <utility>

#include "base/plane_scale.h"

namespace sorvane {

struct PictureSource::State {
  PictureImage image;
};

PictureSource::PictureSource() noexcept = default;
PictureSource::~PictureSource() = default;
PictureSource::PictureSource(PictureSource&& other) noexcept
    : state_(std::move(other.state_)),
      width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)),
      error_(std::exchange(other.error_, PictureError::None)) {}
PictureSource& PictureSource::operator=(PictureSource&& other) noexcept {
  if (this != &other) {
    state_ = std::move(other.state_);
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
    error_ = std::exchange(other.error_, PictureError::None);
  }
  return *this;
}

PictureSource PictureSource::Open(const std::wstring& path) noexcept {
  PictureSource source;
  try {
    auto state = std::make_unique<State>();
    state->image = LoadPictureImage(path);
    if (!state->image.image) {
      source.error_ = state->image.error == PictureError::None ? PictureError::NotAPicture : state->image.error;
      return source;
    }
    source.width_ = state->image.image.width();
    source.height_ = state->image.image.height();
    source.state_ = std::move(state);
  } catch (...) {
    source.error_ = PictureError::NoMemory;
  }
  return source;
}

bool PictureSource::DrawScaled(const PixelPlane& dst) noexcept {
  if (!state_ || !dst.bits || dst.width <= 0 || dst.height <= 0) return false;
  GdiFlush();
  try {
    ScalePlane(state_->image.image.plane(), dst);
  } catch (...) {
    return false;  // its working rows could not be had
  }
  return true;
}

bool PictureSource::DrawRegion(const PixelRect& region, const PixelPlane& dst) noexcept {
  if (!state_ || !dst.bits || region.Empty() || region.left < 0 || region.top < 0 || region.right > width_ ||
      region.bottom > height_ || dst.width != region.Width() || dst.height != region.Height())
    return false;
  GdiFlush();
  const PixelPlane& src = state_->image.image.plane();
  for (int y = 0; y < dst.height; ++y)
    std::memcpy(dst.Row(y), src.At(region.left, region.top + y), size_t(dst.width) * 4);
  return true;
}

}  // namespace sorvane
