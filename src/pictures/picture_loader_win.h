#pragma once
// Decoding a picture file whole, at its own size, from its bytes. Each way of
// decoding is one entry of the table in picture_loader_win.cpp, tried in turn
// for the kinds it takes: the system's picture loader (BMP, GIF's first frame,
// JPEG, placeable WMF), then the imaging component for a JPEG the loader
// refuses (older systems cannot read progressive ones) and for every format
// beyond the classic ones. Every failure is a
// result, never an exception or a crash; nothing is kept between calls.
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
  NoMemory,     // the bitmap to draw it on could not be made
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

// The imaging component's entry alone, for JPEG files.
PictureImage LoadJpegWithImagingComponent(const std::wstring& path);

}  // namespace sorvane
