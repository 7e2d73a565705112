/*
 * Judges a picture by its leading bytes and claimed size, so that a hopeless or oversized file is
 * turned away before its pixels are decoded. ContentOf matches signatures, while the Plan
 * functions weigh the size in the header against the memory a decode may take. PlanJpeg and
 * PlanImaging can answer ReadOn, which asks the caller to come back with a longer head; PlanWhole
 * decides at once.
 */
#include "pictures/picture_content.h"

#include <cstring>

#include "pictures/jpeg_segments.h"
#include "pictures/picture_header.h"
#include "pictures/staging_budget.h"

namespace sorvane {
namespace {

// The text ends at its first zero, so signatures holding a zero byte need that byte tested apart,
// as for TIFF below.
bool At(const uint8_t* d, size_t n, size_t at, const char* text) {
  const size_t length = std::strlen(text);
  return n >= at + length && std::memcmp(d + at, text, length) == 0;
}

}  // namespace

PictureContent ContentOf(const uint8_t* d, size_t n) noexcept {
  if (!d || n == 0) return PictureContent::Empty;
  if (StartsAsJpeg(d, n)) return PictureContent::Jpeg;
  if (At(d, n, 0, "BM")) return PictureContent::Bmp;
  if (At(d, n, 0, "GIF")) return PictureContent::Gif;
  if (n >= 4 && d[0] == 0xD7 && d[1] == 0xCD && d[2] == 0xC6 && d[3] == 0x9A) return PictureContent::Metafile;
  // A plain metafile has no magic: this is its type, 1 or 2, then its header size of 9 words, both
  // low byte first.
  if (n >= 4 && (d[0] == 1 || d[0] == 2) && d[1] == 0 && d[2] == 9 && d[3] == 0) return PictureContent::Metafile;
  if (At(d, n, 0, "\x89PNG\r\n\x1A\n")) return PictureContent::Png;
  // The number 42, an asterisk, is stored in the file's own byte order: before the zero after II,
  // behind it after MM.
  if (n >= 4 && ((At(d, n, 0, "II*") && d[3] == 0) || (At(d, n, 0, "MM") && d[2] == 0 && d[3] == '*')))
    return PictureContent::Tiff;
  // Bytes 4 to 7 hold the RIFF size, which differs from file to file.
  if (At(d, n, 0, "RIFF") && At(d, n, 8, "WEBP")) return PictureContent::Webp;
  return PictureContent::Other;
}

JpegPlan PlanJpeg(const uint8_t* head, size_t size, bool moreInFile) noexcept {
  JpegPlan plan;
  const auto claimed = ClaimedPictureSize(head, size);
  if (!claimed) {
    // Once moreInFile is false a missing frame header is final, which ends the caller's reading
    // on.
    plan.verdict = moreInFile ? HeadVerdict::ReadOn : HeadVerdict::NoPixels;
    return plan;
  }
  // The plan still has its default verdict, NoPixels; more bytes would not change a size already
  // found.
  if (claimed->width == 0 || claimed->height == 0) return plan;
  plan.width = claimed->width;
  plan.height = claimed->height;
  plan.orientation = JpegExifOrientation(head, size);
  const ClaimedJpegFrame coding = ClaimedJpegFrameOf(head, size).value_or(ClaimedJpegFrame{});
  plan.decoderBytesPerPixel =
      JpegDecoderBytesPerPixel(coding.components, coding.progressive, coding.sampleBlocks, coding.mcuBlocks);
  // Refused before decoding: some decoders take the whole picture at once.
  plan.verdict = WithinStagingBudget(JpegStagingBytes(plan.width, plan.height, plan.decoderBytesPerPixel, 0))
                     ? HeadVerdict::Fits
                     : HeadVerdict::TooLarge;
  return plan;
}

HeadVerdict PlanImaging(const uint8_t* head, size_t size, bool moreInFile) noexcept {
  // Refused before decoding where the header tells: some decoders (Wine's PNG
  // decoder) decode the whole picture as soon as they are opened.
  const auto claimed = ClaimedPictureSize(head, size);
  if (!claimed)
    return moreInFile && ContentOf(head, size) == PictureContent::Tiff ? HeadVerdict::ReadOn : HeadVerdict::Fits;
  if (claimed->width == 0 || claimed->height == 0) return HeadVerdict::NoPixels;
  // A header that does not tell the decoded depth is counted at four bytes a pixel.
  const int perPixel = claimed->decodedBytesPerPixel > 0 ? claimed->decodedBytesPerPixel : 4;
  return ImagingFrameVerdict(claimed->width, claimed->height, perPixel);
}

HeadVerdict ImagingFrameVerdict(int64_t width, int64_t height, int decoderBytesPerPixel) noexcept {
  if (width == 0 || height == 0) return HeadVerdict::NoPixels;
  return WithinStagingBudget(ImagingStagingBytes(width, height, decoderBytesPerPixel, 0, 0, false))
             ? HeadVerdict::Fits
             : HeadVerdict::TooLarge;
}

HeadVerdict PlanWhole(const uint8_t* head, size_t size, int64_t fileBytes) noexcept {
  const auto claimed = ClaimedPictureSize(head, size);
  if (!claimed) return HeadVerdict::Fits;
  switch (WholeDecodeVerdict(claimed->width, claimed->height, fileBytes)) {
    case WholeDecodeSize::Fits: return HeadVerdict::Fits;
    case WholeDecodeSize::NoPixels: return HeadVerdict::NoPixels;
    case WholeDecodeSize::TooLarge: break;
  }
  return HeadVerdict::TooLarge;
}

}  // namespace sorvane
