#pragma once
// A 32-bit top-down DIB section: GDI draws into it through its memory DC, the
// show's arithmetic reads and writes it as a PixelPlane, and the window paints
// from it. No copy between the two views, and no bottom-up row flipping.
#include <windows.h>

#include "platform/handles_win.h"
#include "base/pixel_plane.h"

namespace sorvane {

// A bare 32-bit top-down DIB section and its bits; empty when it cannot be made
// (a side not positive, past 2 GiB of pixels, out of memory).
UniqueBitmap CreateTopDownDib(int width, int height, void** bits);

class DibSection {
 public:
  DibSection() = default;
  // Empty (false) when the bitmap cannot be made, e.g. out of memory.
  static DibSection Create(int width, int height);

  DibSection(DibSection&&) noexcept = default;
  DibSection& operator=(DibSection&& other) noexcept;
  ~DibSection() = default;

  explicit operator bool() const noexcept { return static_cast<bool>(bitmap_); }
  HDC dc() const noexcept { return dc_.get(); }
  const PixelPlane& plane() const noexcept { return plane_; }
  int width() const noexcept { return plane_.width; }
  int height() const noexcept { return plane_.height; }

  // Copies this image's pixels into another plane of the same size, and back.
  // GDI's pending drawing is flushed first so the bits are current.
  [[nodiscard]] bool ReadInto(const PixelPlane& plane) const noexcept;
  [[nodiscard]] bool WriteFrom(const PixelPlane& plane) noexcept;

  // Copies all of another DIB section of the same size.
  [[nodiscard]] bool CopyFrom(const DibSection& other) noexcept;

  // Fills a rectangle with one colour, a COLORREF (0x00BBGGRR, as RGB() makes it).
  void Fill(const RECT& r, COLORREF colour) noexcept;

  // The bitmap alone, out of the DC, for an owner that keeps no DC; this is left empty.
  UniqueBitmap TakeBitmap() noexcept;

 private:
  struct Selection {
    HDC dc = nullptr;
    HGDIOBJ old = nullptr;
    Selection() = default;
    Selection(HDC d, HGDIOBJ o) noexcept : dc(d), old(o) {}
    Selection(Selection&& s) noexcept : dc(s.dc), old(s.old) { s.dc = nullptr; s.old = nullptr; }
    Selection& operator=(Selection&& s) noexcept {
      if (this != &s) { Restore(); dc = s.dc; old = s.old; s.dc = nullptr; s.old = nullptr; }
      return *this;
    }
    ~Selection() { Restore(); }
    void Restore() noexcept {
      if (dc && old) SelectObject(dc, old);
      dc = nullptr;
      old = nullptr;
    }
  };

  // Declaration order is destruction order reversed: the bitmap is selected out
  // of the DC before either is deleted.
  UniqueBitmap bitmap_;
  UniqueMemoryDc dc_;
  Selection selection_;
  PixelPlane plane_;
};

}  // namespace sorvane
