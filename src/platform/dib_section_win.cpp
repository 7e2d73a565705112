/*
 * Creates 32-bit DIB sections, ties each to a memory DC, and copies or fills their pixels. Create
 * builds the bitmap, the DC and the selection in that order, and move assignment and TakeBitmap
 * undo them in reverse, because GDI does not delete a bitmap that is still selected into a DC. GDI
 * may queue its drawing, so the methods that touch pixels directly call GdiFlush before they do.
 */
#include "platform/dib_section_win.h"

#include <cstring>
#include <utility>

namespace sorvane {

DibSection& DibSection::operator=(DibSection&& other) noexcept {
  if (this != &other) {
    // Our bitmap must leave our DC before either can be deleted.
    selection_.Restore();
    dc_.reset();
    bitmap_.reset();
    bitmap_ = std::move(other.bitmap_);
    dc_ = std::move(other.dc_);
    selection_ = std::move(other.selection_);
    // The source gives up its plane too, so it keeps no pointer to pixels it no longer owns.
    plane_ = std::exchange(other.plane_, PixelPlane{});
  }
  return *this;
}

UniqueBitmap DibSection::TakeBitmap() noexcept {
  selection_.Restore();
  dc_.reset();
  plane_ = PixelPlane{};
  return std::move(bitmap_);
}

UniqueBitmap CreateTopDownDib(int width, int height, void** bits) {
  *bits = nullptr;
  if (width <= 0 || height <= 0) return {};
  // Widened before multiplying, since the product of two ints could overflow: 23170 x 23170 passes
  // and 23171 x 23171 does not.
  if (int64_t(width) * height > (int64_t(1) << 29)) return {};  // past 2 GiB of pixels
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down: row 0 is the top line
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  UniqueBitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0));
  if (!bitmap || !*bits) {
    *bits = nullptr;
    return {};
  }
  return bitmap;
}

DibSection DibSection::Create(int width, int height) {
  DibSection dib;
  void* bits = nullptr;
  UniqueBitmap bitmap = CreateTopDownDib(width, height, &bits);
  if (!bitmap) return dib;
  UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
  if (!dc) return dib;
  const HGDIOBJ old = SelectObject(dc.get(), bitmap.get());
  if (!old || old == HGDI_ERROR) return dib;
  // The members are filled only after every step has succeeded, so each early return above hands
  // back an empty object and the locals free what was made.
  dib.bitmap_ = std::move(bitmap);
  dib.dc_ = std::move(dc);
  dib.selection_ = Selection(dib.dc_.get(), old);
  // Rows of 32-bit pixels are already DWORD-aligned, so the stride has no padding: 5 pixels take
  // 20 bytes.
  dib.plane_ = PixelPlane{static_cast<uint8_t*>(bits), width, height, ptrdiff_t(width) * 4};
  return dib;
}

bool DibSection::ReadInto(const PixelPlane& plane) const noexcept {
  if (!*this || plane.width != plane_.width || plane.height != plane_.height || !plane.bits) return false;
  GdiFlush();
  for (int y = 0; y < plane_.height; ++y) std::memcpy(plane.Row(y), plane_.Row(y), size_t(plane_.width) * 4);
  return true;
}

bool DibSection::WriteFrom(const PixelPlane& plane) noexcept {
  if (!*this || plane.width != plane_.width || plane.height != plane_.height || !plane.bits) return false;
  GdiFlush();
  for (int y = 0; y < plane_.height; ++y) std::memcpy(plane_.Row(y), plane.Row(y), size_t(plane_.width) * 4);
  return true;
}

bool DibSection::CopyFrom(const DibSection& other) noexcept {
  GdiFlush();
  // An empty source has a plane without bits, which WriteFrom turns down with false.
  return WriteFrom(other.plane_);
}

void DibSection::Fill(const RECT& r, COLORREF colour) noexcept {
  if (!*this) return;
  UniqueBrush brush(CreateSolidBrush(colour));
  if (brush) FillRect(dc_.get(), &r, brush.get());
  // Flushed here so that a caller reading the plane next sees the fill.
  GdiFlush();
}

}  // namespace sorvane
