#pragma once
// A picture file opened for the stage: its upright size is known at once, its pixels are
// decoded on demand and no larger than asked. The file is opened once and its bytes read
// once; its content chooses the decoder (picture_decoders_win.h), which this turns
// upright and lays by its alpha. Usable on any one thread that holds a ComScope.
#include <atomic>
#include <memory>
#include <string>

#include "base/pixel_plane.h"
#include "pictures/picture_loader_win.h"

namespace sorvane {

class DecoderSource;

class PictureSource {
 public:
  PictureSource() noexcept;
  ~PictureSource();
  PictureSource(PictureSource&& other) noexcept;
  PictureSource& operator=(PictureSource&& other) noexcept;
  PictureSource(const PictureSource&) = delete;
  PictureSource& operator=(const PictureSource&) = delete;

  static PictureSource Open(const std::wstring& path) noexcept;  // error() says why on failure
  PictureError error() const noexcept { return error_; }
  explicit operator bool() const noexcept { return bool(decoded_); }
  int width() const noexcept { return width_; }   // upright (Exif orientation applied), in pixels, as placed
  int height() const noexcept { return height_; }
  // Once *stop is true, a draw gives up at its next band, failing; for a thread
  // asked to end while it decodes. stop outlives the source.
  void StopWhen(const std::atomic<bool>* stop) noexcept;
  // Drawn by its alpha over what the target holds, so the target must hold only the desktop there.
  bool HasAlpha() const noexcept;

  // The whole upright picture scaled to exactly dst's size (area mean when shrinking, smooth when
  // growing). A picture of the imaging component with an alpha channel is laid over what dst holds
  // by its alpha; the classic kinds' transparent parts are black. False on failure (decoder error,
  // over the memory budget), dst then undefined.
  [[nodiscard]] bool DrawScaled(const PixelPlane& dst) noexcept;
  // The part `part` (inside width x height) of the picture scaled to width x height, into dst of the
  // part's size: the bytes DrawScaled would give there, without scaling what lies outside. False on
  // failure, or for a part outside the scaled picture or not of dst's size.
  [[nodiscard]] bool DrawScaledPart(int width, int height, const PixelRect& part, const PixelPlane& dst) noexcept;
  // The part `region` (upright picture pixels, inside the picture) at its own size into dst (the
  // region's size), pixel for pixel, laid over dst by its alpha as above. False on failure.
  [[nodiscard]] bool DrawRegion(const PixelRect& region, const PixelPlane& dst) noexcept;


 private:
  std::unique_ptr<DecoderSource> decoded_;
  int width_ = 0;
  int height_ = 0;
  PictureError error_ = PictureError::None;
};

}  // namespace sorvane
