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
  const int shrink = 1 + int(size % 5);
  if (read == DecodeOutcome::Decoded && shrink > 1) {
    request.wantWidth = header.width / shrink + 1;
    request.wantHeight = header.height / shrink + 1;
  }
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
