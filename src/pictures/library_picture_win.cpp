/*
 * Draws part of a picture by running the library's decode afresh for each call, into a sink that
 * keeps what is wanted. ReadStored decodes at stored size and copies a rectangle; ScaleStored lets
 * the library shrink first and passes the rows to a scaler. Either sink ends the decode early by
 * returning false from Rows, so both callers accept Stopped as well as Decoded and let the sink's
 * Done decide.
 */
#include "pictures/library_picture_win.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "base/alpha_composite.h"
#include "base/plane_scale.h"

namespace sorvane {
namespace {

// The rows of rect, as stored, copied into plane as they pass.
class RectSink final : public DecodedRowSink {
 public:
  RectSink(const PixelRect& rect, const PixelPlane& plane, int width, int height) noexcept
      : rect_(rect), plane_(plane), width_(width), height_(height) {}
  // The rect counts stored pixels, so rows of a shrunk decode would not line up with it.
  bool Begin(int width, int height, bool) noexcept override { return width == width_ && height == height_; }
  bool Rows(int firstRow, const PixelPlane& rows) noexcept override {
    // With rect rows 10 to 19 and a band of 16 from row 0, rows 10 to 15 go to plane rows 0 to 5,
    // and the next band gives 16 to 19. A band wholly above the rect copies nothing.
    const int from = std::max(firstRow, rect_.top), to = std::min(firstRow + rows.height, rect_.bottom);
    for (int y = from; y < to; ++y)
      std::memcpy(plane_.Row(y - rect_.top), rows.At(rect_.left, y - firstRow), size_t(rect_.Width()) * 4);
    done_ = std::max(done_, to);
    return done_ < rect_.bottom;  // nothing below the rect is decoded
  }
  bool Done() const noexcept { return done_ >= rect_.bottom; }

 private:
  PixelRect rect_;
  PixelPlane plane_;
  int width_, height_;
  int done_ = 0;
};

// The rows, as the library shrank them, into the scaler of the window.
class ScalingSink final : public DecodedRowSink {
 public:
  ScalingSink(int width, int height, const PixelRect& window, const PixelPlane& plane, bool over, bool alpha,
              const std::atomic<bool>* stop) noexcept
      : width_(width), height_(height), window_(window), plane_(plane), over_(over), alpha_(alpha), stop_(stop) {}

  // The scaler is made here because the library's shrink is known only now: 2000 x 1500 drawn at
  // 600 x 450 may arrive as 1000 x 750, and the scaler does the rest.
  bool Begin(int width, int height, bool alpha) noexcept override {
    if (alpha && !alpha_) return false;  // an opaque picture's rows give 255 there
    try {
      // With alpha: colours scaled premultiplied, the alpha scaled beside them.
      const FourthByte fourth = alpha_ ? FourthByte::Scaled : FourthByte::Zero;
      if (over_) {
        const PixelPlane plane = plane_;
        auto lay = [plane](int y, const PixelPlane& row) {
          CompositeOver(PixelPlane{plane.Row(y), plane.width, 1, plane.stride}, row, true);
        };
        scaler_ = std::make_unique<PlaneScaler>(width, height, width_, height_, window_, lay, BestScaleKernel(), fourth);
      } else {
        scaler_ = std::make_unique<PlaneScaler>(width, height, width_, height_, window_, plane_, BestScaleKernel(),
                                                fourth);
      }
      return true;
    } catch (...) {
      return false;  // the scaler's rows could not be had
    }
  }
  bool Rows(int, const PixelPlane& rows) noexcept override {
    // A cancelled decode leaves the scaler unfinished, so Done stays false and the caller reports
    // failure.
    if (!scaler_ || (stop_ && stop_->load(std::memory_order_relaxed))) return false;
    if (alpha_) PremultiplyPlane(rows);
    scaler_->AddRows(rows);
    return !scaler_->Done();  // the rows below the window are not decoded
  }
  bool Done() const noexcept { return scaler_ && scaler_->Done(); }

 private:
  int width_, height_;
  PixelRect window_;
  PixelPlane plane_;
  bool over_, alpha_;
  const std::atomic<bool>* stop_;
  std::unique_ptr<PlaneScaler> scaler_;
};

}  // namespace

bool LibraryPicture::ReadStored(const PixelRect& rect, const PixelPlane& plane) noexcept {
  // RectSink does not check columns, so the rect must lie inside the picture. An empty one at the
  // top would count as done before any row came.
  if (rect.Empty() || rect.left < 0 || rect.top < 0 || rect.right > width() || rect.bottom > height() || Stopped())
    return false;
  RectSink sink(rect, plane, width(), height());
  const DecodeOutcome outcome = Decode(0, 0, sink);
  return (outcome == DecodeOutcome::Decoded || outcome == DecodeOutcome::Stopped) && sink.Done();
}

bool LibraryPicture::ScaleStored(int width, int height, const PixelRect& window, const PixelPlane& plane,
                                 bool over) noexcept {
  if (width <= 0 || height <= 0 || Stopped()) return false;
  ScalingSink sink(width, height, window, plane, over, alpha() != PictureAlpha::None, stop());
  const DecodeOutcome outcome = Decode(width, height, sink);
  return (outcome == DecodeOutcome::Decoded || outcome == DecodeOutcome::Stopped) && sink.Done();
}

}  // namespace sorvane
