// The decoder table's JPEG entry: libjpeg-turbo, shrinking the picture by 2, 4
// or 8 while it decodes where the fitted size allows, its rows straight into
// the scaler. A file the library refuses is no picture: it is not handed on to
// a decoder that would hold it whole. A JPEG that carries a colour profile
// other than sRGB goes to the imaging component, which converts it.
#include <algorithm>
#include <cstring>
#include <memory>

#include "pictures/jpeg_segments.h"
#include "pictures/jpeg_turbo_decode.h"
#include "pictures/library_picture_win.h"
#include "pictures/picture_decoders_win.h"
#include "pictures/picture_header.h"
#include "pictures/staging_budget.h"

namespace sorvane {

DecoderOpened OpenImagingInBands(FileReader& file, PictureContent content);  // imaging_bands_win.cpp

namespace {

// What the library holds beyond the rows in flight: for a file coded in several
// scans every coefficient of every block, two bytes each (at most, with no
// subsampling).
int64_t LibraryBytes(const JpegTurboHeader& h) {
  return h.progressive ? int64_t(h.width) * h.height * h.components * 2 : 0;
}

class JpegTurboPicture final : public LibraryPicture {
 public:
  JpegTurboPicture(std::string bytes, const JpegTurboHeader& header, Orientation orientation) noexcept
      : LibraryPicture(std::move(bytes), header.width, header.height, orientation, PictureAlpha::None),
        header_(header) {}

  int64_t DrawingBytes(int64_t destWidth, int64_t destHeight) const noexcept override {
    const int divisor = destWidth > 0 && destHeight > 0 ? DecodeDivisor(width(), height(), destWidth, destHeight) : 1;
    // The band of rows the library hands on and the scaler's rows, a few of each side.
    const int64_t rows = (DividedSide(width(), divisor) + std::max<int64_t>(destWidth, 0)) * 4 * 64;
    return int64_t(bytes().size()) + LibraryBytes(header_) + rows;
  }

 protected:
  DecodeOutcome Decode(int wantWidth, int wantHeight, DecodedRowSink& sink) noexcept override {
    JpegTurboRequest request;
    request.wantWidth = wantWidth, request.wantHeight = wantHeight;
    request.limits.maxBytes = kStagingBudgetBytes - int64_t(bytes().size());
    return DecodeJpegTurbo(reinterpret_cast<const uint8_t*>(bytes().data()), bytes().size(), request, sink);
  }

 private:
  JpegTurboHeader header_;
};

// True when the head carries an ICC profile (APP2 "ICC_PROFILE") that does not
// name itself sRGB.
bool OtherColourProfile(const uint8_t* head, size_t size) {
  static constexpr char kTag[] = "ICC_PROFILE";  // and its terminating zero
  JpegSegments segments(head, size);
  JpegSegment s;
  while (segments.Next(s)) {
    if (s.marker != 0xE2 || s.length < 2 + sizeof kTag) continue;
    const size_t end = std::min(size, s.body + s.length - 2);
    if (end < s.body + sizeof kTag || std::memcmp(head + s.body, kTag, sizeof kTag) != 0) continue;
    const uint8_t* first = head + s.body + sizeof kTag;
    const uint8_t* last = head + end;
    static constexpr char kSrgb[] = "sRGB";
    return std::search(first, last, kSrgb, kSrgb + 4) == last;
  }
  return false;
}

}  // namespace

DecoderOpened OpenJpegTurbo(FileReader& file, PictureContent content) {
  {
    const std::string& head = file.head();
    const auto* data = reinterpret_cast<const uint8_t*>(head.data());
    // A frame header claiming more pixels than the library is let decode:
    // refused before the rest of the file is read.
    if (const auto claimed = ClaimedPictureSize(data, head.size());
        claimed && claimed->width * claimed->height > DecodeLimits{}.maxPixels)
      return DecoderFailed(PictureError::TooLarge);
    if (OtherColourProfile(data, head.size()))
      return OpenImagingInBands(file, content);
  }
  std::string bytes;
  if (const FileRead read = file.TakeAll(bytes); read != FileRead::Ok) return DecoderFailed(ReadError(read));
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  JpegTurboHeader header;
  switch (ReadJpegTurboHeader(data, bytes.size(), header)) {
    case DecodeOutcome::Decoded: break;
    case DecodeOutcome::NoMemory: return DecoderFailed(PictureError::NoMemory);
    default: return DecoderFailed(PictureError::NotAPicture);
  }
  if (header.width <= 0 || header.height <= 0) return DecoderFailed(PictureError::NotAPicture);
  if (int64_t(header.width) * header.height > DecodeLimits{}.maxPixels ||
      !WithinStagingBudget(int64_t(bytes.size()) + LibraryBytes(header)))
    return DecoderFailed(PictureError::TooLarge);
  const Orientation orientation = JpegExifOrientation(data, bytes.size());
  DecoderOpened opened;
  opened.source = std::make_unique<JpegTurboPicture>(std::move(bytes), header, orientation);
  return opened;
}

}  // namespace sorvane
