#pragma once
// The system's own picture loader (OleLoadPicture) over a file's bytes in memory:
// a bitmap (BMP, GIF's first frame, JPEG) or a metafile (placeable WMF), drawn
// into a DIB section at its own size. It decodes whatever size the bytes claim:
// a caller with bytes from outside checks their header first.
#include <windows.h>

#include <string_view>

#include "platform/dib_section_win.h"
#include "platform/handles_win.h"

struct IPicture;

namespace sorvane {

enum class [[nodiscard]] OleDecode {
  Ok,
  Refused,   // not a picture the loader reads, or it could not be drawn
  NoMemory,  // no memory for the loader's stream or for the bitmap
};

// A stream of its own over a copy of bytes, at its start; empty when there is
// no memory for it. A caller that hands it to several decoders lets its own
// bytes go at once.
ComRef<IStream> MemoryStreamOf(std::string_view bytes) noexcept;

class OlePicture {
 public:
  OlePicture() noexcept;
  ~OlePicture();
  OlePicture(OlePicture&& other) noexcept;
  OlePicture& operator=(OlePicture&& other) noexcept;
  OlePicture(const OlePicture&) = delete;
  OlePicture& operator=(const OlePicture&) = delete;

  static OlePicture Decode(std::string_view bytes) noexcept;
  // From a stream of size bytes, read from where it stands.
  static OlePicture Decode(IStream* stream, size_t size) noexcept;

  explicit operator bool() const noexcept { return bool(picture_); }
  OleDecode status() const noexcept { return status_; }
  bool metafile() const noexcept { return metafile_; }
  // In pixels: a bitmap's own size, a metafile's at the screen's resolution.
  SIZE size() const noexcept { return size_; }

  // Draws the whole picture into rect of dc, stretched to it; transparent parts
  // leave dc as it was.
  [[nodiscard]] bool Render(HDC dc, const RECT& rect) const noexcept;
  // The whole picture at its own size in a new DIB section, over background
  // where it draws nothing (around a metafile's drawing, a GIF's transparent
  // pixels). out stays empty unless Ok.
  [[nodiscard]] OleDecode Draw(COLORREF background, DibSection& out) const noexcept;

 private:
  ComRef<IPicture> picture_;
  SIZE size_{};
  SIZE himetric_{};
  bool metafile_ = false;
  OleDecode status_ = OleDecode::Refused;
};

}  // namespace sorvane
