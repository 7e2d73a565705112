#include "pictures/picture_loader_win.h"

#include <objbase.h>
#include <ocidl.h>
#include <olectl.h>
#include <wincodec.h>

#include <utility>
#include <vector>

#include "pictures/picture_header.h"
#include "platform/file_read_win.h"

namespace sorvane {
namespace {

// The file's bytes, up to the largest picture file we accept.
bool ReadWholeFile(const std::wstring& path, std::string& bytes) {
  return ReadFileBytes(path.c_str(), kMaxPictureFileBytes, bytes) == FileRead::Ok;
}

const uint8_t* Data(const std::string& bytes) { return reinterpret_cast<const uint8_t*>(bytes.data()); }

int ScreenDpi(int axis) {  // LOGPIXELSX or LOGPIXELSY
  WindowDc screen(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen.get(), axis) : 0;
  return dpi > 0 ? dpi : 96;
}

// Spelled out here rather than taken from a library, so no import library decides.
constexpr GUID kClsidWicImagingFactory = {0xcacaf262, 0x9370, 0x4615, {0xa1, 0x3b, 0x9f, 0x55, 0x39, 0xda, 0x4c, 0x0a}};
constexpr GUID kWicPixelFormat32bppBGR = {0x6fddc324, 0x4e03, 0x4bfe, {0xb1, 0x85, 0x3d, 0x77, 0x76, 0x8d, 0xc9, 0x0e}};

bool IsJpeg(const std::string& bytes) { return bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xD8; }

}  // namespace

Picture::~Picture() = default;
Picture::Picture(Picture&& other) noexcept = default;
Picture& Picture::operator=(Picture&& other) noexcept = default;

Picture Picture::Open(const std::wstring& path) {
  Picture result;
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) {
    result.error_ = PictureError::Unreadable;
    return result;
  }
  if (bytes.empty()) {
    result.error_ = PictureError::NotAPicture;
    return result;
  }
  // Refuse before decoding: the decoder would allocate what the header claims.
  if (const auto claimed = ClaimedPictureSize(Data(bytes), bytes.size());
      claimed) {
    if (claimed->width == 0 || claimed->height == 0) {
      result.error_ = PictureError::NotAPicture;  // some decoders make up a 1 x 1 picture
      return result;
    }
    if (!PictureSizeAcceptable(claimed->width, claimed->height)) {
      result.error_ = PictureError::TooLarge;
      return result;
    }
  }

  ComRef<IStream> stream;
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.put())) || !stream) {
    result.error_ = PictureError::NoMemory;
    return result;
  }
  ULONG written = 0;
  if (FAILED(stream->Write(bytes.data(), ULONG(bytes.size()), &written)) || written != bytes.size()) {
    result.error_ = PictureError::NoMemory;
    return result;
  }
  std::string().swap(bytes);  // the stream has its own copy
  const LARGE_INTEGER start{};
  stream->Seek(start, STREAM_SEEK_SET, nullptr);

  ComRef<IPicture> picture;
  const HRESULT hr = OleLoadPicture(stream.get(), 0, FALSE, IID_IPicture, reinterpret_cast<void**>(picture.put()));
  if (FAILED(hr) || !picture) {
    result.error_ = PictureError::NotAPicture;
    return result;
  }

  SHORT type = PICTYPE_UNINITIALIZED;
  OLE_XSIZE_HIMETRIC hmWidth = 0;
  OLE_YSIZE_HIMETRIC hmHeight = 0;
  if (FAILED(picture->get_Type(&type)) || FAILED(picture->get_Width(&hmWidth)) ||
      FAILED(picture->get_Height(&hmHeight)) || type == PICTYPE_NONE || type == PICTYPE_UNINITIALIZED) {
    result.error_ = PictureError::NotAPicture;
    return result;
  }
  SIZE pixels{};
  OLE_HANDLE handle = 0;
  BITMAP bm{};
  if (type == PICTYPE_BITMAP && SUCCEEDED(picture->get_Handle(&handle)) && handle &&
      GetObjectW(reinterpret_cast<HGDIOBJ>(static_cast<UINT_PTR>(handle)), sizeof bm, &bm) == sizeof bm) {
    pixels = {bm.bmWidth, bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight};
  } else {
    // HIMETRIC (1/100 mm) to pixels at the screen's resolution.
    pixels = {MulDiv(hmWidth, ScreenDpi(LOGPIXELSX), 2540), MulDiv(hmHeight, ScreenDpi(LOGPIXELSY), 2540)};
  }
  if (pixels.cx < 0 || pixels.cy < 0 || !PictureSizeAcceptable(pixels.cx, pixels.cy)) {
    result.error_ = PictureError::TooLarge;
    return result;
  }
  result.picture_ = std::move(picture);
  result.size_ = pixels;
  result.himetric_ = {hmWidth, hmHeight};
  return result;
}

