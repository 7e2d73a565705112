// Our use of libwebp over arbitrary files: the header, the caps, scaled
// decoding, the first frame of an animation placed on its canvas, and the bands
// handed on.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "codec_sink_check.h"
#include "pictures/webp_decode.h"

using namespace sorvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  WebpHeader header;
  const DecodeOutcome read = ReadWebpHeader(bytes.data(), bytes.size(), header);
  if (read == DecodeOutcome::Decoded && (header.width <= 0 || header.height <= 0)) std::abort();

  WebpRequest request;
  request.limits = fuzzing::FuzzLimits();
  const fuzzing::WantedSize want = fuzzing::WantedFor(size, header.width, header.height, 5);
  request.wantWidth = want.width, request.wantHeight = want.height;
  fuzzing::CheckingSink sink;
  const DecodeOutcome outcome = DecodeWebp(bytes.data(), bytes.size(), request, sink);
  sink.CheckEnd(outcome);
  if (outcome == DecodeOutcome::Decoded) {
    if (read != DecodeOutcome::Decoded) std::abort();
    const int w = request.wantWidth > 0 ? std::min(request.wantWidth, header.width) : header.width;
    const int h = request.wantHeight > 0 ? std::min(request.wantHeight, header.height) : header.height;
    if (sink.width != w || sink.height != h) std::abort();
  }
  return 0;
}
