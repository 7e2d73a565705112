#pragma once
// Lossless WebP files made by libwebp's encoder, for the tests of the decoding.
#include <cstdint>
#include <vector>

#include <webp/encode.h>

namespace sorvane::testing {

// width x height pixels of blue, green, red, alpha; exact: the encoder keeps
// the colour under fully transparent pixels too. Empty on failure.
inline std::vector<uint8_t> LosslessWebp(int w, int h, const std::vector<uint8_t>& bgra) {
  WebPConfig config;
  WebPPicture picture;
  if (!WebPConfigInit(&config) || !WebPPictureInit(&picture)) return {};
  config.lossless = 1;
  config.exact = 1;
  picture.use_argb = 1;
  picture.width = w, picture.height = h;
  WebPMemoryWriter writer;
  WebPMemoryWriterInit(&writer);
  picture.writer = WebPMemoryWrite;
  picture.custom_ptr = &writer;
  std::vector<uint8_t> bytes;
  if (WebPPictureImportBGRA(&picture, bgra.data(), w * 4) && WebPEncode(&config, &picture))
    bytes.assign(writer.mem, writer.mem + writer.size);
  WebPPictureFree(&picture);
  WebPMemoryWriterClear(&writer);
  return bytes;
}

}  // namespace sorvane::testing
