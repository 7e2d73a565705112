/*
 * Turns picture bytes into an IPicture and paints it. Bytes are copied into a stream, Decode loads
 * that and records the size in both pixels and HIMETRIC, and Draw makes a DIB section of the pixel
 * size, fills it and has Render paint into it. The status starts as Refused and becomes Ok at the
 * very end of Decode, so a return in between reports failure.
 */
#include "platform/ole_picture_win.h"

#include <objbase.h>
#include <ocidl.h>
#include <olectl.h>

#include <utility>

namespace sorvane {
namespace {

// A null window means the whole screen; 96 is used when there is no DC or no usable answer.
int ScreenDpi(int axis) {  // LOGPIXELSX or LOGPIXELSY
  WindowDc screen(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen.get(), axis) : 0;
  return dpi > 0 ? dpi : 96;
}

}  // namespace

ComRef<IStream> MemoryStreamOf(std::string_view bytes) noexcept {
  ComRef<IStream> stream;
  // The size limit is the largest LONG, the type OleLoadPicture takes. TRUE makes the stream free
  // its memory with its last release.
  if (bytes.size() > 0x7fffffff || FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.put())) || !stream)
    return {};
  ULONG written = 0;
  if (FAILED(stream->Write(bytes.data(), ULONG(bytes.size()), &written)) || written != bytes.size()) return {};
  // Writing left the position at the end, where a decoder would find nothing to read.
  const LARGE_INTEGER start{};
  if (FAILED(stream->Seek(start, STREAM_SEEK_SET, nullptr))) return {};
  return stream;
}

// Defined here because the header just declares IPicture, and ComRef needs the full type to call
// Release.
OlePicture::OlePicture() noexcept = default;
OlePicture::~OlePicture() = default;
OlePicture::OlePicture(OlePicture&& other) noexcept = default;
OlePicture& OlePicture::operator=(OlePicture&& other) noexcept = default;

OlePicture OlePicture::Decode(std::string_view bytes) noexcept {
  const ComRef<IStream> stream = MemoryStreamOf(bytes);
  return Decode(stream.get(), bytes.size());
}

OlePicture OlePicture::Decode(IStream* stream, size_t size) noexcept {
  OlePicture result;
  if (!stream) {
    result.status_ = OleDecode::NoMemory;
    return result;
  }
  ComRef<IPicture> picture;
  if (size > 0x7fffffff ||
      FAILED(OleLoadPicture(stream, LONG(size), FALSE, IID_IPicture, reinterpret_cast<void**>(picture.put()))) ||
      !picture)
    return result;
  SHORT type = PICTYPE_UNINITIALIZED;
  OLE_XSIZE_HIMETRIC hmWidth = 0;
  OLE_YSIZE_HIMETRIC hmHeight = 0;
  if (FAILED(picture->get_Type(&type)) || FAILED(picture->get_Width(&hmWidth)) ||
      FAILED(picture->get_Height(&hmHeight)) || type == PICTYPE_NONE || type == PICTYPE_UNINITIALIZED)
    return result;
  OLE_HANDLE handle = 0;
  BITMAP bm{};
  // The handle still belongs to the picture, so it is read and not freed.
  if (type == PICTYPE_BITMAP && SUCCEEDED(picture->get_Handle(&handle)) && handle &&
      GetObjectW(reinterpret_cast<HGDIOBJ>(static_cast<UINT_PTR>(handle)), sizeof bm, &bm) == sizeof bm) {
    result.size_ = {bm.bmWidth, bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight};
  } else {
    // Metafiles and icons have no pixels of their own: HIMETRIC (1/100 mm) at the screen's density.
    result.metafile_ = type != PICTYPE_BITMAP;
    // 2540 HIMETRIC make an inch: a width of 5080 at 96 dpi gives 5080 * 96 / 2540 = 192 pixels.
    result.size_ = {MulDiv(hmWidth, ScreenDpi(LOGPIXELSX), 2540), MulDiv(hmHeight, ScreenDpi(LOGPIXELSY), 2540)};
  }
  result.picture_ = std::move(picture);
  result.himetric_ = {hmWidth, hmHeight};
  result.status_ = OleDecode::Ok;
  return result;
}

bool OlePicture::Render(HDC dc, const RECT& rect) const noexcept {
  if (!picture_ || !dc) return false;
  // Source in HIMETRIC, bottom-up: start at the height and go up by it.
  const HRESULT hr = picture_->Render(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, 0,
                                      himetric_.cy, himetric_.cx, -himetric_.cy, nullptr);
  // GDI may batch its calls; flushing lets the caller read a section's bits directly afterwards.
  GdiFlush();
  return SUCCEEDED(hr);
}

OleDecode OlePicture::Draw(COLORREF background, DibSection& out) const noexcept {
  out = DibSection();
  if (!picture_) return OleDecode::Refused;
  DibSection image = DibSection::Create(size_.cx, size_.cy);
  if (!image) return OleDecode::NoMemory;
  const RECT all{0, 0, size_.cx, size_.cy};
  image.Fill(all, background);
  if (!Render(image.dc(), all)) return OleDecode::Refused;
  out = std::move(image);
  return OleDecode::Ok;
}

}  // namespace sorvane
