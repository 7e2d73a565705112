#pragma once
// What the decoders of a picture library hand on: rows of 32-bit pixels in the
// plane's byte order (blue, green, red, then alpha or 255), top to bottom, a band
// at a time into a sink the caller owns; and how a decode ended.
#include <cstdint>

#include "base/pixel_plane.h"

namespace sorvane {

enum class [[nodiscard]] DecodeOutcome {
  Decoded,   // every row handed on
  Broken,    // not this kind, truncated, or the library refused it
  TooLarge,  // over the limits, found before the pixels were allocated
  NoMemory,  // within the limits, but the memory could not be had
  Stopped,   // the sink asked to stop
};

const char* DecodeOutcomeName(DecodeOutcome outcome) noexcept;

struct DecodeLimits {
  int64_t maxPixels = int64_t(1) << 28;  // of the picture as stored, before any shrinking
  int64_t maxBytes = int64_t(1) << 29;   // the decoder's own memory, as far as it can be foreseen
};

class DecodedRowSink {
 public:
  // Once, before any row: the size the rows come in (the picture as the decoder
  // shrank it) and whether the fourth byte is alpha (straight, not premultiplied).
  // false stops the decode.
  virtual bool Begin(int width, int height, bool alpha) noexcept = 0;
  // rows.height rows from firstRow on, rows.width pixels each; the pixels last
  // until it returns. false stops the decode.
  virtual bool Rows(int firstRow, const PixelPlane& rows) noexcept = 0;

 protected:
  ~DecodedRowSink() = default;
};

}  // namespace sorvane
