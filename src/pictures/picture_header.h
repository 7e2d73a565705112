#pragma once
// The size a picture file claims in its header, read before any decoder sees
// the file, so that a picture whose decoding would need an absurd amount of
// memory is refused before the memory is asked for.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace sorvane {

// The GDI bitmap limit, for a picture drawn whole into GDI bitmaps (the system
// loader's and ours): 40 million pixels is 160 MB at 32 bits, drawn twice. A GDI
// bitmap's size, not the process's address space, is what this keeps small; the
// staging budget (staging_budget.h) is the size rule for every whole decode.
constexpr int64_t kMaxPicturePixels = 40'000'000;
constexpr int64_t kMaxPictureSide = 32767;
// Files larger than this are not read at all.
constexpr int64_t kMaxPictureFileBytes = 256ll * 1024 * 1024;

struct ClaimedSize {
  int64_t width = 0, height = 0;
  // Bytes per pixel a decoder holding the whole decoded picture keeps, where the
  // header tells (a PNG's); 0 when it does not.
  int decodedBytesPerPixel = 0;
};

// Width and height from a BMP, GIF, JPEG, PNG, TIFF, WebP or DDS header (a
// TIFF's first directory), or an icon's first picture; empty when the bytes are none of those or the header is
// cut short before the size.
std::optional<ClaimedSize> ClaimedPictureSize(const uint8_t* data, size_t size);

// What a JPEG's frame header says of how it is coded.
struct ClaimedJpegFrame {
  int components = 0;        // 1 grey, 3 colour, 4 CMYK
  bool progressive = false;  // coded in several scans over the whole picture
  int sampleBlocks = 0;      // blocks of all components in one coding unit (sum of h x v)
  int mcuBlocks = 0;         // pixels of a coding unit in blocks (largest h x largest v); 0 unknown
};

// Empty when the bytes are no JPEG or end before the frame header.
std::optional<ClaimedJpegFrame> ClaimedJpegFrameOf(const uint8_t* data, size_t size);

// True when a picture of this many pixels fits the GDI bitmap limit.
bool PictureSizeAcceptable(int64_t width, int64_t height);

}  // namespace sorvane
