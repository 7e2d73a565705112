#pragma once
// A picture of the decoder table decoded by a library linked into the program
// (libjpeg-turbo, libwebp): the file's bytes held, and decoded again, shrunk by
// the library where it can, each time a part is drawn, its rows handed straight
// to the scaler as they come. No picture is held whole at its stored size.
#include <string>

#include "pictures/decoded_rows.h"
#include "pictures/decoder_source_win.h"

namespace sorvane {

class LibraryPicture : public DecoderSource {
 public:
  bool ReadStored(const PixelRect& rect, const PixelPlane& plane) noexcept override;
  bool ScaleStored(int width, int height, const PixelRect& window, const PixelPlane& plane,
                   bool over) noexcept override;

 protected:
  LibraryPicture(std::string bytes, int width, int height, Orientation orientation, PictureAlpha alpha) noexcept
      : DecoderSource(width, height, orientation, alpha), bytes_(std::move(bytes)) {}
  const std::string& bytes() const noexcept { return bytes_; }
  // Decodes the whole picture into sink, shrunk towards wantWidth x wantHeight
  // as far as the library may without going below it (0 x 0: its own size).
  virtual DecodeOutcome Decode(int wantWidth, int wantHeight, DecodedRowSink& sink) noexcept = 0;

 private:
  std::string bytes_;
};

}  // namespace sorvane
