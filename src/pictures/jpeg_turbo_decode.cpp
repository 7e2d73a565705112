#include "pictures/jpeg_turbo_decode.h"

#include <csetjmp>
#include <cstdio>

#include "pictures/staging_budget.h"

// jpeglib.h needs FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

namespace sorvane {
namespace {

// libjpeg-turbo's own bound for hostile progressive files (its tools' -limitscans).
constexpr int kMaxScans = 500;
// Past this many warnings about corrupt data a file is garbage, not a damaged photo.
constexpr int kMaxWarnings = 1000;
// Rows asked of the library at a time.
constexpr int kBandRows = 16;

struct ErrorExit {
  jpeg_error_mgr manager;  // first: the library's pointer to it is ours
  jmp_buf jump;
  int warnings = 0;
};

[[noreturn]] void OnError(j_common_ptr cinfo) {
  auto* self = reinterpret_cast<ErrorExit*>(cinfo->err);
  std::longjmp(self->jump, 1);
}

void OnMessage(j_common_ptr cinfo, int level) {
  auto* self = reinterpret_cast<ErrorExit*>(cinfo->err);
  if (level >= 0) return;  // trace messages
  // A file that ends early is refused, not drawn with grey below the cut (one
  // that lacks only its end marker as well: the library, reading ahead of the
  // last row, cannot tell the two apart).
  if (cinfo->err->msg_code == JWRN_JPEG_EOF || ++self->warnings > kMaxWarnings) OnError(cinfo);
}

void OnProgress(j_common_ptr cinfo) {
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->input_scan_number > kMaxScans) {
    cinfo->err->msg_code = JERR_NOTIMPL;
    OnError(cinfo);
  }
}

// Owns one decompressor; destroyed however the decode ends.
struct Decompressor {
  jpeg_decompress_struct cinfo{};
  ErrorExit error{};
  jpeg_progress_mgr progress{};
  bool created = false;

  Decompressor() = default;
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;
  ~Decompressor() {
    if (created) jpeg_destroy_decompress(&cinfo);
  }
};

// Must be called right after setjmp has been armed in the caller.
void Create(Decompressor& d, const uint8_t* data, size_t size) {
  d.cinfo.err = jpeg_std_error(&d.error.manager);
  d.error.manager.error_exit = OnError;
  d.error.manager.emit_message = OnMessage;
  jpeg_create_decompress(&d.cinfo);
  d.created = true;
  d.progress.progress_monitor = OnProgress;
  d.cinfo.progress = &d.progress;
  jpeg_mem_src(&d.cinfo, data, static_cast<unsigned long>(size));
}

DecodeOutcome FailureOf(const Decompressor& d) {
  return d.error.manager.msg_code == JERR_OUT_OF_MEMORY ? DecodeOutcome::NoMemory : DecodeOutcome::Broken;
}

JpegTurboHeader HeaderOf(const jpeg_decompress_struct& c) {
  JpegTurboHeader h;
  h.width = int(c.image_width);
  h.height = int(c.image_height);
  h.components = c.num_components;
  h.progressive = c.progressive_mode != 0;
  h.arithmetic = c.arith_code != 0;
  h.cmyk = c.jpeg_color_space == JCS_CMYK || c.jpeg_color_space == JCS_YCCK;
  h.adobe = c.saw_Adobe_marker != 0;
  return h;
}

// What a file that is decoded in several scans holds from the start: every
// coefficient of every block, two bytes each.
int64_t CoefficientBytes(const jpeg_decompress_struct& c) {
  int64_t bytes = 0;
  for (int i = 0; i < c.num_components; ++i) {
    const jpeg_component_info& comp = c.comp_info[i];
    const int64_t across = (int64_t(comp.width_in_blocks) + comp.h_samp_factor - 1) / comp.h_samp_factor * comp.h_samp_factor;
    const int64_t down = (int64_t(comp.height_in_blocks) + comp.v_samp_factor - 1) / comp.v_samp_factor * comp.v_samp_factor;
    bytes += across * down * DCTSIZE2 * int64_t(sizeof(JCOEF));
  }
  return bytes;
}

// CMYK as stored (inverted when Adobe wrote it) to blue, green, red and 255, in place.
void CmykToBgra(uint8_t* p, int width, bool inverted) {
  for (int x = 0; x < width; ++x, p += 4) {
    uint32_t c = p[0], m = p[1], y = p[2], k = p[3];
    if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
    // Now each is the paper left uncovered: 255 no ink.
    const uint8_t r = uint8_t((c * k + 127) / 255);
    const uint8_t g = uint8_t((m * k + 127) / 255);
    const uint8_t b = uint8_t((y * k + 127) / 255);
    p[0] = b, p[1] = g, p[2] = r, p[3] = 255;
  }
}

}  // namespace

