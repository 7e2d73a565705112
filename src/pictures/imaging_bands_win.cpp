// The decoder table's entry for every content beyond the classic kinds and
// JPEG (PNG, TIFF, WebP, HEIC, ... whatever the imaging component decodes):
// its first frame read band by band in sRGB where the component converts
// colours, with its alpha, premultiplied or straight, and its Exif turn from
// the frame's metadata (a PNG's from its eXIf chunk). A TIFF's or PNG's
// structure is walked first (picture_structure.h); a PNG's oversized text and
// profile chunks are cut out of the file's bytes, read once into memory, and
// the component reads those. Also the entry for a GIF with a transparent
// colour, laid over what lies beneath.
#include <algorithm>
#include <memory>

#include "pictures/imaging_rows_win.h"
#include "pictures/picture_decoders_win.h"
#include "pictures/picture_structure.h"
#include "pictures/staging_budget.h"
#include "platform/wic_imaging_win.h"

namespace sorvane {
namespace {

class ImagingBands final : public DecoderSource {
 public:
  ImagingBands(std::unique_ptr<std::string> bytes, WicFrame wic, Orientation orientation,
               const WicFrame::Format& native) noexcept
      : DecoderSource(int(std::min<UINT>(wic.width, INT32_MAX / 8)), int(std::min<UINT>(wic.height, INT32_MAX / 8)),
                      orientation,
                      !native.alpha         ? PictureAlpha::None
                      : native.premultiplied ? PictureAlpha::Premultiplied
                                             : PictureAlpha::Straight),
        bytes_(std::move(bytes)),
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
  std::unique_ptr<std::string> bytes_;  // what wic_ reads, when it reads from memory
  WicFrame wic_;
  GUID format_;
  int decoderBytesPerPixel_;
};

PictureError ErrorOf(HeadVerdict verdict) {
  return verdict == HeadVerdict::TooLarge ? PictureError::TooLarge : PictureError::NotAPicture;
}

PictureError ErrorOf(StructureVerdict verdict) {
  return verdict == StructureVerdict::TooLarge ? PictureError::TooLarge : PictureError::NotAPicture;
}

// The file through its stream, for a walk that looks at a few bytes here and there.
class StreamSource final : public ReadSource {
 public:
  explicit StreamSource(IStream* stream) noexcept : stream_(stream) {}
  int64_t ReadAt(int64_t offset, uint8_t* to, size_t n) noexcept override {
    LARGE_INTEGER at;
    at.QuadPart = offset;
    if (!stream_ || FAILED(stream_->Seek(at, STREAM_SEEK_SET, nullptr))) return -1;
    ULONG got = 0;
    const HRESULT hr = stream_->Read(to, ULONG(std::min<size_t>(n, 1u << 30)), &got);
    return FAILED(hr) ? -1 : int64_t(got);
  }

 private:
  IStream* stream_;
};

DecoderOpened OpenImaging(FileReader& file, PictureContent content, bool transparentGif) {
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
  bool askMetadata = content != PictureContent::Png;  // a PNG's turn is read below
  Orientation turn = 1;
  PngWalk png;
  // A PNG's chunks lie anywhere up to its end: it is read whole, once, and its
  // decoder (which decodes it whole anyway) reads it from memory.
  if (content == PictureContent::Png && !file.whole())
    if (const FileRead read = file.ReadTo(file.size()); read != FileRead::Ok) return DecoderFailed(ReadError(read));
  if (content == PictureContent::Tiff || content == PictureContent::Png) {
    const ComRef<IStream> stream = file.Stream();
    StreamSource source(stream.get());
    if (content == PictureContent::Tiff) {
      const StructureVerdict walked = WalkTiff(source, file.size());
      if (walked == StructureVerdict::Broken || walked == StructureVerdict::TooLarge)
        return DecoderFailed(ErrorOf(walked));
      askMetadata = walked == StructureVerdict::Fits;  // its metadata reader follows every tag
    } else {
      png = WalkPng(source, file.size());
      if (png.verdict != StructureVerdict::Fits) return DecoderFailed(ErrorOf(png.verdict));
      turn = png.orientation;
    }
  }
  std::unique_ptr<std::string> bytes;
  WicFrame wic;
  if (png.cuts > 0) {
    bytes = std::make_unique<std::string>();
    if (const FileRead read = file.TakeAll(*bytes); read != FileRead::Ok) return DecoderFailed(ReadError(read));
    bytes->resize(CutChunks(reinterpret_cast<uint8_t*>(bytes->data()), bytes->size(), png));
    wic = WicFrame::OpenMemory(bytes->data(), bytes->size());
  } else {
    wic = WicFrame::Open(file.Stream().get());
  }
  if (!wic) return DecoderFailed(PictureError::NotAPicture);
  WicFrame::Format native = wic.NativeFormat();
  if (transparentGif) native.alpha = true;
  if (const HeadVerdict v = ImagingFrameVerdict(wic.width, wic.height, native.bytesPerPixel); v != HeadVerdict::Fits)
    return DecoderFailed(ErrorOf(v));
  if (askMetadata) turn = wic.ExifOrientation();
  DecoderOpened opened;
  opened.source = std::make_unique<ImagingBands>(std::move(bytes), std::move(wic), turn >= 1 && turn <= 8 ? turn : 1,
                                                 native);
  return opened;
}

}  // namespace

DecoderOpened OpenImagingInBands(FileReader& file, PictureContent content) {
  return OpenImaging(file, content, false);
}

DecoderOpened OpenTransparentGifInBands(FileReader& file, PictureContent content) {
  const std::string& head = file.head();
  if (!GifFirstFrameTransparent(reinterpret_cast<const uint8_t*>(head.data()), head.size())) return DecoderRefused();
  DecoderOpened opened = OpenImaging(file, content, true);
  // What the component cannot read, the system's loader may.
  if (!opened.source && opened.error == PictureError::NotAPicture) return DecoderRefused();
  return opened;
}

}  // namespace sorvane
