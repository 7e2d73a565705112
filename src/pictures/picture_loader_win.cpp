#include "pictures/picture_loader_win.h"

#include <iterator>
#include <optional>
#include <string_view>
#include <utility>

#include "pictures/jpeg_segments.h"
#include "pictures/picture_header.h"
#include "pictures/staging_budget.h"
#include "platform/file_read_win.h"
#include "platform/ole_picture_win.h"
#include "platform/wic_imaging_win.h"

namespace sorvane {
namespace {

const uint8_t* Data(const std::string& bytes) { return reinterpret_cast<const uint8_t*>(bytes.data()); }

bool IsJpeg(const std::string& bytes) { return StartsAsJpeg(Data(bytes), bytes.size()); }
bool AnyKind(const std::string&) { return true; }

PictureImage Failed(PictureError error) {
  PictureImage out;
  out.error = error;
  return out;
}

// Both decoders below draw into GDI bitmaps (the loader's own and ours), so the
// GDI bitmap limit applies to them besides the budget.
PictureError GdiVerdict(int64_t width, int64_t height) {
  return PictureSizeAcceptable(width, height) ? PictureError::None : PictureError::TooLarge;
}

// The system's picture loader. keep: a later decoder may want the bytes.
PictureImage DecodeWithSystemLoader(std::string& bytes, bool keep) {
  if (const auto claimed = ClaimedPictureSize(Data(bytes), bytes.size()); claimed)
    if (const PictureError e = GdiVerdict(claimed->width, claimed->height); e != PictureError::None) return Failed(e);
  const int64_t fileBytes = int64_t(bytes.size());
  const OlePicture picture = keep ? OlePicture::Decode(std::string_view(bytes)) : OlePicture::Decode(std::move(bytes));
  if (!picture)
    return Failed(picture.status() == OleDecode::NoMemory ? PictureError::NoMemory : PictureError::NotAPicture);
  const SIZE size = picture.size();
  if (size.cx < 0 || size.cy < 0 || GdiVerdict(size.cx, size.cy) != PictureError::None)
    return Failed(PictureError::TooLarge);
  // e.g. a metafile of 0 units to the inch
  if (const PictureError e = WholeDecodeError(size.cx, size.cy, fileBytes); e != PictureError::None) return Failed(e);
  PictureImage out;
  switch (picture.Draw(RGB(0, 0, 0), out.image)) {
    case OleDecode::Ok: break;
    case OleDecode::NoMemory: return Failed(PictureError::NoMemory);
    case OleDecode::Refused: return Failed(PictureError::NotAPicture);
  }
  return out;
}

// The imaging component, for a JPEG.
PictureImage DecodeJpegWithImagingComponent(std::string& bytes, bool) {
  if (!IsJpeg(bytes)) return Failed(PictureError::NotAPicture);
  const auto claimed = ClaimedPictureSize(Data(bytes), bytes.size());
  if (!claimed || claimed->width == 0 || claimed->height == 0) return Failed(PictureError::NotAPicture);
  if (const PictureError e = GdiVerdict(claimed->width, claimed->height); e != PictureError::None) return Failed(e);
  const WicFrame wic = WicFrame::Open(bytes.data(), bytes.size());
  if (!wic || wic.width == 0 || wic.height == 0) return Failed(PictureError::NotAPicture);
  if (const PictureError e = GdiVerdict(wic.width, wic.height); e != PictureError::None) return Failed(e);
  const ComRef<IWICFormatConverter> converter = wic.Converted();
  if (!converter) return Failed(PictureError::NotAPicture);
  DibSection image = DibSection::Create(int(wic.width), int(wic.height));
  if (!image) return Failed(PictureError::NoMemory);
  const PixelPlane& plane = image.plane();
  const UINT stride = UINT(plane.stride);
  if (FAILED(converter->CopyPixels(nullptr, stride, stride * wic.height, plane.bits)))
    return Failed(PictureError::NotAPicture);
  PictureImage out;
  out.image = std::move(image);
  return out;
}

// Every way a whole picture is decoded, in the order they are tried. A decoder
// that refuses the bytes hands them on to the next that takes their kind; one
// that finds the picture too large or lacks memory ends the search, and the
// first decoder's reason is the one given.
struct WholeDecoder {
  bool (*takes)(const std::string& bytes);
  PictureImage (*decode)(std::string& bytes, bool keep);
};
constexpr WholeDecoder kWholeDecoders[] = {
    {AnyKind, DecodeWithSystemLoader},
    {IsJpeg, DecodeJpegWithImagingComponent},
};

}  // namespace

PictureError WholeDecodeError(int64_t width, int64_t height, int64_t fileBytes) {
  switch (WholeDecodeVerdict(width, height, fileBytes)) {
    case WholeDecodeSize::Fits: return PictureError::None;
    case WholeDecodeSize::NoPixels: return PictureError::NotAPicture;
    case WholeDecodeSize::TooLarge: break;
  }
  return PictureError::TooLarge;
}

PictureImage DecodePictureBytes(std::string&& bytes) {
  if (bytes.empty()) return Failed(PictureError::NotAPicture);
  // Refused before decoding: a decoder would allocate what the header claims.
  if (const auto claimed = ClaimedPictureSize(Data(bytes), bytes.size()); claimed)
    if (const PictureError e = WholeDecodeError(claimed->width, claimed->height, int64_t(bytes.size()));
        e != PictureError::None)
      return Failed(e);
  std::optional<PictureError> first;
  for (auto entry = std::begin(kWholeDecoders); entry != std::end(kWholeDecoders); ++entry) {
    if (bytes.empty() || !entry->takes(bytes)) continue;
    bool keep = false;
    for (auto later = entry + 1; later != std::end(kWholeDecoders); ++later) keep = keep || later->takes(bytes);
    PictureImage got = entry->decode(bytes, keep);
    if (got.image) return got;
    if (!first) first = got.error;
    if (got.error != PictureError::NotAPicture) break;
  }
  return Failed(first.value_or(PictureError::NotAPicture));
}

PictureImage LoadPictureImage(const std::wstring& path) {
  std::string bytes;
  if (ReadFileBytes(path.c_str(), kMaxPictureFileBytes, bytes) != FileRead::Ok) return Failed(PictureError::Unreadable);
  return DecodePictureBytes(std::move(bytes));
}

PictureImage LoadJpegWithImagingComponent(const std::wstring& path) {
  std::string bytes;
  if (ReadFileBytes(path.c_str(), kMaxPictureFileBytes, bytes) != FileRead::Ok) return Failed(PictureError::Unreadable);
  return DecodeJpegWithImagingComponent(bytes, false);
}

}  // namespace sorvane
