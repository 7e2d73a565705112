#include "pictures/exif_orientation.h"

#include <algorithm>
#include <cstring>

#include "pictures/jpeg_segments.h"

namespace sorvane {
namespace {

constexpr uint16_t kOrientationTag = 274;
constexpr uint16_t kTypeShort = 3;

struct Tiff {
  const uint8_t* data;
  size_t size;
  bool little;
  bool Read16(size_t at, uint32_t& v) const {
    // Written as a subtraction after the first test, so an offset near the top of size_t cannot
    // wrap round and pass.
    if (at > size || size - at < 2) return false;
    v = little ? uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 : Be16(data + at);
    return true;
  }
  bool Read32(size_t at, uint32_t& v) const {
    uint32_t a = 0, b = 0;
    if (!Read16(at, a) || !Read16(at + 2, b)) return false;
    v = little ? a | b << 16 : a << 16 | b;
    return true;
  }
};

}  // namespace

Orientation TiffExifOrientation(const uint8_t* data, size_t size) {
  if (!data || size < 8) return 1;
  Tiff tiff{data, size, false};
  if (data[0] == 'I' && data[1] == 'I') tiff.little = true;
  else if (!(data[0] == 'M' && data[1] == 'M')) return 1;
  uint32_t magic = 0, ifd = 0, count = 0;
  if (!tiff.Read16(2, magic) || magic != 42 || !tiff.Read32(4, ifd) || !tiff.Read16(ifd, count)) return 1;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t entry = size_t(ifd) + 2 + size_t(i) * 12;
    uint32_t tag = 0, type = 0, n = 0, value = 0;
    if (!tiff.Read16(entry, tag) || !tiff.Read16(entry + 2, type) || !tiff.Read32(entry + 4, n)) return 1;
    if (tag != kOrientationTag) continue;
    if (type != kTypeShort || n != 1 || !tiff.Read16(entry + 8, value)) return 1;
    return value >= 1 && value <= 8 ? Orientation(value) : 1;
  }
  return 1;
}

Orientation JpegExifOrientation(const uint8_t* data, size_t size) {
  JpegSegments walk(data, size);
  JpegSegment segment;
  while (walk.Next(segment)) {
    if (segment.length < 2) return 1;
    const size_t body = segment.body, bodySize = segment.length - 2;
    if (segment.marker == 0xE1 && bodySize >= 6 && body + 6 <= size &&
        std::memcmp(data + body, "Exif\0\0", 6) == 0) {
      // The first Exif block decides, even when it is cut short.
      const size_t end = std::min(size, body + bodySize);
      return TiffExifOrientation(data + body + 6, end - (body + 6));
    }
  }
  return 1;  // no Exif block before the picture itself
}

bool SwapsSides(Orientation orientation) { return orientation >= 5 && orientation <= 8; }

// Goes from an upright pixel to the stored one; w and h are the stored sides. For orientation 6
// with w = 4 and h = 3, upright (0, 0) comes from stored (0, 2).
void StoredPixelOf(Orientation o, int w, int h, int x, int y, int& sx, int& sy) {
  switch (o) {
    case 2: sx = w - 1 - x; sy = y; break;
    case 3: sx = w - 1 - x; sy = h - 1 - y; break;
    case 4: sx = x; sy = h - 1 - y; break;
    case 5: sx = y; sy = x; break;
    case 6: sx = y; sy = h - 1 - x; break;
    case 7: sx = w - 1 - y; sy = h - 1 - x; break;
    case 8: sx = w - 1 - y; sy = x; break;
    default: sx = x; sy = y; break;
  }
}

PixelRect StoredRectOf(Orientation o, int w, int h, const PixelRect& r) {
  if (r.Empty()) return PixelRect{};
  int ax = 0, ay = 0, bx = 0, by = 0;
  StoredPixelOf(o, w, h, r.left, r.top, ax, ay);
  // The last pixel inside, as right and bottom are exclusive. With orientation 6 on a 4 x 3
  // picture, {0, 0, 1, 2} maps its corners to (0, 2) and (1, 2), giving {0, 2, 2, 3}.
  StoredPixelOf(o, w, h, r.right - 1, r.bottom - 1, bx, by);
  return PixelRect{std::min(ax, bx), std::min(ay, by), std::max(ax, bx) + 1, std::max(ay, by) + 1};
}

// The planes must not overlap, because stored rows are still read after upright ones are written.
bool TurnUpright(Orientation o, const PixelPlane& stored, const PixelPlane& upright) {
  if (!stored.bits || !upright.bits) return false;
  const bool swap = SwapsSides(o);
  if ((swap ? stored.height : stored.width) != upright.width || (swap ? stored.width : stored.height) != upright.height)
    return false;
  const int w = stored.width, h = stored.height;
  for (int y = 0; y < upright.height; ++y) {
    uint32_t* out = reinterpret_cast<uint32_t*>(upright.Row(y));
    if (!swap) {
      int sx = 0, sy = 0;
      StoredPixelOf(o, w, h, 0, y, sx, sy);
      const uint8_t* row = stored.Row(sy);
      // Column 0 coming from stored column 0 means the row is not mirrored. A picture one pixel
      // wide also lands here, where both ways are equal.
      if (sx == 0) {
        std::memcpy(out, row, size_t(w) * 4);
      } else {
        for (int x = 0; x < w; ++x) std::memcpy(out + x, row + 4 * size_t(w - 1 - x), 4);
      }
      continue;
    }
    // Upright row y is a stored column; step down or up that column.
    int sx = 0, sy0 = 0, sy1 = 0;
    StoredPixelOf(o, w, h, 0, y, sx, sy0);
    StoredPixelOf(o, w, h, 1 < upright.width ? 1 : 0, y, sx, sy1);
    // Comparing two neighbours gives the direction: for orientation 6 the stored row falls by one,
    // so the step is -stride. A single column has no neighbour and needs no step.
    const ptrdiff_t step = upright.width > 1 ? (sy1 - sy0) * stored.stride : 0;
    const uint8_t* p = stored.At(sx, sy0);
    for (int x = 0; x < upright.width; ++x, p += step) std::memcpy(out + x, p, 4);
  }
  return true;
}

}  // namespace sorvane
