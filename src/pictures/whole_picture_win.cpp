// The decoder table's entry for the classic kinds (BMP, GIF, metafiles) and a
// JPEG the imaging component would not read in bands: the whole file in
// memory, decoded whole at its own size by the system's picture loader (then
// the imaging component, whole, for a JPEG the loader refuses).
#include <cstring>
#include <memory>

#include "base/plane_scale.h"
#include "pictures/picture_decoders_win.h"

namespace sorvane {
namespace {

class WholePicture final : public DecoderSource {
 public:
  WholePicture(DibSection image, Orientation orientation) noexcept
      : DecoderSource(image.width(), image.height(), orientation, PictureAlpha::None), image_(std::move(image)) {}

  bool ReadStored(const PixelRect& rect, const PixelPlane& plane) noexcept override {
    GdiFlush();
    const PixelPlane& src = image_.plane();
    for (int y = 0; y < rect.Height(); ++y)
      std::memcpy(plane.Row(y), src.At(rect.left, rect.top + y), size_t(rect.Width()) * 4);
    return true;
  }

  bool ScaleStored(int width, int height, const PixelRect& window, const PixelPlane& plane, bool) noexcept override {
    GdiFlush();
    try {
      PlaneScaler scaler(this->width(), this->height(), width, height, window, plane, BestScaleKernel());
      scaler.AddRows(image_.plane());
      return scaler.Done();
    } catch (...) {
      return false;  // the scaler's rows could not be had
    }
  }

 private:
  DibSection image_;
};

}  // namespace

DecoderOpened OpenWholePicture(FileReader& file, PictureContent content) {
  {
    const std::string& head = file.head();
    const auto* bytes = reinterpret_cast<const uint8_t*>(head.data());
    switch (PlanWhole(bytes, head.size(), file.size())) {  // before the rest is read
      case HeadVerdict::Fits:
      case HeadVerdict::ReadOn: break;
      case HeadVerdict::TooLarge: return DecoderFailed(PictureError::TooLarge);
      case HeadVerdict::NoPixels: return DecoderFailed(PictureError::NotAPicture);
    }
  }
  const Orientation orientation =
      content == PictureContent::Jpeg
          ? JpegExifOrientation(reinterpret_cast<const uint8_t*>(file.head().data()), file.head().size())
          : 1;
  std::string bytes;
  if (const FileRead read = file.TakeAll(bytes); read != FileRead::Ok) return DecoderFailed(ReadError(read));
  PictureImage image = DecodePictureBytes(std::move(bytes));
  if (!image.image) return DecoderFailed(image.error == PictureError::None ? PictureError::NotAPicture : image.error);
  DecoderOpened opened;
  opened.source = std::make_unique<WholePicture>(std::move(image.image), orientation);
  return opened;
}

}  // namespace sorvane
