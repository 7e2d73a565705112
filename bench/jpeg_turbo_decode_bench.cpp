// A 6 MP photo (3000 x 2000, 4:2:0, quality 90) decoded natively through the
// libjpeg-turbo adapter into a sink that only touches the rows: whole, and
// shrunk by the library by 2, 4 and 8 while decoding (what a fitted size picks:
// a 1024 x 768 screen takes 1/2 of it), baseline and progressive.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "pictures/jpeg_turbo_decode.h"
#include "unit/jpeg_encode.h"

using namespace sorvane;

namespace {

std::vector<uint8_t> PhotoJpeg(int w, int h, bool progressive) {
  // Smooth light and shade with grain: as costly to entropy-decode as a photo.
  std::vector<uint8_t> rgb(size_t(w) * h * 3);
  std::mt19937 random(7);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int grain = int(random() % 24) - 12;
      uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
      p[0] = uint8_t(std::clamp(x * 200 / w + 30 + grain, 0, 255));
      p[1] = uint8_t(std::clamp(y * 180 / h + 40 + grain, 0, 255));
      p[2] = uint8_t(std::clamp(((x / 97 + y / 61) % 3) * 60 + 50 + grain, 0, 255));
    }
  testing::Encoding e;
  e.progressive = progressive;
  return testing::EncodeJpeg(w, h, rgb, e);
}

const std::vector<uint8_t>& Photo(bool progressive) {
  static const std::vector<uint8_t> baseline = PhotoJpeg(3000, 2000, false);
  static const std::vector<uint8_t> prog = PhotoJpeg(3000, 2000, true);
  return progressive ? prog : baseline;
}

class TouchingSink : public DecodedRowSink {
 public:
  bool Begin(int, int, bool) noexcept override { return true; }
  bool Rows(int, const PixelPlane& rows) noexcept override {
    for (int y = 0; y < rows.height; ++y) sum += rows.Row(y)[0];
    return true;
  }
  uint32_t sum = 0;
};

void Decode(benchmark::State& state) {
  const bool progressive = state.range(1) != 0;
  const std::vector<uint8_t>& jpeg = Photo(progressive);
  const int divisor = int(state.range(0));
  JpegTurboRequest request;
  if (divisor > 1) request.wantWidth = 3000 / divisor, request.wantHeight = 2000 / divisor;
  for (auto _ : state) {
    TouchingSink sink;
    if (DecodeJpegTurbo(jpeg.data(), jpeg.size(), request, sink) != DecodeOutcome::Decoded) {
      state.SkipWithError("not decoded");
      break;
    }
    benchmark::DoNotOptimize(sink.sum);
  }
  state.SetLabel(std::string(progressive ? "progressive, " : "baseline, ") + std::to_string(jpeg.size() / 1024) + " KiB");
}
BENCHMARK(Decode)->ArgNames({"shrink", "progressive"})
    ->ArgsProduct({{1, 2, 4, 8}, {0, 1}})->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
