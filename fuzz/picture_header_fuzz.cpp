// The picture header reader and the content's rules over arbitrary file heads:
// never reads past the bytes, what it claims is the same however much of the
// file follows the header it read, and a verdict to go on names a size that
// fits.
// Seeds: tests/fixtures/bad_pictures tests/fixtures/jpeg_colours tests/fixtures/orientation tests/fixtures/imaging tests/fixtures/bad_imaging
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "pictures/jpeg_segments.h"
#include "pictures/picture_content.h"
#include "pictures/picture_header.h"
#include "pictures/staging_budget.h"

using namespace sorvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact copy, so AddressSanitizer sees any read past the end.
  const std::vector<uint8_t> bytes(data, data + size);
  const uint8_t* d = bytes.data();

  const auto claimed = ClaimedPictureSize(d, size);
  const auto frame = ClaimedJpegFrameOf(d, size);
  if (claimed) {
    if (claimed->width < 0 || claimed->height < 0) std::abort();
    (void)PictureSizeAcceptable(claimed->width, claimed->height);
    (void)WithinStagingBudget(WholePictureStagingBytes(claimed->width, claimed->height, int64_t(size)));
    (void)WithinStagingBudget(JpegStagingBytes(claimed->width, claimed->height, 3, 1920));
    if (claimed->decodedBytesPerPixel < 0 || claimed->decodedBytesPerPixel > 8) std::abort();
    (void)WithinStagingBudget(ImagingStagingBytes(claimed->width, claimed->height,
                                                  claimed->decodedBytesPerPixel ? claimed->decodedBytesPerPixel : 4,
                                                  1920, 1080, true));
  }
  if (frame) {
    if (frame->components < 0 || frame->components > 255 || frame->sampleBlocks < 0 || frame->mcuBlocks < 0)
      std::abort();
    if (JpegDecoderBytesPerPixel(frame->components, frame->progressive, frame->sampleBlocks, frame->mcuBlocks) <= 0)
      std::abort();
    if (!StartsAsJpeg(d, size)) std::abort();
  }

  // Bytes after a found header change nothing: the same file with more after
  // it claims the same.
  if (claimed) {
    const std::vector<uint8_t> longer = [&] {
      std::vector<uint8_t> b(bytes);
      b.insert(b.end(), 64, 0xFF);
      return b;
    }();
    const auto again = ClaimedPictureSize(longer.data(), longer.size());
    if (!again || again->width != claimed->width || again->height != claimed->height) std::abort();
  }

  // The content, and what each entry's rules make of the head.
  const PictureContent content = ContentOf(d, size);
  if ((content == PictureContent::Empty) != (size == 0)) std::abort();
  if ((content == PictureContent::Jpeg) != StartsAsJpeg(d, size)) std::abort();
  for (const bool more : {false, true}) {
    const JpegPlan jpeg = PlanJpeg(d, size, more);
    if (jpeg.verdict == HeadVerdict::ReadOn && (!more || claimed)) std::abort();
    if (jpeg.verdict == HeadVerdict::Fits &&
        (jpeg.width <= 0 || jpeg.height <= 0 || jpeg.orientation < 1 || jpeg.orientation > 8 ||
         !WithinStagingBudget(JpegStagingBytes(jpeg.width, jpeg.height, jpeg.decoderBytesPerPixel, 0))))
      std::abort();
    const HeadVerdict imaging = PlanImaging(d, size, more);
    if (imaging == HeadVerdict::ReadOn && (!more || claimed || content != PictureContent::Tiff)) std::abort();
  }
  if (PlanWhole(d, size, int64_t(size)) == HeadVerdict::Fits && claimed &&
      WholeDecodeVerdict(claimed->width, claimed->height, int64_t(size)) != WholeDecodeSize::Fits)
    std::abort();

  // The walker stays inside the bytes and only moves forward.
  JpegSegments walk(d, size);
  JpegSegment segment;
  size_t last = 0;
  while (walk.Next(segment)) {
    if (segment.body < last + 4 || segment.body > size) std::abort();
    last = segment.body;
  }
  return 0;
}