bool Picture::Render(HDC dc, const RECT& rect) const noexcept {
  if (!picture_ || !dc) return false;
  // Source in HIMETRIC, bottom-up: start at the height and go up by it.
  const HRESULT hr = picture_->Render(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, 0,
                                      himetric_.cy, himetric_.cx, -himetric_.cy, nullptr);
  GdiFlush();
  return SUCCEEDED(hr);
}

PictureImage LoadJpegWithImagingComponent(const std::wstring& path) {
  PictureImage out;
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) {
    out.error = PictureError::Unreadable;
    return out;
  }
  out.error = PictureError::NotAPicture;
  if (!IsJpeg(bytes)) return out;
  const auto claimed = ClaimedPictureSize(Data(bytes), bytes.size());
  if (!claimed || claimed->width == 0 || claimed->height == 0) return out;
  if (!PictureSizeAcceptable(claimed->width, claimed->height)) {
    out.error = PictureError::TooLarge;
    return out;
  }
  ComRef<IWICImagingFactory> factory;
  ComRef<IWICStream> stream;
  ComRef<IWICBitmapDecoder> decoder;
  ComRef<IWICBitmapFrameDecode> frame;
  ComRef<IWICFormatConverter> converter;
  if (FAILED(CoCreateInstance(kClsidWicImagingFactory, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IWICImagingFactory),
                              reinterpret_cast<void**>(factory.put()))) ||
      FAILED(factory->CreateStream(stream.put())) ||
      FAILED(stream->InitializeFromMemory(reinterpret_cast<BYTE*>(bytes.data()), DWORD(bytes.size()))) ||
      FAILED(factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.put())) ||
      FAILED(decoder->GetFrame(0, frame.put())))
    return out;
  UINT w = 0, h = 0;
  if (FAILED(frame->GetSize(&w, &h)) || w == 0 || h == 0) return out;
  if (!PictureSizeAcceptable(w, h)) {
    out.error = PictureError::TooLarge;
    return out;
  }
  if (FAILED(factory->CreateFormatConverter(converter.put())) ||
      FAILED(converter->Initialize(frame.get(), kWicPixelFormat32bppBGR, WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom)))
    return out;
  DibSection image = DibSection::Create(int(w), int(h));
  if (!image) {
    out.error = PictureError::NoMemory;
    return out;
  }
  const PixelPlane& plane = image.plane();
  const UINT stride = UINT(plane.stride);
  if (FAILED(converter->CopyPixels(nullptr, stride, stride * h, plane.bits))) return out;
  out.image = std::move(image);
  out.error = PictureError::None;
  return out;
}

PictureImage LoadPictureImage(const std::wstring& path) {
  PictureImage out;
  const Picture picture = Picture::Open(path);
  if (!picture) {
    if (picture.error() == PictureError::NotAPicture) {
      PictureImage second = LoadJpegWithImagingComponent(path);
      if (second.image) return second;
    }
    out.error = picture.error();
    return out;
  }
  const SIZE size = picture.size();
  if (size.cx == 0 || size.cy == 0) {
    out.error = PictureError::NotAPicture;  // e.g. a metafile of 0 units to the inch
    return out;
  }
  out.image = DibSection::Create(size.cx, size.cy);
  if (!out.image) {
    out.error = PictureError::NoMemory;
    return out;
  }
  const RECT all{0, 0, size.cx, size.cy};
  out.image.Fill(all, RGB(0, 0, 0));
  if (!picture.Render(out.image.dc(), all)) {
    out.image = DibSection();
    out.error = PictureError::NotAPicture;
  }
  return out;
}

}  // namespace sorvane
