/*
 * Works out, in 64-bit arithmetic, how many bytes one staging of a picture would hold, and picks
 * the band heights and decode divisors that keep the figure down. An estimator answers INT64_MAX
 * for input it refuses, and WithinStagingBudget rejects that like any oversized figure, so a
 * caller needs no second error check. BandRows is shared by the JPEG and imaging estimates.
 * Nothing here allocates memory or keeps state.
 */
#include "pictures/staging_budget.h"

#include <algorithm>

namespace sorvane {
namespace {

constexpr int64_t kBandBytes = int64_t(4) << 20;
// Past this the arithmetic below could overflow; nothing that large fits anyway.
constexpr int64_t kLargestSide = int64_t(1) << 24;

bool SaneSides(int64_t w, int64_t h) { return w > 0 && h > 0 && w <= kLargestSide && h <= kLargestSide; }

}  // namespace

int64_t JpegStagingBytes(int64_t width, int64_t height, int decoderBytesPerPixel, int64_t destWidth) {
  if (!SaneSides(width, height) || width > kMaxJpegSide || height > kMaxJpegSide || decoderBytesPerPixel <= 0 ||
      destWidth < 0 || destWidth > kLargestSide)
    return INT64_MAX;
  const int64_t decoder = width * height * decoderBytesPerPixel;
  // At 6000 x 4000, 3 bytes a pixel and a destination 1920 wide, the decoder takes 72,000,000
  // bytes, the band of 174 rows 4,176,000 and the scaler 245,760.
  const int64_t band = width * 4 * BandRows(width, height);
  // The scaler keeps a few rows of the destination in wide sums.
  const int64_t scaler = destWidth * 4 * 8 * 4;
  return decoder + band + scaler;
}

int64_t ImagingStagingBytes(int64_t width, int64_t height, int decoderBytesPerPixel, int64_t destWidth,
                            int64_t destHeight, bool alpha) {
  // With both sides at most 2^24 and at most 64 bytes a pixel, the decoder term stays within 2^54,
  // so the sums below cannot overflow.
  if (!SaneSides(width, height) || decoderBytesPerPixel <= 0 || decoderBytesPerPixel > 64 || destWidth < 0 ||
      destHeight < 0 || destWidth > kLargestSide || destHeight > kLargestSide)
    return INT64_MAX;
  const int64_t decoder = width * height * decoderBytesPerPixel;
  const int64_t band = width * 4 * BandRows(width, height);
  const int64_t scaler = destWidth * 4 * 8 * 4;
  if (!alpha) return decoder + band + scaler;
  return decoder + 2 * band + 2 * scaler + destWidth * destHeight * 4;
}

int JpegDecoderBytesPerPixel(int components, bool progressive, int sampleBlocks, int mcuBlocks) {
  const int decoded = std::clamp(components, 1, 4);
  if (!progressive) return decoded;
  if (sampleBlocks <= 0 || mcuBlocks <= 0) return 2 * decoded;
  // Two bytes a coefficient, rounded up: 6 and 4 blocks give (12 + 3) / 4 = 3, while 3 and 1 give
  // 6.
  const int coefficients = (2 * sampleBlocks + mcuBlocks - 1) / mcuBlocks;
  return std::max(decoded, coefficients);
}

int64_t WholePictureStagingBytes(int64_t width, int64_t height, int64_t fileBytes) {
  if (!SaneSides(width, height) || fileBytes < 0 || fileBytes > (int64_t(1) << 40)) return INT64_MAX;
  return width * height * 8 + fileBytes;
}

bool WithinStagingBudget(int64_t bytes) { return bytes >= 0 && bytes <= kStagingBudgetBytes; }

WholeDecodeSize WholeDecodeVerdict(int64_t width, int64_t height, int64_t fileBytes) {
  // Only a zero side is NoPixels; a negative one gets INT64_MAX from the estimate and so comes out
  // as TooLarge.
  if (width == 0 || height == 0) return WholeDecodeSize::NoPixels;  // some decoders make up a 1 x 1 picture
  return WithinStagingBudget(WholePictureStagingBytes(width, height, fileBytes)) ? WholeDecodeSize::Fits
                                                                                : WholeDecodeSize::TooLarge;
}

int BandRows(int64_t width, int64_t height) {
  if (width <= 0 || height <= 0) return 1;
  // A row wider than the whole band makes the quotient 0, which the lower bound lifts to 1 so that
  // reading still advances.
  return int(std::clamp<int64_t>(kBandBytes / (width * 4), 1, std::min<int64_t>(height, 1 << 16)));
}

int64_t DividedSide(int64_t side, int divisor) { return divisor > 0 ? (side + divisor - 1) / divisor : side; }

int DecodeDivisor(int64_t width, int64_t height, int64_t wantWidth, int64_t wantHeight) {
  if (width <= 0 || height <= 0 || wantWidth <= 0 || wantHeight <= 0) return 1;
  // Largest first, so the first fit wins: 6000 x 4000 wanted at 1920 x 1080 fails at 8 (750 wide)
  // and 4 (1500), and passes at 2 (3000 x 2000).
  for (int d : {8, 4, 2})
    if (DividedSide(width, d) >= wantWidth && DividedSide(height, d) >= wantHeight) return d;
  return 1;
}

}  // namespace sorvane
