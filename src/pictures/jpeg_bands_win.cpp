// The decoder table's JPEG entry: the imaging component's decoder read band by
// band, shrunk while it decodes where the decoder can (Wine's cannot), so a big
// photo is never held at full size by this program.
#include <algorithm>
#include <memory>

#include "base/pixel_widen.h"
#include "pictures/decoder_scaling_win.h"
#include "pictures/imaging_rows_win.h"
#include "pictures/picture_decoders_win.h"
#include "pictures/staging_budget.h"
#include "platform/wic_imaging_win.h"

namespace sorvane {
namespace {

class JpegBands final : public DecoderSource {
 public:
  JpegBands(WicFrame wic, Orientation orientation, int decoderBytesPerPixel, bool threeBytes) noexcept
      : DecoderSource(int(wic.width), int(wic.height), orientation, PictureAlpha::None),
        wic_(std::move(wic)),
        decoderBytesPerPixel_(decoderBytesPerPixel),
        threeBytes_(threeBytes) {}

  int64_t DrawingBytes(int64_t destWidth, int64_t) const noexcept override {
    return JpegStagingBytes(width(), height(), decoderBytesPerPixel_, destWidth);
  }

  bool ReadStored(const PixelRect& rect, const PixelPlane& plane) noexcept override {
    return ReadImagingRows(Converted().get(), rect, plane, stop());
  }

  bool ScaleStored(int width, int height, const PixelRect& window, const PixelPlane& plane,
                   bool over) noexcept override {
    if (ScaleThroughDecoder(wic_.frame.get(), this->width(), this->height(), width, height, window, plane, stop()))
      return true;
    if (Stopped()) return false;
    // A decoder of three bytes a pixel is read so and widened here, past the
    // component's converter.
    ComRef<IWICBitmapSource> converter;
    if (threeBytes_)
      wic_.frame->QueryInterface(__uuidof(IWICBitmapSource), reinterpret_cast<void**>(converter.put()));
    else
      converter = Converted();
    if (!converter) return false;
    return ScaleInBands(width, height, window, plane, over, [&](const PixelRect& rows, const PixelPlane& band) {
      const WICRect part{rows.left, rows.top, rows.Width(), rows.Height()};
      const UINT stride = UINT(band.stride), count = UINT(rows.Height());
      if (!threeBytes_) return SUCCEEDED(converter->CopyPixels(&part, stride, stride * count, band.bits));
      // Each row's three-byte pixels in the last three quarters of its four-byte row.
      const UINT w = UINT(rows.Width());
      if (FAILED(converter->CopyPixels(&part, stride, stride * (count - 1) + w * 3, band.bits + w))) return false;
      for (UINT r = 0; r < count; ++r) WidenBgrRowInPlace(band.bits + size_t(stride) * r, int(w));
      return true;
    });
  }

 private:
  ComRef<IWICBitmapSource> Converted() const noexcept {
    ComRef<IWICBitmapSource> out;
    if (const ComRef<IWICFormatConverter> converter = wic_.Converted())
      converter->QueryInterface(__uuidof(IWICBitmapSource), reinterpret_cast<void**>(out.put()));
    return out;
  }

  WicFrame wic_;
  int decoderBytesPerPixel_;
  bool threeBytes_;
};

}  // namespace

DecoderOpened OpenJpegInBands(FileReader& file, PictureContent) {
  const auto plan = [&file](bool moreInFile) {
    const std::string& head = file.head();
    return PlanJpeg(reinterpret_cast<const uint8_t*>(head.data()), head.size(), moreInFile);
  };
  // Read on in steps while the frame header is not found: no byte twice.
  JpegPlan jpeg = plan(!file.whole());
  for (const int64_t upTo : {kPictureHeadBytes, kLongJpegHeadBytes}) {
    if (jpeg.verdict != HeadVerdict::ReadOn) break;
    if (const FileRead read = file.ReadTo(upTo); read != FileRead::Ok) return DecoderFailed(ReadError(read));
    jpeg = plan(!file.whole() && upTo < kLongJpegHeadBytes);
  }
  switch (jpeg.verdict) {
    case HeadVerdict::Fits: break;
    case HeadVerdict::TooLarge: return DecoderFailed(PictureError::TooLarge);
    case HeadVerdict::NoPixels:
    case HeadVerdict::ReadOn: return DecoderFailed(PictureError::NotAPicture);
  }
  // The decoder reads the file as it needs it, the head from memory.
  WicFrame wic = WicFrame::Open(file.Stream().get());
  if (!wic || int64_t(wic.width) != jpeg.width || int64_t(wic.height) != jpeg.height) return DecoderRefused();
  GUID native{};
  const bool threeBytes =
      SUCCEEDED(wic.frame->GetPixelFormat(&native)) && IsEqualGUID(native, kWicPixelFormat24bppBGR);
  DecoderOpened opened;
  opened.source = std::make_unique<JpegBands>(std::move(wic), jpeg.orientation, jpeg.decoderBytesPerPixel, threeBytes);
  return opened;
}

}  // namespace sorvane
