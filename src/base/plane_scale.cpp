#include "base/plane_scale.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace sorvane {
namespace {

// The source pixels one destination pixel draws from, with their weights (sum 1).
struct Tap {
  int first = 0;
  std::vector<double> weights;
};

std::vector<Tap> AxisTaps(int source, int dest) {
  std::vector<Tap> taps(static_cast<size_t>(dest));
  const double scale = double(source) / double(dest);
  for (int i = 0; i < dest; ++i) {
    Tap& t = taps[size_t(i)];
    if (dest <= source) {
      const double lo = i * scale, hi = (i + 1) * scale;
      const int first = int(std::floor(lo));
      const int last = std::min(source - 1, int(std::ceil(hi)) - 1);
      t.first = first;
      for (int j = first; j <= last; ++j)
        t.weights.push_back((std::min(hi, double(j + 1)) - std::max(lo, double(j))) / scale);
    } else {
      const double at = std::clamp((i + 0.5) * scale - 0.5, 0.0, double(source - 1));
      const int j = std::min(int(at), source - 1);
      const double f = at - j;
      t.first = j;
      t.weights.push_back(1.0 - f);
      if (j + 1 < source) t.weights.push_back(f);
    }
  }
  return taps;
}

}  // namespace

void ScalePlane(const PixelPlane& src, const PixelPlane& dst) {
  if (!src.bits || !dst.bits || src.width <= 0 || src.height <= 0 || dst.width <= 0 || dst.height <= 0) return;
  const std::vector<Tap> columns = AxisTaps(src.width, dst.width);
  const std::vector<Tap> rows = AxisTaps(src.height, dst.height);
  std::vector<double> line(size_t(dst.width) * 3), sum(size_t(dst.width) * 3);
  for (int y = 0; y < dst.height; ++y) {
    std::fill(sum.begin(), sum.end(), 0.0);
    const Tap& ty = rows[size_t(y)];
    for (size_t r = 0; r < ty.weights.size(); ++r) {
      const uint8_t* s = src.Row(ty.first + int(r));
      for (int x = 0; x < dst.width; ++x) {
        const Tap& tx = columns[size_t(x)];
        double b = 0, g = 0, red = 0;
        for (size_t c = 0; c < tx.weights.size(); ++c) {
          const uint8_t* p = s + 4 * (tx.first + int(c));
          b += tx.weights[c] * p[0];
          g += tx.weights[c] * p[1];
          red += tx.weights[c] * p[2];
        }
        double* acc = &sum[size_t(x) * 3];
        acc[0] += ty.weights[r] * b;
        acc[1] += ty.weights[r] * g;
        acc[2] += ty.weights[r] * red;
      }
    }
    uint8_t* d = dst.Row(y);
    for (int x = 0; x < dst.width; ++x)
      for (int c = 0; c < 3; ++c) d[4 * x + c] = uint8_t(std::clamp(std::floor(sum[size_t(x) * 3 + c] + 0.5), 0.0, 255.0));
    for (int x = 0; x < dst.width; ++x) d[4 * x + 3] = 0;
  }
}

}  // namespace sorvane
