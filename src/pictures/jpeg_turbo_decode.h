#pragma once
// JPEG through libjpeg-turbo: the header, and the picture shrunk while decoding by
// the largest of 1/2, 1/4 and 1/8 that still covers the wanted size, scanline by
// scanline into a sink. Grey, YCbCr, RGB, CMYK and YCCK (Adobe's inverted or
// plain), baseline, progressive and arithmetic-coded. Every error of the library
// returns here as Broken; nothing ends the process.
#include <cstddef>
#include <cstdint>

#include "pictures/decoded_rows.h"

namespace sorvane {

struct JpegTurboHeader {
  int width = 0;
  int height = 0;
  int components = 0;       // 1 grey, 3 colour, 4 CMYK or YCCK
  bool progressive = false;
  bool arithmetic = false;
  bool cmyk = false;        // CMYK or YCCK
  bool adobe = false;       // an Adobe marker: CMYK stored inverted
};

DecodeOutcome ReadJpegTurboHeader(const uint8_t* data, size_t size, JpegTurboHeader& header) noexcept;

struct JpegTurboRequest {
  // The size the picture will be drawn at; 0 on either side: the whole picture.
  int wantWidth = 0;
  int wantHeight = 0;
  DecodeLimits limits;
};

// The shrink the decode takes: 1, 2, 4 or 8.
int JpegTurboDivisor(const JpegTurboHeader& header, const JpegTurboRequest& request) noexcept;

// Refused before the library allocates the picture's memory: more pixels than the
// limit, or a multi-scan file whose coefficients would pass the byte limit.
DecodeOutcome DecodeJpegTurbo(const uint8_t* data, size_t size, const JpegTurboRequest& request,
                              DecodedRowSink& sink) noexcept;

}  // namespace sorvane
