// The Exif reader over arbitrary file heads: never reads past the bytes and
// always names one of the eight orientations. The first bytes also choose an
// orientation and a small picture, whose turn upright must be a permutation of
// its pixels that StoredRectOf agrees with.
// Seeds: tests/fixtures/orientation tests/fixtures/jpeg_colours tests/fixtures/bad_pictures
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pictures/exif_orientation.h"

using namespace sorvane;

namespace {

void CheckTurn(Orientation o, int w, int h) {
  std::vector<uint32_t> stored(size_t(w) * size_t(h));
  for (size_t i = 0; i < stored.size(); ++i) stored[i] = uint32_t(i);
  const bool swap = SwapsSides(o);
  const int uw = swap ? h : w, uh = swap ? w : h;
  std::vector<uint32_t> upright(size_t(uw) * size_t(uh), 0xFFFFFFFFu);
  const PixelPlane from{reinterpret_cast<uint8_t*>(stored.data()), w, h, ptrdiff_t(w) * 4};
  const PixelPlane to{reinterpret_cast<uint8_t*>(upright.data()), uw, uh, ptrdiff_t(uw) * 4};
  if (!TurnUpright(o, from, to)) std::abort();
  std::vector<bool> seen(stored.size(), false);
  for (int y = 0; y < uh; ++y)
    for (int x = 0; x < uw; ++x) {
      const uint32_t v = upright[size_t(y) * size_t(uw) + size_t(x)];
      int sx = 0, sy = 0;
      StoredPixelOf(o, w, h, x, y, sx, sy);
      if (v >= stored.size() || seen[v] || v != uint32_t(sy * w + sx)) std::abort();
      seen[v] = true;
      const PixelRect one = StoredRectOf(o, w, h, PixelRect{x, y, x + 1, y + 1});
      if (one.left != sx || one.top != sy || one.Width() != 1 || one.Height() != 1) std::abort();
    }
  // A plane of the wrong size is refused and left alone.
  if (uw != uh) {
    const PixelPlane wrong{reinterpret_cast<uint8_t*>(upright.data()), uh, uw, ptrdiff_t(uh) * 4};
    if (TurnUpright(o, from, wrong)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);  // exact size for AddressSanitizer
  const Orientation o = JpegExifOrientation(bytes.data(), size);
  if (o < 1 || o > 8) std::abort();
  if (size >= 3) CheckTurn(Orientation(1 + data[0] % 8), 1 + data[1] % 9, 1 + data[2] % 7);
  return 0;
}
