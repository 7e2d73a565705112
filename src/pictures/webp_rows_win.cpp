// The decoder table's WebP entry: libwebp (lossy, lossless, alpha, the first
// frame of an animation), scaled by the library towards the fitted size while
// it decodes; with alpha laid over what lies beneath. Neither Wine's imaging
// component nor a Windows without the Store's extension has a WebP decoder, so
// a file the library refuses is no picture.
#include <algorithm>
#include <memory>

#include <webp/decode.h>

#include "pictures/library_picture_win.h"
#include "pictures/picture_decoders_win.h"
#include "pictures/picture_header.h"
#include "pictures/staging_budget.h"
#include "pictures/webp_decode.h"

namespace sorvane {
namespace {

class WebpPicture final : public LibraryPicture {
 public:
  WebpPicture(std::string bytes, const WebpHeader& header, bool lossless) noexcept
      : LibraryPicture(std::move(bytes), header.width, header.height, 1,
                       header.alpha || header.animated ? PictureAlpha::Straight : PictureAlpha::None),
        lossless_(lossless) {}

  int64_t DrawingBytes(int64_t destWidth, int64_t destHeight) const noexcept override {
    return int64_t(bytes().size()) + WebpDecodeBytes(width(), height(), lossless_, destWidth, destHeight);
  }

  // The library's own memory for the picture drawn at destWidth x destHeight:
  // a lossless picture is decoded whole at four bytes a pixel, a lossy one's
  // alpha at one; then its output, of the drawn size but never larger than the
  // picture, and the scaler's rows.
  static int64_t WebpDecodeBytes(int64_t width, int64_t height, bool lossless, int64_t destWidth,
                                 int64_t destHeight) noexcept {
    const int64_t outWidth = destWidth > 0 && destHeight > 0 ? std::min(destWidth, width) : width;
    const int64_t outHeight = destWidth > 0 && destHeight > 0 ? std::min(destHeight, height) : height;
    return width * height * (lossless ? 4 : 1) + outWidth * outHeight * 4 +
           (outWidth + std::max<int64_t>(destWidth, 0)) * 4 * 64;
  }

 protected:
  DecodeOutcome Decode(int wantWidth, int wantHeight, DecodedRowSink& sink) noexcept override {
    WebpRequest request;
    request.wantWidth = wantWidth, request.wantHeight = wantHeight;
    request.limits.maxBytes = kStagingBudgetBytes - int64_t(bytes().size());
    return DecodeWebp(reinterpret_cast<const uint8_t*>(bytes().data()), bytes().size(), request, sink);
  }

 private:
  bool lossless_;
};

}  // namespace

DecoderOpened OpenWebp(FileReader& file, PictureContent) {
  // The size the header claims, before the rest of the file is read.
  {
    const std::string& head = file.head();
    const auto claimed = ClaimedPictureSize(reinterpret_cast<const uint8_t*>(head.data()), head.size());
    if (claimed && (claimed->width == 0 || claimed->height == 0)) return DecoderFailed(PictureError::NotAPicture);
    if (claimed && (claimed->width * claimed->height > DecodeLimits{}.maxPixels ||
                    !WithinStagingBudget(WebpPicture::WebpDecodeBytes(claimed->width, claimed->height, true, 0, 0))))
      return DecoderFailed(PictureError::TooLarge);
  }
  std::string bytes;
  if (const FileRead read = file.TakeAll(bytes); read != FileRead::Ok) return DecoderFailed(ReadError(read));
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  WebpHeader header;
  WebPBitstreamFeatures features;
  if (ReadWebpHeader(data, bytes.size(), header) != DecodeOutcome::Decoded ||
      WebPGetFeatures(data, bytes.size(), &features) != VP8_STATUS_OK)
    return DecoderFailed(PictureError::NotAPicture);
  // An animation's frames may be of either coding: taken as lossless.
  const bool lossless = features.format != 1 || header.animated;
  if (int64_t(header.width) * header.height > DecodeLimits{}.maxPixels ||
      !WithinStagingBudget(int64_t(bytes.size()) +
                           WebpPicture::WebpDecodeBytes(header.width, header.height, lossless, 0, 0)))
    return DecoderFailed(PictureError::TooLarge);
  DecoderOpened opened;
  opened.source = std::make_unique<WebpPicture>(std::move(bytes), header, lossless);
  return opened;
}

}  // namespace sorvane
