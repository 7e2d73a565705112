/*
 * Asks the decoder for a frame already shrunk by a whole divisor, then lets PlaneScaler bring it
 * to the exact size. The shorter overload passes all of dst as the window to the longer one, which
 * does the work. That one settles the divisor, size and pixel format before it touches dst, so an
 * early false leaves the caller free to decode another way. After that, pixels travel in bands:
 * decoded into raw, widened to four bytes in band, and fed to the scaler from top to bottom.
 */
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
  return ScaleThroughDecoder(frame, width, height, dst.width, dst.height, PixelRect{0, 0, dst.width, dst.height},
                             dst, stop);
}

bool ScaleThroughDecoder(IUnknown* frame, int width, int height, int scaledWidth, int scaledHeight,
                         const PixelRect& window, const PixelPlane& dst, const std::atomic<bool>* stop) noexcept {
  // The window is half open and lies inside the scaled picture, and dst must match its size
  // exactly.
  if (!frame || !dst.bits || dst.width <= 0 || dst.height <= 0 || scaledWidth <= 0 || scaledHeight <= 0 ||
      window.Empty() || window.left < 0 || window.top < 0 || window.right > scaledWidth ||
      window.bottom > scaledHeight || dst.width != window.Width() || dst.height != window.Height())
    return false;
  const int divisor = DecodeDivisor(width, height, scaledWidth, scaledHeight);
  if (divisor == 1) return false;
  ComRef<WicSourceTransform> transform;
  if (FAILED(frame->QueryInterface(kIidWicSourceTransform, reinterpret_cast<void**>(transform.put()))) ||
      !transform)
    return false;
  // With a divisor of 4, a 4000 x 3000 frame is asked for at 1000 x 750.
  const UINT askedW = UINT(DividedSide(width, divisor)), askedH = UINT(DividedSide(height, divisor));
  UINT w = askedW, h = askedH;
  // A decoder that would round the shrunk sides otherwise is not used: the
  // scaler must see the whole picture.
  if (FAILED(transform->GetClosestSize(&w, &h)) || w != askedW || h != askedH) return false;
  // Goes in as the wish and comes back as the decoder's nearest format, which may be one
  // BytesPerPixel does not know.
  GUID format = kWicPixelFormat24bppBGR;
  if (FAILED(transform->GetClosestPixelFormat(&format))) return false;
  const int bytesPerPixel = BytesPerPixel(format);
  if (bytesPerPixel == 0) return false;
  try {
    PlaneScaler scaler(int(w), int(h), scaledWidth, scaledHeight, window, dst, BestScaleKernel());
    const PlaneScaler::Span rows = scaler.SourceRows(), columns = scaler.SourceColumns();
    const UINT cw = UINT(columns.Size());
    const int bandRows = BandRows(cw, rows.Size());
    const UINT stride = cw * UINT(bytesPerPixel);
    std::vector<uint8_t> raw(size_t(stride) * size_t(bandRows));
    std::vector<uint8_t> band(size_t(cw) * 4 * size_t(bandRows));
    scaler.SkipUnneededRows();
    for (int y = rows.first; y < rows.end; y += bandRows) {
      // Tested once a band, so a stop waits for at most one band. Relaxed order is enough because
      // the flag guards no other data.
      if (stop && stop->load(std::memory_order_relaxed)) return false;
      // The last band may be shorter: 100 rows in bands of 32 give 32, 32, 32 and 4.
      const UINT count = UINT(std::min(bandRows, rows.end - y));
      // These coordinates belong to the shrunk w x h picture, not to the full frame.
      const WICRect part{columns.first, y, INT(cw), INT(count)};
      GUID got = format;
      if (FAILED(transform->CopyPixels(&part, w, h, &got, WICBitmapTransformRotate0, stride, stride * count,
                                       raw.data())) ||
          got != format)
        return false;
      for (UINT r = 0; r < count; ++r) {
        const uint8_t* s = raw.data() + size_t(r) * stride;
        uint8_t* d = band.data() + size_t(r) * cw * 4;
        for (UINT x = 0; x < cw; ++x, d += 4, s += bytesPerPixel) {
          // Grey is repeated into all three colour bytes, since the scaler is fed four-byte
          // pixels.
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
      scaler.AddRows(PixelPlane{band.data(), int(cw), int(count), ptrdiff_t(cw) * 4});
    }
    return scaler.Done();
  } catch (...) {
    // The buffers can fail to allocate, and an exception leaving a noexcept function would end the
    // program.
    return false;
  }
}

}  // namespace sorvane
