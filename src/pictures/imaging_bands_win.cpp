// The decoder table's entry for every content beyond the classic kinds and
// JPEG (PNG, TIFF, WebP, HEIC, ... whatever the imaging component decodes):
// its first frame read band by band in sRGB where the component converts
// colours, with its alpha, premultiplied or straight, and its Exif turn from
// the frame's metadata.
#include <algorithm>
#include <memory>

#include "pictures/imaging_rows_win.h"
#include "pictures/picture_decoders_win.h"
#include "pictures/staging_budget.h"
#include "platform/wic_imaging_win.h"

namespace sorvane {
namespace {

class ImagingBands final : public DecoderSource {
 public:
  ImagingBands(WicFrame wic, Orientation orientation, const WicFrame::Format& native) noexcept
      : DecoderSource(int(std::min<UINT>(wic.width, INT32_MAX / 8)), int(std::min<UINT>(wic.height, INT32_MAX / 8)),
                      orientation,
                      !native.alpha         ? PictureAlpha::None
                      : native.premultiplied ? PictureAlpha::Premultiplied
                                             : PictureAlpha::Straight),
        wic_(std::move(wic)),
        format_(!native.alpha         ? kWicPixelFormat32bppBGR
                : native.premultiplied ? kWicPixelFormat32bppPBGRA
                                       : kWicPixelFormat32bppBGRA),
        decoderBytesPerPixel_(native.bytesPerPixel) {}

  int64_t DrawingBytes(int64_t destWidth, int64_t destHeight) const noexcept override {
    return ImagingStagingBytes(width(), height(), decoderBytesPerPixel_, destWidth, destHeight,
                               alpha() != PictureAlpha::None);
  }

  bool ReadStored(const PixelRect& rect, const PixelPlane& plane) noexcept override {
    return ReadImagingRows(wic_.ConvertedToSrgb(format_).get(), rect, plane, stop());
  }

  bool ScaleStored(int width, int height, const PixelRect& window, const PixelPlane& plane,
                   bool over) noexcept override {
    if (Stopped()) return false;
    const ComRef<IWICBitmapSource> converter = wic_.ConvertedToSrgb(format_);
    if (!converter) return false;
    return ScaleInBands(width, height, window, plane, over, [&](const PixelRect& rows, const PixelPlane& band) {
      const WICRect part{rows.left, rows.top, rows.Width(), rows.Height()};
      const UINT stride = UINT(band.stride);
      return SUCCEEDED(converter->CopyPixels(&part, stride, stride * UINT(rows.Height()), band.bits));
    });
  }

 private:
  WicFrame wic_;
  GUID format_;
  int decoderBytesPerPixel_;
};

PictureError ErrorOf(HeadVerdict verdict) {
  return verdict == HeadVerdict::TooLarge ? PictureError::TooLarge : PictureError::NotAPicture;
}

}  // namespace

DecoderOpened OpenImagingInBands(FileReader& file, PictureContent) {
  const auto plan = [&file](bool moreInFile) {
    const std::string& head = file.head();
    return PlanImaging(reinterpret_cast<const uint8_t*>(head.data()), head.size(), moreInFile);
  };
  HeadVerdict head = plan(!file.whole() && int64_t(file.head().size()) < kPictureHeadBytes);
  if (head == HeadVerdict::ReadOn) {
    if (const FileRead read = file.ReadTo(kPictureHeadBytes); read != FileRead::Ok) return DecoderFailed(ReadError(read));
    head = plan(false);
  }
  if (head != HeadVerdict::Fits) return DecoderFailed(ErrorOf(head));
  WicFrame wic = WicFrame::Open(file.Stream().get());
  if (!wic) return DecoderFailed(PictureError::NotAPicture);
  const WicFrame::Format native = wic.NativeFormat();
  if (const HeadVerdict v = ImagingFrameVerdict(wic.width, wic.height, native.bytesPerPixel); v != HeadVerdict::Fits)
    return DecoderFailed(ErrorOf(v));
  const int turn = wic.ExifOrientation();
  DecoderOpened opened;
  opened.source = std::make_unique<ImagingBands>(std::move(wic), turn >= 1 && turn <= 8 ? turn : 1, native);
  return opened;
}

}  // namespace sorvane
