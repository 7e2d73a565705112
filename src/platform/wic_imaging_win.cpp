#include "platform/wic_imaging_win.h"

#include <objbase.h>

#include <utility>

namespace sorvane {
namespace {

WicFrame FromDecoder(WicFrame wic) noexcept {
  if (!wic.decoder || FAILED(wic.decoder->GetFrame(0, wic.frame.put())) || !wic.frame ||
      FAILED(wic.frame->GetSize(&wic.width, &wic.height))) {
    wic.frame.reset();
    wic.width = wic.height = 0;
  }
  return wic;
}

}  // namespace

ComRef<IWICImagingFactory> CreateWicFactory() noexcept {
  ComRef<IWICImagingFactory> factory;
  if (FAILED(CoCreateInstance(kClsidWicImagingFactory, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IWICImagingFactory),
                              reinterpret_cast<void**>(factory.put()))))
    factory.reset();
  return factory;
}

WicFrame WicFrame::Open(IStream* stream) noexcept {
  WicFrame wic;
  if (!stream) return wic;
  wic.factory = CreateWicFactory();
  if (!wic.factory ||
      FAILED(wic.factory->CreateDecoderFromStream(stream, nullptr, WICDecodeMetadataCacheOnDemand, wic.decoder.put())))
    return wic;
  return FromDecoder(std::move(wic));
}

ComRef<IWICFormatConverter> WicFrame::Converted(const GUID& format) const noexcept {
  ComRef<IWICFormatConverter> converter;
  if (!factory || !frame || FAILED(factory->CreateFormatConverter(converter.put())) || !converter ||
      FAILED(converter->Initialize(frame.get(), format, WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom)))
    converter.reset();
  return converter;
}

}  // namespace sorvane
