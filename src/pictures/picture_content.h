#pragma once
// What a picture file's first bytes say, before any decoder sees them: which
// content the file holds (which decides the decoder, whatever its name ends in)
// and whether the size its header claims lets a decoder go on.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "pictures/exif_orientation.h"

namespace sorvane {

enum class PictureContent : uint8_t {
  Empty,     // no bytes at all
  Jpeg,      // FF D8
  Bmp,       // "BM"
  Gif,       // "GIF"
  Metafile,  // a placeable or a plain Windows metafile
  Png,
  Tiff,
  Webp,
  Other,     // anything else: the imaging component may know it
};

PictureContent ContentOf(const uint8_t* head, size_t size) noexcept;

// The contents a decoder takes.
class ContentSet {
 public:
  constexpr ContentSet(std::initializer_list<PictureContent> contents) noexcept {
    for (const PictureContent c : contents) bits_ |= Bit(c);
  }
  constexpr bool Has(PictureContent c) const noexcept { return (bits_ & Bit(c)) != 0; }

 private:
  static constexpr uint32_t Bit(PictureContent c) noexcept { return uint32_t(1) << unsigned(c); }
  uint32_t bits_ = 0;
};

// How far a file is read before its content is looked at: every header but a
// JPEG's frame header behind large blocks and a TIFF's directory further on.
constexpr int64_t kFirstHeadBytes = int64_t(64) << 10;
// How far it is read on for those: a JPEG's frame header behind the usual Exif,
// colour profile and maker blocks, a TIFF's first directory.
constexpr int64_t kPictureHeadBytes = int64_t(1) << 20;
// Where a JPEG's frame header may still be found behind unusually large blocks.
constexpr int64_t kLongJpegHeadBytes = int64_t(16) << 20;

// What a header lets a decoder do: go on; nothing to decode (no pixels, no
// header where one must be); refuse before decoding, past the staging budget;
// read further into the file and ask again.
enum class [[nodiscard]] HeadVerdict : uint8_t { Fits, NoPixels, TooLarge, ReadOn };

// A JPEG decoded band by band: its size, turn and the bytes a pixel its decoder
// may hold, from the head (the file's first bytes; moreInFile when the file goes
// on past them).
struct JpegPlan {
  HeadVerdict verdict = HeadVerdict::NoPixels;
  int64_t width = 0, height = 0;
  Orientation orientation = 1;
  int decoderBytesPerPixel = 0;
};
JpegPlan PlanJpeg(const uint8_t* head, size_t size, bool moreInFile) noexcept;

// A picture of the imaging component, by its header where the format has one
// the header reader knows (none: Fits, the decoder tells; a TIFF's directory
// past the head: ReadOn while moreInFile), then by the frame the decoder opened
// (its size and bytes a pixel), before any pixel is decoded.
HeadVerdict PlanImaging(const uint8_t* head, size_t size, bool moreInFile) noexcept;
HeadVerdict ImagingFrameVerdict(int64_t width, int64_t height, int decoderBytesPerPixel) noexcept;

// A picture decoded whole, before the rest of the file is read.
HeadVerdict PlanWhole(const uint8_t* head, size_t size, int64_t fileBytes) noexcept;

}  // namespace sorvane
