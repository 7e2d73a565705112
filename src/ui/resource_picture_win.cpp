#include "ui/resource_picture_win.h"

#include <string_view>
#include <utility>

#include "platform/com_scope_win.h"
#include "platform/dib_section_win.h"
#include "platform/ole_picture_win.h"

namespace sorvane {

LoadedPicture DecodePicture(const void* bytes, size_t size) {
  if (!bytes || size == 0 || size > 0x7fffffff) return {};
  ComScope com;  // OleLoadPicture needs COM on this thread
  const OlePicture picture = OlePicture::Decode(std::string_view(static_cast<const char*>(bytes), size));
  // A copy of what the picture holds, so the bitmap outlives the picture object;
  // a metafile is drawn on white.
  DibSection image;
  if (!picture || picture.Draw(RGB(255, 255, 255), image) != OleDecode::Ok) return {};
  LoadedPicture out;
  out.width = image.width();
  out.height = image.height();
  out.bitmap = image.TakeBitmap();
  return out;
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
