#pragma once
// The row sink of the picture libraries' fuzz targets: aborts unless the rows
// come as the adapters promise (one Begin, then bands in order, of the size
// announced, every byte readable), so the fuzzer reports a broken promise as a crash.
#include <cstdint>
#include <cstdlib>

#include "pictures/decoded_rows.h"

namespace sorvane::fuzzing {

class CheckingSink : public DecodedRowSink {
 public:
  bool Begin(int w, int h, bool) noexcept override {
    if (begins++ != 0 || w <= 0 || h <= 0) std::abort();
    width = w, height = h;
    return true;
  }
  bool Rows(int firstRow, const PixelPlane& rows) noexcept override {
    if (begins != 1 || firstRow != nextRow || rows.width != width || rows.height <= 0 ||
        firstRow + rows.height > height || rows.stride < ptrdiff_t(width) * 4)
      std::abort();
    // Every byte read, so AddressSanitizer sees a band that is not all there.
    for (int y = 0; y < rows.height; ++y)
      for (int i = 0; i < width * 4; ++i) sum += rows.Row(y)[i];
    nextRow += rows.height;
    return true;
  }
  void CheckEnd(DecodeOutcome outcome) const {
    if (outcome == DecodeOutcome::Decoded && (begins != 1 || nextRow != height)) std::abort();
    if (outcome == DecodeOutcome::TooLarge && begins != 0) std::abort();
  }

  int begins = 0, nextRow = 0, width = 0, height = 0;
  uint32_t sum = 0;
};

// A wanted size that the file's length picks, so that each shrink gets its turn:
// none (0 x 0) or the picture's sides divided by 2 to `most`, plus one.
struct WantedSize {
  int width = 0, height = 0;
};
inline WantedSize WantedFor(size_t fileSize, int width, int height, int most) {
  const int shrink = 1 + int(fileSize % size_t(most));
  if (shrink == 1 || width <= 0 || height <= 0) return {};
  return {width / shrink + 1, height / shrink + 1};
}

// Small enough for the fuzzer's pace and memory, large enough for real photos' headers.
inline DecodeLimits FuzzLimits() { return {int64_t(1) << 22, int64_t(1) << 26}; }

}  // namespace sorvane::fuzzing
