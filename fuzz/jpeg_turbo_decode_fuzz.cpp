// Our use of libjpeg-turbo over arbitrary files: the header, the pixel and
// memory caps, the shrink chosen for a wanted size, the scanline loop and every
// error path of the library (which must come back here, never end the process).
// Seeds: tests/fixtures/jpeg_colours tests/fixtures/orientation tests/fixtures/bad_pictures
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "codec_sink_check.h"
#include "pictures/jpeg_turbo_decode.h"
#include "pictures/staging_budget.h"

using namespace sorvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact copy, so AddressSanitizer sees any read past the end.
  const std::vector<uint8_t> bytes(data, data + size);
  JpegTurboHeader header;
  const DecodeOutcome read = ReadJpegTurboHeader(bytes.data(), bytes.size(), header);
  if (read != DecodeOutcome::Decoded) {
    if (header.width != 0 || header.height != 0) std::abort();
  } else if (header.width <= 0 || header.height <= 0 || header.components <= 0) {
    std::abort();
  }

  JpegTurboRequest request;
  request.limits = fuzzing::FuzzLimits();
  const fuzzing::WantedSize want = fuzzing::WantedFor(size, header.width, header.height, 11);
  request.wantWidth = want.width, request.wantHeight = want.height;
  fuzzing::CheckingSink sink;
  const DecodeOutcome outcome = DecodeJpegTurbo(bytes.data(), bytes.size(), request, sink);
  sink.CheckEnd(outcome);
  if (outcome == DecodeOutcome::Decoded) {
    const int d = JpegTurboDivisor(header, request);
    if (sink.width != DividedSide(header.width, d) || sink.height != DividedSide(header.height, d)) std::abort();
    if (request.wantWidth > 0 && (sink.width < request.wantWidth || sink.height < request.wantHeight)) std::abort();
  }
  return 0;
}