// The library's source takes an unsigned long, 32 bits on Windows.
bool Readable(const uint8_t* data, size_t size) { return data != nullptr && size >= 4 && size <= 0xFFFFFFFFu; }

DecodeOutcome ReadJpegTurboHeader(const uint8_t* data, size_t size, JpegTurboHeader& header) noexcept {
  header = {};
  if (!Readable(data, size)) return DecodeOutcome::Broken;
  Decompressor d;
  if (setjmp(d.error.jump)) return FailureOf(d);
  Create(d, data, size);
  if (jpeg_read_header(&d.cinfo, TRUE) != JPEG_HEADER_OK) return DecodeOutcome::Broken;
  header = HeaderOf(d.cinfo);
  return DecodeOutcome::Decoded;
}

int JpegTurboDivisor(const JpegTurboHeader& header, const JpegTurboRequest& request) noexcept {
  if (request.wantWidth <= 0 || request.wantHeight <= 0) return 1;
  return DecodeDivisor(header.width, header.height, request.wantWidth, request.wantHeight);
}

DecodeOutcome DecodeJpegTurbo(const uint8_t* data, size_t size, const JpegTurboRequest& request,
                              DecodedRowSink& sink) noexcept {
  if (!Readable(data, size)) return DecodeOutcome::Broken;
  Decompressor d;
  if (setjmp(d.error.jump)) return FailureOf(d);
  Create(d, data, size);
  jpeg_decompress_struct& c = d.cinfo;
  if (jpeg_read_header(&c, TRUE) != JPEG_HEADER_OK) return DecodeOutcome::Broken;
  const JpegTurboHeader header = HeaderOf(c);
  if (header.width <= 0 || header.height <= 0) return DecodeOutcome::Broken;
  if (int64_t(header.width) * header.height > request.limits.maxPixels) return DecodeOutcome::TooLarge;
  if (jpeg_has_multiple_scans(&c) && CoefficientBytes(c) > request.limits.maxBytes) return DecodeOutcome::TooLarge;
  // The library's own pool, as a second bound on whatever the estimate misses.
  c.mem->max_memory_to_use = long(request.limits.maxBytes > 0x7fffffff ? 0x7fffffff : request.limits.maxBytes);

  const int divisor = JpegTurboDivisor(header, request);
  c.scale_num = 1;
  c.scale_denom = unsigned(divisor);
  c.out_color_space = header.cmyk ? JCS_CMYK : JCS_EXT_BGRX;
  jpeg_calc_output_dimensions(&c);
  const int width = int(c.output_width), height = int(c.output_height);
  if (width <= 0 || height <= 0 || c.output_components != 4) return DecodeOutcome::Broken;

  if (!jpeg_start_decompress(&c)) return DecodeOutcome::Broken;
  // From the library's pool, so that the jump out of an error leaves nothing behind.
  auto* band = static_cast<uint8_t*>(
      (*c.mem->alloc_large)(reinterpret_cast<j_common_ptr>(&c), JPOOL_IMAGE, size_t(width) * 4 * kBandRows));
  if (!sink.Begin(width, height, false)) return DecodeOutcome::Stopped;
  JSAMPROW rows[kBandRows];
  for (int i = 0; i < kBandRows; ++i) rows[i] = band + size_t(width) * 4 * i;
  while (c.output_scanline < c.output_height) {
    const int first = int(c.output_scanline);
    int got = 0;
    // The library gives at most its own row group at a time; fill the band.
    while (got < kBandRows && c.output_scanline < c.output_height) {
      const JDIMENSION n = jpeg_read_scanlines(&c, rows + got, JDIMENSION(kBandRows - got));
      if (n == 0) return DecodeOutcome::Broken;  // suspended: the data ran out
      got += int(n);
    }
    if (header.cmyk)
      for (int i = 0; i < got; ++i) CmykToBgra(rows[i], width, header.adobe);
    const PixelPlane plane{band, width, got, ptrdiff_t(width) * 4};
    if (!sink.Rows(first, plane)) return DecodeOutcome::Stopped;
  }
  // Every row is there: what follows the last (its end marker, or whatever a
  // careless writer left) is not read.
  return DecodeOutcome::Decoded;
}

}  // namespace sorvane
