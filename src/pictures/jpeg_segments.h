#pragma once
// A JPEG file's marker segments, walked from the start of the image to its first
// scan: the one reading of the format's framing that the header reader and the
// Exif reader share. Nothing is read past the bytes given.
#include <cstddef>
#include <cstdint>

namespace sorvane {

inline uint32_t Be16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }
inline uint32_t Le16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
inline uint32_t Le32(const uint8_t* p) { return Le16(p) | Le16(p + 2) << 16; }

// The start-of-image marker every JPEG file begins with.
inline bool StartsAsJpeg(const uint8_t* data, size_t size) {
  return data && size >= 2 && data[0] == 0xFF && data[1] == 0xD8;
}

struct JpegSegment {
  uint8_t marker = 0;
  size_t body = 0;    // where the body starts, past the marker and the length
  size_t length = 0;  // as stated, its own two bytes included: under 2 is broken, and it may run past the data
};

// Next() gives the segments that carry a length, in file order, skipping fill
// bytes and the markers that stand alone. The walk ends where the data ends, at
// a byte that should start a marker and does not, at the first scan or the end
// of the image, and after a segment whose length is under 2.
class JpegSegments {
 public:
  JpegSegments(const uint8_t* data, size_t size) noexcept;  // empty unless data starts as a JPEG
  [[nodiscard]] bool Next(JpegSegment& segment) noexcept;

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 2;
  bool done_;
};

}  // namespace sorvane
