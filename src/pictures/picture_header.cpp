#include "pictures/picture_header.h"

#include <algorithm>

#include "pictures/jpeg_segments.h"

namespace sorvane {
namespace {

int64_t Magnitude(uint32_t v) { return v & 0x80000000u ? (int64_t(1) << 32) - int64_t(v) : int64_t(v); }

std::optional<ClaimedSize> FromBmp(const uint8_t* d, size_t n) {
  if (n < 18) return std::nullopt;
  const uint32_t headerSize = Le32(d + 14);
  if (headerSize == 12) {
    if (n < 22) return std::nullopt;
    return ClaimedSize{Le16(d + 18), Le16(d + 20)};
  }
  if (n < 26) return std::nullopt;
  // A negative height is a top-down bitmap; a negative width is broken but its
  // magnitude is what a lenient decoder would allocate.
  return ClaimedSize{Magnitude(Le32(d + 18)), Magnitude(Le32(d + 22))};
}

// Where the frame header's body starts (after marker and length), or 0.
size_t JpegFrameAt(const uint8_t* d, size_t n) {
  JpegSegments walk(d, n);
  JpegSegment segment;
  while (walk.Next(segment)) {
    const uint8_t m = segment.marker;
    if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) return segment.body;
  }
  return 0;
}

std::optional<ClaimedSize> FromJpeg(const uint8_t* d, size_t n) {
  const size_t at = JpegFrameAt(d, n);
  if (at == 0 || at + 5 > n) return std::nullopt;
  return ClaimedSize{Be16(d + at + 3), Be16(d + at + 1)};
}

}  // namespace

std::optional<ClaimedSize> ClaimedPictureSize(const uint8_t* data, size_t size) {
  if (!data) return std::nullopt;
  if (size >= 2 && data[0] == 'B' && data[1] == 'M') return FromBmp(data, size);
  if (size >= 10 && data[0] == 'G' && data[1] == 'I' && data[2] == 'F')
    return ClaimedSize{Le16(data + 6), Le16(data + 8)};
  if (StartsAsJpeg(data, size)) return FromJpeg(data, size);
  return std::nullopt;
}

std::optional<ClaimedJpegFrame> ClaimedJpegFrameOf(const uint8_t* data, size_t size) {
  if (!StartsAsJpeg(data, size)) return std::nullopt;
  const size_t at = JpegFrameAt(data, size);
  if (at == 0 || at + 6 > size) return std::nullopt;
  ClaimedJpegFrame frame;
  frame.components = data[at + 5];
  const uint8_t marker = data[at - 3];
  frame.progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
  if (at + 6 + size_t(frame.components) * 3 > size) return frame;  // sampling unknown
  int hMax = 0, vMax = 0;
  for (int i = 0; i < frame.components; ++i) {
    const uint8_t hv = data[at + 6 + size_t(i) * 3 + 1];
    const int h = hv >> 4, v = hv & 15;
    frame.sampleBlocks += h * v;
    hMax = std::max(hMax, h);
    vMax = std::max(vMax, v);
  }
  frame.mcuBlocks = hMax * vMax;
  return frame;
}

bool PictureSizeAcceptable(int64_t width, int64_t height) {
  if (width < 0 || height < 0 || width > kMaxPictureSide || height > kMaxPictureSide) return false;
  return width * height <= kMaxPicturePixels;
}

}  // namespace sorvane
