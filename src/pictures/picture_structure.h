#pragma once
// Walks of the structure a decoder trusts, over the whole file and before the
// decoder sees it: the imaging component's TIFF decoder and metadata reader
// follow a directory's counts and offsets wherever they point, and its PNG
// decoder inflates every text and profile chunk whole, whatever its size.
#include <cstddef>
#include <cstdint>

#include "base/read_window.h"
#include "pictures/exif_orientation.h"

namespace sorvane {

// What a walk lets a decoder do: go on; go on, but ask nothing of the file's
// metadata (a tag outside the picture's own points past the file); refuse.
enum class [[nodiscard]] StructureVerdict : uint8_t { Fits, NoMetadata, Broken, TooLarge };

// A TIFF's directories (classic TIFF in either byte order; BigTIFF is
// refused): bounded in number and size, every entry's data inside the file,
// the strips or tiles of each picture inside the file and no tile larger than
// its picture (rounded up to the format's 16) or the staging budget.
StructureVerdict WalkTiff(ReadSource& file, int64_t fileBytes) noexcept;

// Ancillary chunks over these sizes are left out of what the PNG decoder is
// given: the picture does not need them, and their inflated size is anyone's
// guess (a third of a megabyte of zTXt inflates to 300 MB).
constexpr uint32_t kMostPngTextBytes = 64u << 10;     // zTXt, iTXt
constexpr uint32_t kMostPngProfileBytes = 256u << 10;  // iCCP
// Chunks the walk may leave out of one file; more is refused.
constexpr int kMostPngCuts = 16;

struct FileRange {
  int64_t at = 0, size = 0;
};

struct PngWalk {
  StructureVerdict verdict = StructureVerdict::Broken;
  Orientation orientation = 1;  // from the eXIf chunk
  bool transparency = false;    // a tRNS chunk: a palette or key colour with alpha
  int cuts = 0;
  FileRange cut[kMostPngCuts];  // whole chunks, in file order
};

// The chunks from the signature to IEND (or the file's end: decoders show a
// PNG cut short). A chunk running past the file ends the walk there.
PngWalk WalkPng(ReadSource& file, int64_t fileBytes) noexcept;

// Takes walk's cuts out of bytes (the file's, whole) in place; the new size.
size_t CutChunks(uint8_t* bytes, size_t size, const PngWalk& walk) noexcept;

// True when a GIF's first picture has a transparent colour (its Graphic
// Control Extension's flag), read up to that picture's descriptor.
bool GifFirstFrameTransparent(const uint8_t* data, size_t size) noexcept;

// A ReadSource over bytes in memory.
class MemorySource final : public ReadSource {
 public:
  MemorySource(const uint8_t* data, size_t size) noexcept : data_(data), size_(size) {}
  int64_t ReadAt(int64_t offset, uint8_t* to, size_t n) noexcept override;

 private:
  const uint8_t* data_;
  size_t size_;
};

}  // namespace sorvane
