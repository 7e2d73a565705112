#include "pictures/picture_loader_win.h"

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

PictureImage Failed(PictureError error) {
  PictureImage out;
  out.error = error;
  return out;
}

// What every decoder is handed: the file's bytes in a stream, the one copy of
// them, and what was sniffed from them.
struct PictureBytes {
  IStream* stream = nullptr;  // at its start
  size_t size = 0;
  bool jpeg = false;
  bool classic = false;  // starts as a BMP, GIF or metafile, which the system's loader reads
  std::optional<ClaimedSize> claimed;  // as the header says
};

bool StartsAsClassicNonJpeg(const uint8_t* d, size_t n) {
  if (n >= 2 && d[0] == 'B' && d[1] == 'M') return true;
  if (n >= 3 && d[0] == 'G' && d[1] == 'I' && d[2] == 'F') return true;
  if (n >= 4 && d[0] == 0xD7 && d[1] == 0xCD && d[2] == 0xC6 && d[3] == 0x9A) return true;  // placeable metafile
  return n >= 4 && (d[0] == 1 || d[0] == 2) && d[1] == 0 && d[2] == 9 && d[3] == 0;    // plain metafile
}

PictureBytes Sniffed(const std::string& bytes) {
  PictureBytes in;
  in.size = bytes.size();
  in.jpeg = StartsAsJpeg(Data(bytes), bytes.size());
  in.classic = StartsAsClassicNonJpeg(Data(bytes), bytes.size());
  in.claimed = ClaimedPictureSize(Data(bytes), bytes.size());
  return in;
}

// Both decoders below draw into GDI bitmaps (the loader's own and ours), so the
// GDI bitmap limit applies to them besides the budget.
PictureError GdiVerdict(int64_t width, int64_t height) {
  return PictureSizeAcceptable(width, height) ? PictureError::None : PictureError::TooLarge;
}

bool AnyKind(const PictureBytes&) { return true; }
// The imaging component reads a JPEG the loader refuses, and every format beyond the classic ones.
bool ForImagingComponent(const PictureBytes& in) { return in.jpeg || !in.classic; }

// A decoder's result; refused: it does not read these bytes, and the next
// decoder may.
struct Decoded {
  PictureImage picture;
  bool refused = false;
};

Decoded Refused() { return Decoded{Failed(PictureError::NotAPicture), true}; }

// The system's picture loader.
Decoded DecodeWithSystemLoader(const PictureBytes& in) {
  if (in.claimed)
    if (const PictureError e = GdiVerdict(in.claimed->width, in.claimed->height); e != PictureError::None)
      return {Failed(e)};
  const OlePicture picture = OlePicture::Decode(in.stream, in.size);
  if (!picture) return picture.status() == OleDecode::NoMemory ? Decoded{Failed(PictureError::NoMemory)} : Refused();
  const SIZE size = picture.size();
  if (size.cx < 0 || size.cy < 0 || GdiVerdict(size.cx, size.cy) != PictureError::None)
    return {Failed(PictureError::TooLarge)};
  // e.g. a metafile of 0 units to the inch
  if (const PictureError e = WholeDecodeError(size.cx, size.cy, int64_t(in.size)); e != PictureError::None)
    return {Failed(e)};
  Decoded out;
  switch (picture.Draw(RGB(0, 0, 0), out.picture.image)) {
    case OleDecode::Ok: break;
    case OleDecode::NoMemory: return {Failed(PictureError::NoMemory)};
    case OleDecode::Refused: return {Failed(PictureError::NotAPicture)};  // read, but it would not draw
  }
  return out;
}

