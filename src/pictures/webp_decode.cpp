/*
 * Turns WebP bytes held in memory into BGRA rows and pushes them to a sink in bands, top to
 * bottom. The bitstream's features come first; for an animation the demuxer then picks out the
 * first frame, and its place on the canvas is mapped to the output size. The pixel and byte limits
 * are checked before libwebp decodes any pixels. The sink's Begin is called once, after a
 * successful decode, and a false from it or from Rows ends the work as Stopped.
 */
#include "pictures/webp_decode.h"

#include <algorithm>

#include <webp/decode.h>
#include <webp/demux.h>

namespace sorvane {
namespace {

constexpr int kBandRows = 16;

// Frees what the library allocated for its output, however the decode ends.
struct OutputBuffer {
  WebPDecBuffer* buffer;
  ~OutputBuffer() { WebPFreeDecBuffer(buffer); }
};

// The iterator must be released before the demuxer it came from is deleted, and only if a frame
// was really fetched, which haveFrame records. For a still picture demux stays null and deleting
// it does nothing.
struct DemuxOwner {
  WebPDemuxer* demux = nullptr;
  WebPIterator frame{};
  bool haveFrame = false;
  ~DemuxOwner() {
    if (haveFrame) WebPDemuxReleaseIterator(&frame);
    WebPDemuxDelete(demux);
  }
};

DecodeOutcome Features(const uint8_t* data, size_t size, WebPBitstreamFeatures& f) {
  if (data == nullptr || size < 12) return DecodeOutcome::Broken;
  return WebPGetFeatures(data, size, &f) == VP8_STATUS_OK && f.width > 0 && f.height > 0 ? DecodeOutcome::Decoded
                                                                                         : DecodeOutcome::Broken;
}

// The library's own memory for a frame of width x height: a lossless frame is
// decoded whole at four bytes a pixel, a lossy one's alpha at one.
int64_t LibraryBytes(int64_t width, int64_t height, const WebPBitstreamFeatures& f) {
  // Format 2 is libwebp's value for lossless. A 1000 x 500 frame counts 2,000,000 bytes here; a
  // lossy one counts 500,000 with alpha and nothing without.
  if (f.format == 2) return width * height * 4;
  return f.has_alpha ? width * height : 0;
}

// Hands rows [0, height) of `width` pixels to the sink: transparent, but for the
// frame's pixels, which come from `frame` at (left, top).
bool Emit(DecodedRowSink& sink, int width, int height, const WebPRGBABuffer* frame, int left, int top,
          int frameWidth, int frameHeight, uint8_t* scratch) {
  // A null frame comes with a zero frame side, while width and height are at least 1, so whole is
  // then false and the direct path can use frame unchecked. That path hands out the library's rows
  // without copying and leaves scratch untouched.
  const bool whole = left == 0 && top == 0 && frameWidth == width && frameHeight == height;
  for (int y = 0; y < height; y += kBandRows) {
    // The last band may be shorter: 40 rows go out as 16, 16 and 8.
    const int rows = std::min(kBandRows, height - y);
    if (whole) {
      const PixelPlane plane{frame->rgba + ptrdiff_t(frame->stride) * y, width, rows, frame->stride};
      if (!sink.Rows(y, plane)) return false;
      continue;
    }
    for (int r = 0; r < rows; ++r) {
      uint8_t* out = scratch + size_t(width) * 4 * r;
      // Scratch is reused for each band, so every row is cleared first; otherwise pixels of the
      // band before would show around the frame.
      std::fill(out, out + size_t(width) * 4, uint8_t(0));
      const int fy = y + r - top;
      if (frame != nullptr && fy >= 0 && fy < frameHeight)
        std::copy_n(frame->rgba + ptrdiff_t(frame->stride) * fy, size_t(frameWidth) * 4, out + size_t(left) * 4);
    }
    if (!sink.Rows(y, PixelPlane{scratch, width, rows, ptrdiff_t(width) * 4})) return false;
  }
  return true;
}

}  // namespace

DecodeOutcome ReadWebpHeader(const uint8_t* data, size_t size, WebpHeader& header) noexcept {
  header = {};
  WebPBitstreamFeatures f;
  if (Features(data, size, f) != DecodeOutcome::Decoded) return DecodeOutcome::Broken;
  header = {f.width, f.height, f.has_alpha != 0, f.has_animation != 0};
  return DecodeOutcome::Decoded;
}

DecodeOutcome DecodeWebp(const uint8_t* data, size_t size, const WebpRequest& request,
                         DecodedRowSink& sink) noexcept {
  WebPBitstreamFeatures f;
  if (Features(data, size, f) != DecodeOutcome::Decoded) return DecodeOutcome::Broken;
  const int canvasWidth = f.width, canvasHeight = f.height;
  if (int64_t(canvasWidth) * canvasHeight > request.limits.maxPixels) return DecodeOutcome::TooLarge;

  // An animation: its first frame, which may cover only part of the canvas.
  const uint8_t* frameData = data;
  size_t frameSize = size;
  int frameLeft = 0, frameTop = 0, frameWidth = canvasWidth, frameHeight = canvasHeight;
  bool alpha = f.has_alpha != 0;
  DemuxOwner demux;
  if (f.has_animation) {
    const WebPData whole{data, size};
    // The demuxer refers to the caller's bytes instead of copying them, so data must stay valid
    // until the decode is over.
    demux.demux = WebPDemux(&whole);
    // Frames are counted from 1; 0 would ask for the last one.
    if (demux.demux == nullptr || !WebPDemuxGetFrame(demux.demux, 1, &demux.frame)) return DecodeOutcome::Broken;
    demux.haveFrame = true;
    const WebPIterator& it = demux.frame;
    // A frame reaching outside the canvas is refused. Emit relies on this: its copy of a frame row
    // must end inside the output row.
    if (it.width <= 0 || it.height <= 0 || it.x_offset + it.width > canvasWidth ||
        it.y_offset + it.height > canvasHeight)
      return DecodeOutcome::Broken;
    frameData = it.fragment.bytes;
    frameSize = it.fragment.size;
    frameLeft = it.x_offset, frameTop = it.y_offset, frameWidth = it.width, frameHeight = it.height;
    // This refills f from the frame itself, so the memory estimate below uses the frame's own
    // coding and alpha, not the container's.
    if (Features(frameData, frameSize, f) != DecodeOutcome::Decoded || f.width != frameWidth ||
        f.height != frameHeight)
      return DecodeOutcome::Broken;
    // A frame smaller than the canvas leaves transparent pixels around it, so the result has alpha
    // even if the frame is opaque.
    alpha = alpha || f.has_alpha || frameWidth != canvasWidth || frameHeight != canvasHeight;
  }

  // The size handed on: the wanted one, never larger than the picture's own.
  int width = canvasWidth, height = canvasHeight;
  if (request.wantWidth > 0 && request.wantHeight > 0 &&
      (request.wantWidth < canvasWidth || request.wantHeight < canvasHeight)) {
    // Each side is clamped alone: 800 x 600 wanted of a 400 x 1200 picture gives 400 x 600.
    // Keeping the proportions is up to the caller.
    width = std::min(request.wantWidth, canvasWidth);
    height = std::min(request.wantHeight, canvasHeight);
  }
  // The frame's place on the canvas at that size.
  const int left = int(int64_t(frameLeft) * width / canvasWidth);
  const int top = int(int64_t(frameTop) * height / canvasHeight);
  // Both edges are scaled and rounded down, and the size is their difference, so the frame still
  // meets the canvas edge. With a canvas of 100 drawn at 33, a frame from 50 to 100 gets left 16
  // and width 17; scaling its width alone would give 16 and leave a gap.
  const int outFrameWidth = int(int64_t(frameLeft + frameWidth) * width / canvasWidth) - left;
  const int outFrameHeight = int(int64_t(frameTop + frameHeight) * height / canvasHeight) - top;

  // If the frame has the full output size, left and top are 0 too, so Emit takes its direct path
  // and needs no scratch.
  const bool partial = outFrameWidth != width || outFrameHeight != height;
  // The compressed bytes are not counted; WebpPicture takes them off maxBytes beforehand. A
  // lossless 1000 x 1000 picture drawn at 500 x 500 needs 4,000,000 + 1,000,000 bytes.
  const int64_t bytes = LibraryBytes(frameWidth, frameHeight, f) + int64_t(outFrameWidth) * outFrameHeight * 4 +
                        (partial ? int64_t(width) * 4 * kBandRows : 0);
  if (bytes > request.limits.maxBytes) return DecodeOutcome::TooLarge;

  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) return DecodeOutcome::Broken;
  // Made only after the config is initialised, since its destructor reads the output buffer's
  // fields.
  OutputBuffer owner{&config.output};
  // Straight alpha, not premultiplied.
  config.output.colorspace = MODE_BGRA;
  // A small frame can shrink to nothing: 5 pixels at 11 on a canvas of 100 drawn at 10 run from 1
  // to 1. Nothing is decoded then, and the sink gets transparent rows.
  const bool frameDrawn = outFrameWidth > 0 && outFrameHeight > 0;
  if (frameDrawn) {
    if (outFrameWidth != frameWidth || outFrameHeight != frameHeight) {
      config.options.use_scaling = 1;
      config.options.scaled_width = outFrameWidth;
      config.options.scaled_height = outFrameHeight;
    }
    const VP8StatusCode status = WebPDecode(frameData, frameSize, &config);
    if (status == VP8_STATUS_OUT_OF_MEMORY) return DecodeOutcome::NoMemory;
    if (status != VP8_STATUS_OK) return DecodeOutcome::Broken;
    if (config.output.width != outFrameWidth || config.output.height != outFrameHeight) return DecodeOutcome::Broken;
  }

  uint8_t* scratch = nullptr;
  if (partial) {
    // Reports failure as null instead of throwing, which this noexcept function needs; it is
    // paired with WebPFree below.
    scratch = static_cast<uint8_t*>(WebPMalloc(size_t(width) * 4 * kBandRows));
    if (scratch == nullptr) return DecodeOutcome::NoMemory;
  }
  struct Scratch {
    uint8_t* p;
    ~Scratch() { WebPFree(p); }
  } scratchOwner{scratch};

  if (!sink.Begin(width, height, alpha)) return DecodeOutcome::Stopped;
  if (!Emit(sink, width, height, frameDrawn ? &config.output.u.RGBA : nullptr, left, top, outFrameWidth,
            outFrameHeight, scratch))
    return DecodeOutcome::Stopped;
  return DecodeOutcome::Decoded;
}

}  // namespace sorvane
