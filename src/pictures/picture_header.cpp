/*
 * Finds the width and height a picture's leading bytes claim, decoding no pixels.
 * ClaimedPictureSize matches the signature and hands the bytes to that format's reader, whose
 * empty answer is final: no other format is tried. JpegFrameAt serves both the size reader and
 * ClaimedJpegFrameOf, which adds component and sampling figures. Claims are returned as found,
 * zero or huge, and PictureSizeAcceptable is the separate test against the GDI limits.
 */
#include "pictures/picture_header.h"

#include <algorithm>

#include "pictures/jpeg_segments.h"

namespace sorvane {
namespace {

// Works in 64 bits so that the most negative value has a magnitude too: 0x80000000 gives
// 2147483648, and 0xFFFFFF38 (-200) gives 200.
int64_t Magnitude(uint32_t v) { return v & 0x80000000u ? (int64_t(1) << 32) - int64_t(v) : int64_t(v); }

std::optional<ClaimedSize> FromBmp(const uint8_t* d, size_t n) {
  if (n < 18) return std::nullopt;
  const uint32_t headerSize = Le32(d + 14);
  // The 12-byte core header holds 16-bit sides; longer headers hold 32-bit ones, hence the two
  // length tests.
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
    // C4, C8 and CC lie within the frame marker range but start no frame: Huffman tables, a
    // reserved marker and arithmetic conditioning.
    if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) return segment.body;
  }
  return 0;
}

std::optional<ClaimedSize> FromJpeg(const uint8_t* d, size_t n) {
  const size_t at = JpegFrameAt(d, n);
  if (at == 0 || at + 5 > n) return std::nullopt;
  // The body is one precision byte, then height before width.
  return ClaimedSize{Be16(d + at + 3), Be16(d + at + 1)};
}

uint32_t Be32(const uint8_t* p) { return Be16(p) << 16 | Be16(p + 2); }

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The text ends at its first zero byte, so a signature containing a zero needs that byte tested
// separately, as the TIFF tests do.
bool StartsWith(const uint8_t* d, size_t n, const char* text, size_t at = 0) {
  for (size_t i = 0; text[i]; ++i)
    if (at + i >= n || d[at + i] != uint8_t(text[i])) return false;
  return true;
}

// The IHDR chunk comes first: width, height, bit depth, colour type.
std::optional<ClaimedSize> FromPng(const uint8_t* d, size_t n) {
  if (n < 8 + 8 + 10 || !StartsWith(d, n, "IHDR", 12)) return std::nullopt;
  ClaimedSize size{Be32(d + 16), Be32(d + 20)};
  const int depth = d[24], type = d[25];
  // Grey and palette pictures count one channel, and depths under 8 bits a whole byte; 16-bit RGBA
  // gives 4 * 2 = 8 bytes.
  const int channels = type == 2 ? 3 : type == 4 ? 2 : type == 6 ? 4 : 1;
  size.decodedBytesPerPixel = channels * (depth > 8 ? 2 : 1);
  return size;
}

// Tags 256 (width) and 257 (height) of the first directory, short or long.
std::optional<ClaimedSize> FromTiff(const uint8_t* d, size_t n) {
  const bool little = d[0] == 'I';
  const auto u16 = [&](size_t at) { return little ? Le16(d + at) : Be16(d + at); };
  const auto u32 = [&](size_t at) { return little ? Le32(d + at) : Be32(d + at); };
  if (n < 8) return std::nullopt;
  const uint64_t ifd = u32(4);
  if (ifd < 8 || ifd + 2 > n) return std::nullopt;
  const uint32_t entries = u16(size_t(ifd));
  int64_t width = -1, height = -1;
  for (uint32_t i = 0; i < entries; ++i) {
    // 64-bit arithmetic keeps a directory offset near 4 GB from wrapping past the bounds test.
    const uint64_t at = ifd + 2 + uint64_t(i) * 12;
    if (at + 12 > n) return std::nullopt;
    const uint32_t tag = u16(size_t(at)), type = u16(size_t(at + 2));
    if (tag != 256 && tag != 257) continue;
    if (type != 3 && type != 4) return std::nullopt;
    // A short fills the first two bytes of the value field in either byte order, so reading it as
    // a long would go wrong in big-endian files.
    const int64_t v = type == 3 ? u16(size_t(at + 8)) : u32(size_t(at + 8));
    (tag == 256 ? width : height) = v;
    if (width >= 0 && height >= 0) return ClaimedSize{width, height};
  }
  return std::nullopt;
}

