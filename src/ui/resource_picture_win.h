#pragma once
// Pictures stored in the executable: the bytes of a JPEG, GIF or BMP file as an
// RCDATA resource (ids in resources/art_ids.h), decoded by the system's own
// picture loader into a bitmap the caller owns.
#include <windows.h>

#include <cstddef>

#include "platform/handles_win.h"

namespace sorvane {

struct LoadedPicture {
  UniqueBitmap bitmap;  // 32-bit top-down DIB section
  int width = 0;
  int height = 0;
  explicit operator bool() const noexcept { return static_cast<bool>(bitmap); }
};

// Empty when the resource is missing or cannot be decoded.
LoadedPicture LoadResourcePicture(HMODULE module, int id);

// The same for file bytes already in memory.
LoadedPicture DecodePicture(const void* bytes, size_t size);

}  // namespace sorvane
