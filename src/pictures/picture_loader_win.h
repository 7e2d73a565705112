#pragma once
// Decoding a picture file whole, at its own size, from its bytes: the whole-
// picture entry of the decoder table (picture_decoders_win.h) and the
// wallpaper's decoder. The system's picture loader (BMP, GIF's first frame,
// JPEG, placeable WMF) is tried first, then the imaging component, whole, for
// a JPEG the loader refuses (older systems cannot read progressive ones) and
// for every content beyond the classic ones. Every failure is a result, never
// an exception or a crash; nothing is kept between calls.
#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/com_scope_win.h"
#include "platform/dib_section_win.h"
#include "platform/handles_win.h"

namespace sorvane {

enum class [[nodiscard]] PictureError {
  None,
  Unreadable,   // missing, locked, or larger than any picture file we accept
  TooLarge,     // decoding or drawing it would need an unreasonable amount of memory
  NotAPicture,  // the loader refused it: empty, truncated, not a picture
  NoMemory,     // the memory for its bytes or the bitmap to draw it on could not be had
};

struct PictureImage {
  DibSection image;  // at the picture's own size, on black where it is transparent
  PictureError error = PictureError::None;
};

// The size rule for a whole decode (WholeDecodeVerdict of staging_budget.h) as
// an error: None, NotAPicture for no pixels, TooLarge past the budget.
PictureError WholeDecodeError(int64_t width, int64_t height, int64_t fileBytes);

// The bytes of a whole picture file; they are released as soon as no decoder
// wants them any more.
PictureImage DecodePictureBytes(std::string&& bytes);

// Reads a file (up to kMaxPictureFileBytes) and decodes it.
PictureImage LoadPictureImage(const std::wstring& path);

}  // namespace sorvane
