#pragma once
// Decoding a picture file (BMP, GIF's first frame, JPEG, placeable WMF) with the
// system's own picture loader, OleLoadPicture. Every failure is a result, never
// an exception or a crash; nothing is kept between calls.
#include <windows.h>

#include <string>

#include "platform/com_scope_win.h"
#include "platform/dib_section_win.h"
#include "platform/handles_win.h"

struct IPicture;

namespace sorvane {

enum class PictureError {
  None,
  Unreadable,   // missing, locked, or larger than any picture file we accept
  TooLarge,     // decoding or drawing it would need an unreasonable amount of memory
  NotAPicture,  // the loader refused it: empty, truncated, not a picture
  NoMemory,     // the bitmap to draw it on could not be made
};

// A decoded picture, not yet drawn.
class Picture {
 public:
  Picture() = default;
  ~Picture();
  Picture(Picture&& other) noexcept;
  Picture& operator=(Picture&& other) noexcept;
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  // Loads a file; on failure the picture is empty and error() says why.
  static Picture Open(const std::wstring& path);

  PictureError error() const noexcept { return error_; }
  explicit operator bool() const noexcept { return bool(picture_); }

  // Size in pixels: a bitmap's own size, a metafile's header size at the
  // screen's resolution.
  SIZE size() const noexcept { return size_; }

  // Draws the whole picture into rect of dc, stretched to it.
  [[nodiscard]] bool Render(HDC dc, const RECT& rect) const noexcept;

 private:
  ComRef<IPicture> picture_;
  SIZE size_{};
  SIZE himetric_{};
  PictureError error_ = PictureError::None;
};

struct PictureImage {
  DibSection image;  // at the picture's own size, on black where it is transparent
  PictureError error = PictureError::None;
};

// Loads a file and draws it at its own size. A JPEG that the system's picture
// loader refuses (older systems cannot read progressive ones) goes on to the
// imaging component.
PictureImage LoadPictureImage(const std::wstring& path);

// The imaging component's decoder alone, for JPEG files.
PictureImage LoadJpegWithImagingComponent(const std::wstring& path);

}  // namespace sorvane
