// The structure walks over arbitrary files: a TIFF's directories and a PNG's
// chunks are read only inside the file, cutting chunks never grows the file
// and leaves a PNG whose walk cuts nothing more, and a GIF's blocks are read
// only inside its bytes.
// Seeds: tests/fixtures/imaging tests/fixtures/bad_imaging tests/fixtures/bad_pictures
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pictures/picture_header.h"
#include "pictures/picture_structure.h"

using namespace sorvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact copy, so AddressSanitizer sees any read past the end.
  std::vector<uint8_t> bytes(data, data + size);

  MemorySource source(bytes.data(), bytes.size());
  const StructureVerdict tiff = WalkTiff(source, int64_t(size));
  if (tiff != StructureVerdict::Broken && (size < 8 || (bytes[0] != 'I' && bytes[0] != 'M'))) std::abort();

  const PngWalk png = WalkPng(source, int64_t(size));
  if (png.orientation < 1 || png.orientation > 8 || png.cuts < 0 || png.cuts > kMostPngCuts) std::abort();
  if (png.verdict == StructureVerdict::Fits && png.cuts > 0) {
    int64_t last = 0;
    for (int i = 0; i < png.cuts; ++i) {
      const FileRange& r = png.cut[i];
      if (r.at < last || r.size < 8 || r.at + r.size > int64_t(size)) std::abort();
      last = r.at + r.size;
    }
    std::vector<uint8_t> cut(bytes);
    const size_t n = CutChunks(cut.data(), cut.size(), png);
    if (n >= size) std::abort();
    cut.resize(n);
    MemorySource again(cut.data(), cut.size());
    const PngWalk second = WalkPng(again, int64_t(n));
    if (second.verdict != StructureVerdict::Fits || second.cuts != 0) std::abort();
  }

  (void)GifFirstFrameTransparent(bytes.data(), size);
  (void)ClaimedPictureSize(bytes.data(), size);
  return 0;
}
