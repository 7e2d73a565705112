#include "pictures/picture_decoders_win.h"

namespace sorvane {

// The entries' adapters, one file each.
DecoderOpened OpenJpegInBands(FileReader& file, PictureContent content);     // jpeg_bands_win.cpp
DecoderOpened OpenWholePicture(FileReader& file, PictureContent content);    // whole_picture_win.cpp
DecoderOpened OpenImagingInBands(FileReader& file, PictureContent content);  // imaging_bands_win.cpp
DecoderOpened OpenJpegTurbo(FileReader& file, PictureContent content);       // jpeg_turbo_rows_win.cpp
DecoderOpened OpenWebp(FileReader& file, PictureContent content);            // webp_rows_win.cpp
DecoderOpened OpenTransparentGifInBands(FileReader& file, PictureContent content);  // imaging_bands_win.cpp

namespace {

using C = PictureContent;

// In the order they are tried.
constexpr DecoderEntry kDecoders[] = {
    // libjpeg-turbo, shrinking while it decodes: a big photo is never held
    // whole. What it refuses is refused; a JPEG with a colour profile other
    // than sRGB goes to the imaging component's conversion.
    {{C::Jpeg}, "JPEG (libjpeg-turbo)", OpenJpegTurbo},
    // libwebp, scaling while it decodes; what it refuses is refused.
    {{C::Webp}, "WebP (libwebp)", OpenWebp},
    // The imaging component band by band, shrunk by the decoder where it can:
    // a big photo is never held whole. It refuses what the component cannot read.
    {{C::Jpeg}, "JPEG in bands (imaging component)", OpenJpegInBands},
    // A GIF with a transparent colour, laid over what lies beneath (the
    // system's loader draws it on black); it refuses any other GIF.
    {{C::Gif}, "transparent GIF in bands (imaging component)", OpenTransparentGifInBands},
    // The system's picture loader, whole (the imaging component, whole, for a
    // JPEG the loader refuses): the classic kinds, and a JPEG refused above.
    {{C::Jpeg, C::Bmp, C::Gif, C::Metafile}, "whole picture (system loader)", OpenWholePicture},
    // Every other content: the imaging component band by band, laid over what
    // lies beneath by its alpha.
    {{C::Png, C::Tiff, C::Webp, C::Other}, "imaging component in bands", OpenImagingInBands},
};

}  // namespace

PictureError ReadError(FileRead read) {
  return read == FileRead::NoMemory ? PictureError::NoMemory : PictureError::Unreadable;
}

DecoderOpened OpenThroughDecoderTable(FileReader& file) {
  const std::string& head = file.head();
  const PictureContent content = ContentOf(reinterpret_cast<const uint8_t*>(head.data()), head.size());
  if (content == PictureContent::Empty) return DecoderFailed(PictureError::NotAPicture);
  for (const DecoderEntry& entry : kDecoders) {
    if (!entry.takes.Has(content)) continue;
    DecoderOpened opened = entry.open(file, content);
    if (opened.source || !opened.refused) return opened;
  }
  return DecoderFailed(PictureError::NotAPicture);
}

int DecodersFor(PictureContent content, const char** names, int most) {
  int n = 0;
  for (const DecoderEntry& entry : kDecoders)
    if (entry.takes.Has(content) && n < most) names[n++] = entry.name;
  return n;
}

}  // namespace sorvane
