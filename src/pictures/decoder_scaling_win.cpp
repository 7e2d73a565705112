#include "pictures/decoder_scaling_win.h"

#include <algorithm>
#include <vector>

#include "base/plane_scale.h"
#include "pictures/staging_budget.h"
#include "platform/handles_win.h"

namespace sorvane {
namespace {

int BytesPerPixel(const GUID& format) {
  if (format == kWicPixelFormat32bppBGR) return 4;
  if (format == kWicPixelFormat24bppBGR) return 3;
  if (format == kWicPixelFormat8bppGray) return 1;
  return 0;
}

}  // namespace

bool ScaleThroughDecoder(IUnknown* frame, int width, int height, const PixelPlane& dst,
                         const std::atomic<bool>* stop) noexcept {
  if (!frame || !dst.bits || dst.width <= 0 || dst.height <= 0) return false;
  const int divisor = DecodeDivisor(width, height, dst.width, dst.height);
  if (divisor == 1) return false;
  ComRef<WicSourceTransform> transform;
  if (FAILED(frame->QueryInterface(kIidWicSourceTransform, reinterpret_cast<void**>(transform.put()))) ||
      !transform)
    return false;
  const UINT askedW = UINT(DividedSide(width, divisor)), askedH = UINT(DividedSide(height, divisor));
  UINT w = askedW, h = askedH;
  // A decoder that would round the shrunk sides otherwise is not used: the
  // scaler must see the whole picture.
  if (FAILED(transform->GetClosestSize(&w, &h)) || w != askedW || h != askedH) return false;
  GUID format = kWicPixelFormat24bppBGR;
  if (FAILED(transform->GetClosestPixelFormat(&format))) return false;
  const int bytesPerPixel = BytesPerPixel(format);
  if (bytesPerPixel == 0) return false;
  try {
    const int bandRows = BandRows(w, h);
    const UINT stride = w * UINT(bytesPerPixel);
    std::vector<uint8_t> raw(size_t(stride) * size_t(bandRows));
    std::vector<uint8_t> band(size_t(w) * 4 * size_t(bandRows));
    PlaneScaler scaler(int(w), int(h), dst);
    for (UINT y = 0; y < h; y += UINT(bandRows)) {
      if (stop && stop->load(std::memory_order_relaxed)) return false;
      const UINT rows = std::min(UINT(bandRows), h - y);
      const WICRect part{0, INT(y), INT(w), INT(rows)};
      GUID got = format;
      if (FAILED(transform->CopyPixels(&part, w, h, &got, WICBitmapTransformRotate0, stride, stride * rows,
                                       raw.data())) ||
          got != format)
        return false;
      for (UINT r = 0; r < rows; ++r) {
        const uint8_t* s = raw.data() + size_t(r) * stride;
        uint8_t* d = band.data() + size_t(r) * w * 4;
        for (UINT x = 0; x < w; ++x, d += 4, s += bytesPerPixel) {
          if (bytesPerPixel == 1) {
            d[0] = d[1] = d[2] = s[0];
          } else {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
          }
          d[3] = 0;
        }
      }
      scaler.AddRows(PixelPlane{band.data(), int(w), int(rows), ptrdiff_t(w) * 4});
    }
    return scaler.Done();
  } catch (...) {
    return false;
  }
}

}  // namespace sorvane
