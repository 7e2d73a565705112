#include "pictures/jpeg_segments.h"

namespace sorvane {

JpegSegments::JpegSegments(const uint8_t* data, size_t size) noexcept
    : data_(data), size_(size), done_(!StartsAsJpeg(data, size)) {}

bool JpegSegments::Next(JpegSegment& segment) noexcept {
  while (!done_ && pos_ + 4 <= size_) {
    if (data_[pos_] != 0xFF) break;
    const uint8_t marker = data_[pos_ + 1];
    if (marker == 0xFF) { ++pos_; continue; }  // fill byte
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) { pos_ += 2; continue; }
    if (marker == 0xDA || marker == 0xD9) break;  // the picture itself, or its end
    segment.marker = marker;
    segment.length = Be16(data_ + pos_ + 2);
    segment.body = pos_ + 4;
    if (segment.length < 2) done_ = true;  // no way to find the next one
    else pos_ += 2 + segment.length;
    return true;
  }
  done_ = true;
  return false;
}

}  // namespace sorvane
