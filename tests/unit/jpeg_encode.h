#pragma once
// JPEGs made in memory with libjpeg-turbo's own encoder, for the adapter's tests
// and benchmark: baseline, progressive or arithmetic-coded, RGB, grey or CMYK.
#include <cstdint>
#include <cstdio>  // before jpeglib.h, which needs FILE
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace sorvane::testing {

struct Encoding {
  bool progressive = false;
  bool arithmetic = false;
  int quality = 90;
  J_COLOR_SPACE input = JCS_RGB;  // JCS_RGB, JCS_GRAYSCALE or JCS_CMYK
  bool adobe = true;              // for CMYK: write Adobe's marker
};

// Pixels in the encoder's input order, components per pixel as its colour space.
inline std::vector<uint8_t> EncodeJpeg(int w, int h, const std::vector<uint8_t>& pixels, const Encoding& e) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = JDIMENSION(w);
  c.image_height = JDIMENSION(h);
  c.input_components = e.input == JCS_GRAYSCALE ? 1 : e.input == JCS_CMYK ? 4 : 3;
  c.in_color_space = e.input;
  jpeg_set_defaults(&c);
  if (e.input == JCS_CMYK) {
    jpeg_set_colorspace(&c, JCS_CMYK);
    c.write_Adobe_marker = e.adobe ? TRUE : FALSE;
  }
  jpeg_set_quality(&c, e.quality, TRUE);
  if (e.progressive) jpeg_simple_progression(&c);
  c.arith_code = e.arithmetic ? TRUE : FALSE;
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<uint8_t*>(pixels.data()) + size_t(c.next_scanline) * w * c.input_components;
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::vector<uint8_t> bytes(out, out + size);
  std::free(out);
  return bytes;
}

}  // namespace sorvane::testing
