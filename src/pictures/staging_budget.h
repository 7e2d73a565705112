#pragma once
// How much memory one staging of a picture may take, and the plans that keep a
// big photo under it. The 32-bit saver is large-address-aware: on a 64-bit
// system it has 4 GB of address space, of which the stage's own planes (a few
// of the screen's size), the code and the system's libraries take well under
// one; one gigabyte for a staging leaves room to find it in one piece.
#include <cstdint>

namespace sorvane {

constexpr int64_t kStagingBudgetBytes = int64_t(1) << 30;

// The JPEG format's own limit on a side.
constexpr int64_t kMaxJpegSide = 65535;

// Bytes held while a JPEG of width x height is staged: the decoder may keep the
// whole picture at its frame's bytes per pixel (Wine's does), the rows in flight
// to the scaler and the scaler's own rows for a destination of destWidth pixels.
int64_t JpegStagingBytes(int64_t width, int64_t height, int decoderBytesPerPixel, int64_t destWidth);

// Bytes held while a picture of the imaging component's kind (PNG, TIFF, ...)
// is staged: the decoder may keep the whole decoded picture at its format's
// bytes per pixel (Wine's PNG decoder does), the band in flight, the scaler's
// rows, and for a picture with alpha a second scaler and the drawn picture of
// dest's size to lay over what lies beneath.
int64_t ImagingStagingBytes(int64_t width, int64_t height, int decoderBytesPerPixel, int64_t destWidth,
                            int64_t destHeight, bool alpha);

// Bytes per pixel a JPEG decoder may hold: its decoded picture, a byte per
// component (Wine's decoder keeps all of it from the start); for a progressive
// JPEG every coefficient of every block, two bytes each, until the last scan,
// when that is more. sampleBlocks and mcuBlocks as the frame header gives them
// (0: unknown, taken as no subsampling).
int JpegDecoderBytesPerPixel(int components, bool progressive, int sampleBlocks, int mcuBlocks);

// Bytes held while a picture is decoded whole: the system loader's bitmap and
// our copy of it, 32 bits a pixel each, and the file's bytes.
int64_t WholePictureStagingBytes(int64_t width, int64_t height, int64_t fileBytes);

bool WithinStagingBudget(int64_t bytes);

// The size rule for every picture decoded whole, checked on the size its header
// claims before any decoder sees it and again on the size decoded: no pixels
// is no picture, and past the budget is too large. (A decoder that draws into
// GDI bitmaps also keeps to the GDI bitmap limit of picture_header.h.)
enum class [[nodiscard]] WholeDecodeSize { Fits, NoPixels, TooLarge };
WholeDecodeSize WholeDecodeVerdict(int64_t width, int64_t height, int64_t fileBytes);

// Rows of a band read from the decoder at a time: a few megabytes, at least one row.
int BandRows(int64_t width, int64_t height);

// The largest of 1, 2, 4 and 8 that a decoder may shrink a picture by while
// decoding without going below the wanted size on either side (a JPEG decoder
// rounds the shrunk sides up).
int DecodeDivisor(int64_t width, int64_t height, int64_t wantWidth, int64_t wantHeight);

// A side shrunk by the decoder: rounded up.
int64_t DividedSide(int64_t side, int divisor);

}  // namespace sorvane
