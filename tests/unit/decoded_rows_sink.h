#pragma once
// A sink for the picture libraries' adapters that keeps every row it is handed,
// and checks that they come once each, top to bottom, at the size announced.
#include <cstdint>
#include <vector>

#include "pictures/decoded_rows.h"

namespace sorvane::testing {

class CollectingSink : public DecodedRowSink {
 public:
  bool Begin(int w, int h, bool a) noexcept override {
    ++begins;
    width = w, height = h, alpha = a;
    pixels.assign(size_t(w) * size_t(h) * 4, 0);
    return true;
  }
  bool Rows(int firstRow, const PixelPlane& rows) noexcept override {
    if (firstRow != nextRow || rows.width != width || firstRow + rows.height > height) inOrder = false;
    for (int y = 0; y < rows.height && firstRow + y < height && rows.width == width; ++y)
      for (int i = 0; i < width * 4; ++i) pixels[(size_t(firstRow + y) * width) * 4 + i] = rows.Row(y)[i];
    nextRow = firstRow + rows.height;
    ++bands;
    return bands < stopAfterBands;
  }
  const uint8_t* At(int x, int y) const { return pixels.data() + (size_t(y) * width + x) * 4; }
  bool Complete() const { return begins == 1 && inOrder && nextRow == height; }

  int stopAfterBands = 1 << 30;
  int begins = 0, bands = 0, nextRow = 0;
  int width = 0, height = 0;
  bool alpha = false, inOrder = true;
  std::vector<uint8_t> pixels;
};

}  // namespace sorvane::testing