// RIFF....WEBP and its first chunk: extended (VP8X), lossless (VP8L) or lossy (VP8).
std::optional<ClaimedSize> FromWebp(const uint8_t* d, size_t n) {
  // Byte 29 is the furthest that any of the three layouts reads.
  if (n < 30) return std::nullopt;
  ClaimedSize size;
  size.decodedBytesPerPixel = 4;
  if (StartsWith(d, n, "VP8X", 12)) {
    // Sides are stored less one in 24 bits: bytes FF 0F 00 mean 4095 + 1 = 4096.
    size.width = int64_t(Le16(d + 24) | uint32_t(d[26]) << 16) + 1;
    size.height = int64_t(Le16(d + 27) | uint32_t(d[29]) << 16) + 1;
    return size;
  }
  if (StartsWith(d, n, "VP8L", 12)) {
    if (d[20] != 0x2F) return std::nullopt;
    const uint32_t bits = Le32(d + 21);
    size.width = int64_t(bits & 0x3FFF) + 1;
    size.height = int64_t((bits >> 14) & 0x3FFF) + 1;
    return size;
  }
  if (StartsWith(d, n, "VP8 ", 12)) {
    if (d[23] != 0x9D || d[24] != 0x01 || d[25] != 0x2A) return std::nullopt;
    // The top two bits are a scaling hint, not part of the side.
    size.width = Le16(d + 26) & 0x3FFF;
    size.height = Le16(d + 28) & 0x3FFF;
    return size;
  }
  return std::nullopt;
}

// "DDS " and its header: the top surface's height and width. The decoder sizes
// its frame by them before it reads a byte of pixels.
std::optional<ClaimedSize> FromDds(const uint8_t* d, size_t n) {
  if (n < 20 || Le32(d + 4) != 124) return std::nullopt;
  return ClaimedSize{int64_t(Le32(d + 16)), int64_t(Le32(d + 12))};
}

// An icon or cursor: its first picture (the frame decoded first), a PNG or a
// device-independent bitmap of twice its height (the mask below it).
std::optional<ClaimedSize> FromIcon(const uint8_t* d, size_t n) {
  if (n < 6 + 16 || Le16(d + 4) == 0) return std::nullopt;
  const uint64_t at = Le32(d + 6 + 12);
  // 33 bytes hold the PNG signature and a complete IHDR chunk, and also cover the bitmap header
  // fields read below.
  if (at + 33 > n) return std::nullopt;
  const uint8_t* p = d + at;
  if (std::equal(kPngSignature, kPngSignature + 8, p)) return FromPng(p, 33);
  if (Le32(p) < 12) return std::nullopt;
  if (Le32(p) == 12) return ClaimedSize{Le16(p + 4), Le16(p + 6) / 2};
  // A 32 x 32 icon stores height 64, halved here to 32; the PNG branch above keeps its height as
  // it is.
  return ClaimedSize{Magnitude(Le32(p + 4)), Magnitude(Le32(p + 8)) / 2};
}

}  // namespace

std::optional<ClaimedSize> ClaimedPictureSize(const uint8_t* data, size_t size) {
  if (!data) return std::nullopt;
  if (size >= 2 && data[0] == 'B' && data[1] == 'M') return FromBmp(data, size);
  if (size >= 10 && data[0] == 'G' && data[1] == 'I' && data[2] == 'F')
    return ClaimedSize{Le16(data + 6), Le16(data + 8)};
  if (StartsAsJpeg(data, size)) return FromJpeg(data, size);
  if (size >= 8 && std::equal(kPngSignature, kPngSignature + 8, data)) return FromPng(data, size);
  if (size >= 4 && (StartsWith(data, size, "II*") && data[3] == 0)) return FromTiff(data, size);
  if (size >= 4 && StartsWith(data, size, "MM") && data[2] == 0 && data[3] == '*') return FromTiff(data, size);
  if (StartsWith(data, size, "RIFF") && StartsWith(data, size, "WEBP", 8)) return FromWebp(data, size);
  if (StartsWith(data, size, "DDS ")) return FromDds(data, size);
  if (size >= 4 && data[0] == 0 && data[1] == 0 && (data[2] == 1 || data[2] == 2) && data[3] == 0)
    return FromIcon(data, size);
  return std::nullopt;
}

std::optional<ClaimedJpegFrame> ClaimedJpegFrameOf(const uint8_t* data, size_t size) {
  if (!StartsAsJpeg(data, size)) return std::nullopt;
  const size_t at = JpegFrameAt(data, size);
  if (at == 0 || at + 6 > size) return std::nullopt;
  ClaimedJpegFrame frame;
  frame.components = data[at + 5];
  // The marker byte sits just before the two length bytes that precede the body.
  const uint8_t marker = data[at - 3];
  frame.progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
  if (at + 6 + size_t(frame.components) * 3 > size) return frame;  // sampling unknown
  int hMax = 0, vMax = 0;
  for (int i = 0; i < frame.components; ++i) {
    const uint8_t hv = data[at + 6 + size_t(i) * 3 + 1];
    const int h = hv >> 4, v = hv & 15;
    // With sampling 2x2, 1x1, 1x1 the sum is 4 + 1 + 1 = 6 blocks, while mcuBlocks becomes 2 * 2 =
    // 4.
    frame.sampleBlocks += h * v;
    hMax = std::max(hMax, h);
    vMax = std::max(vMax, v);
  }
  frame.mcuBlocks = hMax * vMax;
  return frame;
}

bool PictureSizeAcceptable(int64_t width, int64_t height) {
  // Checking the sides first bounds the product below at 32767 * 32767, so it cannot overflow.
  // Zero sides pass; 8000 x 5000 is just accepted.
  if (width < 0 || height < 0 || width > kMaxPictureSide || height > kMaxPictureSide) return false;
  return width * height <= kMaxPicturePixels;
}

}  // namespace sorvane
