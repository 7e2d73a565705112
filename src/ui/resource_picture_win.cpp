#include "ui/resource_picture_win.h"

#include <ocidl.h>
#include <olectl.h>
#include <shlwapi.h>

#include "platform/com_scope_win.h"
#include "platform/dib_section_win.h"

namespace sorvane {
namespace {

// A copy of what the picture holds, so the bitmap outlives the picture object.
LoadedPicture CopyOut(IPicture* picture) {
  LoadedPicture out;
  SHORT type = PICTYPE_UNINITIALIZED;
  if (FAILED(picture->get_Type(&type))) return out;

  WindowDc screen(nullptr);
  void* bits = nullptr;
  UniqueMemoryDc target(CreateCompatibleDC(screen.get()));
  if (!target) return out;

  if (type == PICTYPE_BITMAP) {
    OLE_HANDLE handle = 0;
    BITMAP info{};
    if (FAILED(picture->get_Handle(&handle)) ||
        !GetObjectW(reinterpret_cast<HBITMAP>(static_cast<UINT_PTR>(handle)), sizeof info, &info))
      return out;
    out.width = info.bmWidth;
    out.height = info.bmHeight;
    out.bitmap = CreateTopDownDib(out.width, out.height, &bits);
    if (!out.bitmap) return {};
    UniqueMemoryDc source(CreateCompatibleDC(screen.get()));
    SelectObjectScope from(source.get(), reinterpret_cast<HBITMAP>(static_cast<UINT_PTR>(handle)));
    SelectObjectScope to(target.get(), out.bitmap.get());
    BitBlt(target.get(), 0, 0, out.width, out.height, source.get(), 0, 0, SRCCOPY);
    return out;
  }

  // Metafiles and icons have no pixels of their own: render at the screen's density.
  OLE_XSIZE_HIMETRIC hmWidth = 0;
  OLE_YSIZE_HIMETRIC hmHeight = 0;
  if (FAILED(picture->get_Width(&hmWidth)) || FAILED(picture->get_Height(&hmHeight))) return out;
  out.width = MulDiv(hmWidth, GetDeviceCaps(screen.get(), LOGPIXELSX), 2540);
  out.height = MulDiv(hmHeight, GetDeviceCaps(screen.get(), LOGPIXELSY), 2540);
  if (out.width <= 0 || out.height <= 0) return {};
  out.bitmap = CreateTopDownDib(out.width, out.height, &bits);
  if (!out.bitmap) return {};
  SelectObjectScope to(target.get(), out.bitmap.get());
  RECT all{0, 0, out.width, out.height};
  FillRect(target.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  if (FAILED(picture->Render(target.get(), 0, 0, out.width, out.height, 0, hmHeight, hmWidth,
                             -hmHeight, nullptr)))
    return {};
  return out;
}

}  // namespace

LoadedPicture DecodePicture(const void* bytes, size_t size) {
  if (!bytes || size == 0 || size > 0x7fffffff) return {};
  ComScope com;  // OleLoadPicture needs COM on this thread
  ComRef<IStream> stream;
  *stream.put() = SHCreateMemStream(static_cast<const BYTE*>(bytes), static_cast<UINT>(size));
  if (!stream) return {};
  ComRef<IPicture> picture;
  if (FAILED(OleLoadPicture(stream.get(), static_cast<LONG>(size), FALSE, IID_IPicture,
                            reinterpret_cast<void**>(picture.put()))) ||
      !picture)
    return {};
  return CopyOut(picture.get());
}

LoadedPicture LoadResourcePicture(HMODULE module, int id) {
  // Resource memory belongs to the module image: nothing here to free.
  HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(id), RT_RCDATA);
  if (!info) return {};
  HGLOBAL data = LoadResource(module, info);
  const void* bytes = data ? LockResource(data) : nullptr;
  return DecodePicture(bytes, SizeofResource(module, info));
}

}  // namespace sorvane
