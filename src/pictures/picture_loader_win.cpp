#include "pictures/picture_loader_win.h"

#include <optional>
#include <string_view>
#include <utility>

#include "pictures/picture_content.h"
#include "pictures/picture_header.h"
#include "pictures/picture_structure.h"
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

PictureBytes Sniffed(const std::string& bytes) {
  PictureBytes in;
  in.size = bytes.size();
  const PictureContent content = ContentOf(Data(bytes), bytes.size());
  in.jpeg = content == PictureContent::Jpeg;
  in.classic = content == PictureContent::Bmp || content == PictureContent::Gif || content == PictureContent::Metafile;
  in.claimed = ClaimedPictureSize(Data(bytes), bytes.size());
  return in;
}

// Both decoders below draw into GDI bitmaps (the loader's own and ours), so the
// GDI bitmap limit applies to them besides the budget.
PictureError GdiVerdict(int64_t width, int64_t height) {
  return PictureSizeAcceptable(width, height) ? PictureError::None : PictureError::TooLarge;
}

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
  // The structure the imaging component's decoders would trust, walked first.
  if (ForImagingComponent(in) && !in.jpeg) {
    MemorySource source(Data(bytes), bytes.size());
    const PictureContent content = ContentOf(Data(bytes), bytes.size());
    if (content == PictureContent::Tiff) {
      const StructureVerdict walked = WalkTiff(source, int64_t(bytes.size()));
      if (walked == StructureVerdict::Broken) return Failed(PictureError::NotAPicture);
      if (walked == StructureVerdict::TooLarge) return Failed(PictureError::TooLarge);
    } else if (content == PictureContent::Png) {
      const PngWalk walk = WalkPng(source, int64_t(bytes.size()));
      if (walk.verdict != StructureVerdict::Fits)
        return Failed(walk.verdict == StructureVerdict::TooLarge ? PictureError::TooLarge : PictureError::NotAPicture);
      bytes.resize(CutChunks(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size(), walk));
      in.size = bytes.size();
    }
  }
  const ComRef<IStream> stream = IntoStream(bytes);
  if (!stream) return Failed(PictureError::NoMemory);
  in.stream = stream.get();
  // The system's loader first. What it refuses (it does not read these bytes)
  // goes on to the imaging component where that takes their content; a loader
  // that read them and failed (too large, no memory, it would not draw) ends
  // it, and its reason is the one given.
  Decoded got = Rewind(in.stream) ? DecodeWithSystemLoader(in) : Decoded{Failed(PictureError::NoMemory)};
  if (got.picture.image || !got.refused || !ForImagingComponent(in)) return std::move(got.picture);
  Decoded next = Rewind(in.stream) ? DecodeWithImagingComponent(in) : Decoded{Failed(PictureError::NoMemory)};
  if (next.picture.image) return std::move(next.picture);
  return std::move(got.picture);
}

PictureImage LoadPictureImage(const std::wstring& path) {
  std::string bytes;
  if (const FileRead read = ReadFileBytes(path.c_str(), kMaxPictureFileBytes, bytes); read != FileRead::Ok)
    return Failed(read == FileRead::NoMemory ? PictureError::NoMemory : PictureError::Unreadable);
  return DecodePictureBytes(std::move(bytes));
}

}  // namespace sorvane