// The imaging component: its first frame, on black where it is transparent
// (premultiplied), colours in sRGB where the component converts them.
Decoded DecodeWithImagingComponent(const PictureBytes& in) {
  if (in.jpeg && !in.claimed) return Refused();
  if (in.claimed && (in.claimed->width == 0 || in.claimed->height == 0)) return Refused();
  if (in.claimed)
    if (const PictureError e = GdiVerdict(in.claimed->width, in.claimed->height); e != PictureError::None)
      return {Failed(e)};
  // The stream's own memory, read through the component's memory stream.
  HGLOBAL memory = nullptr;
  if (FAILED(GetHGlobalFromStream(in.stream, &memory)) || !memory) return {Failed(PictureError::NoMemory)};
  const void* bytes = GlobalLock(memory);
  if (!bytes) return {Failed(PictureError::NoMemory)};
  const struct Unlock {
    HGLOBAL memory;
    ~Unlock() { GlobalUnlock(memory); }
  } unlock{memory};
  const WicFrame wic = WicFrame::OpenMemory(bytes, in.size);
  if (!wic || wic.width == 0 || wic.height == 0) return Refused();
  if (const PictureError e = GdiVerdict(wic.width, wic.height); e != PictureError::None) return {Failed(e)};
  if (const PictureError e = WholeDecodeError(wic.width, wic.height, int64_t(in.size)); e != PictureError::None)
    return {Failed(e)};
  ComRef<IWICBitmapSource> converter;
  if (!in.jpeg) {
    converter = wic.ConvertedToSrgb(kWicPixelFormat32bppPBGRA);
  } else if (const ComRef<IWICFormatConverter> jpeg = wic.Converted()) {
    jpeg->QueryInterface(__uuidof(IWICBitmapSource), reinterpret_cast<void**>(converter.put()));
  }
  if (!converter) return Refused();
  DibSection image = DibSection::Create(int(wic.width), int(wic.height));
  if (!image) return {Failed(PictureError::NoMemory)};
  const PixelPlane& plane = image.plane();
  const UINT stride = UINT(plane.stride);
  if (FAILED(converter->CopyPixels(nullptr, stride, stride * wic.height, plane.bits)))
    return {Failed(PictureError::NotAPicture)};
  Decoded out;
  out.picture.image = std::move(image);
  return out;
}

// Every way a whole picture is decoded, in the order they are tried. A decoder
// that refuses the bytes hands them on to the next that takes their kind; one
// that read them and failed (too large, no memory, it would not draw) ends the
// search, and the first decoder's reason is the one given.
struct WholeDecoder {
  bool (*takes)(const PictureBytes& in);
  Decoded (*decode)(const PictureBytes& in);
};
constexpr WholeDecoder kWholeDecoders[] = {
    {AnyKind, DecodeWithSystemLoader},
    {ForImagingComponent, DecodeWithImagingComponent},
};

// The bytes in a stream of their own; bytes are let go.
ComRef<IStream> IntoStream(std::string& bytes) {
  ComRef<IStream> stream = MemoryStreamOf(bytes);
  std::string().swap(bytes);
  return stream;
}

[[nodiscard]] bool Rewind(IStream* stream) {
  const LARGE_INTEGER start{};
  return SUCCEEDED(stream->Seek(start, STREAM_SEEK_SET, nullptr));
}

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
  PictureBytes in = Sniffed(bytes);
  // Refused before decoding: a decoder would allocate what the header claims.
  if (in.claimed)
    if (const PictureError e = WholeDecodeError(in.claimed->width, in.claimed->height, int64_t(in.size));
        e != PictureError::None)
      return Failed(e);
  const ComRef<IStream> stream = IntoStream(bytes);
  if (!stream) return Failed(PictureError::NoMemory);
  in.stream = stream.get();
  std::optional<PictureError> first;
  for (const WholeDecoder& entry : kWholeDecoders) {
    if (!entry.takes(in)) continue;
    Decoded got = Rewind(in.stream) ? entry.decode(in) : Decoded{Failed(PictureError::NoMemory)};
    if (got.picture.image) return std::move(got.picture);
    if (!first) first = got.picture.error;
    if (!got.refused) break;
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
  PictureBytes in = Sniffed(bytes);
  if (!in.jpeg) return Failed(PictureError::NotAPicture);
  const ComRef<IStream> stream = IntoStream(bytes);
  if (!stream) return Failed(PictureError::NoMemory);
  in.stream = stream.get();
  return DecodeWithImagingComponent(in).picture;
}

}  // namespace sorvane
