#pragma once
// One picture as a decoder of the decoder table (picture_decoders_win.cpp)
// gives it: its stored size, the Exif turn that stands it upright and its
// alpha, and its pixels on demand, at their own size or any part of them
// scaled. The picture source turns and lays them; each decoder's adapter only
// decodes. Usable on the one thread that opened it, which holds a ComScope.
#include <atomic>
#include <cstdint>
#include <functional>

#include "base/pixel_plane.h"
#include "pictures/exif_orientation.h"

namespace sorvane {

enum class PictureAlpha : uint8_t { None, Straight, Premultiplied };

class DecoderSource {
 public:
  virtual ~DecoderSource() = default;
  DecoderSource(const DecoderSource&) = delete;
  DecoderSource& operator=(const DecoderSource&) = delete;

  int width() const noexcept { return width_; }  // as stored
  int height() const noexcept { return height_; }
  Orientation orientation() const noexcept { return orientation_; }
  PictureAlpha alpha() const noexcept { return alpha_; }
  // Once *stop is true, a draw gives up at its next band, failing. stop outlives the source.
  void StopWhen(const std::atomic<bool>* stop) noexcept { stop_ = stop; }

  // The memory that drawing destWidth x destHeight (0 x 0: at its own size)
  // takes, held to the staging budget, for a decoder that decodes as it draws;
  // 0 for a picture decoded whole when it was opened.
  virtual int64_t DrawingBytes(int64_t destWidth, int64_t destHeight) const noexcept {
    (void)destWidth, (void)destHeight;
    return 0;
  }
  // The stored pixels of rect (inside the stored picture) into plane, of rect's
  // size, four bytes a pixel; the fourth is the alpha as alpha() says.
  [[nodiscard]] virtual bool ReadStored(const PixelRect& rect, const PixelPlane& plane) noexcept = 0;
  // The part `window` of the stored picture scaled to width x height into plane
  // (the window's size): the area mean when shrinking, smooth when growing.
  // With alpha: premultiplied with the alpha in the fourth byte, or with `over`
  // laid over what plane holds by it, row by row.
  [[nodiscard]] virtual bool ScaleStored(int width, int height, const PixelRect& window, const PixelPlane& plane,
                                         bool over) noexcept = 0;

 protected:
  DecoderSource(int width, int height, Orientation orientation, PictureAlpha alpha) noexcept
      : width_(width), height_(height), orientation_(orientation), alpha_(alpha) {}
  const std::atomic<bool>* stop() const noexcept { return stop_; }
  bool Stopped() const noexcept { return stop_ && stop_->load(std::memory_order_relaxed); }

  // Fills band (the columns asked, rows.Height() rows, four bytes a pixel) with
  // the stored pixels of rows; false on failure.
  using BandReader = std::function<bool(const PixelRect& rows, const PixelPlane& band)>;
  // ScaleStored for a decoder that hands out rows of a window: only the rows
  // and columns the window draws from are read, a band of a few megabytes at a
  // time, straight alpha premultiplied as it arrives.
  [[nodiscard]] bool ScaleInBands(int width, int height, const PixelRect& window, const PixelPlane& plane, bool over,
                                  const BandReader& read) noexcept;

 private:
  int width_, height_;
  Orientation orientation_;
  PictureAlpha alpha_;
  const std::atomic<bool>* stop_ = nullptr;
};

}  // namespace sorvane
