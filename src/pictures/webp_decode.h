#pragma once
// WebP through libwebp: the header (size, alpha, animation), and the picture
// (the first frame of an animation) scaled by the library to the wanted size
// while decoding, handed to a sink in bands. The library decodes into one
// buffer of the scaled size, so only a picture drawn at its own size costs its
// whole size in memory.
#include <cstddef>
#include <cstdint>

#include "pictures/decoded_rows.h"

namespace sorvane {

struct WebpHeader {
  int width = 0;  // of the canvas, for an animation
  int height = 0;
  bool alpha = false;
  bool animated = false;
};

DecodeOutcome ReadWebpHeader(const uint8_t* data, size_t size, WebpHeader& header) noexcept;

struct WebpRequest {
  // The size the picture will be drawn at; 0 on either side, or larger than the
  // picture: its own size (never enlarged here).
  int wantWidth = 0;
  int wantHeight = 0;
  DecodeLimits limits;
};

DecodeOutcome DecodeWebp(const uint8_t* data, size_t size, const WebpRequest& request, DecodedRowSink& sink) noexcept;

}  // namespace sorvane
