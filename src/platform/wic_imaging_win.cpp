#include "platform/wic_imaging_win.h"

#include <cstring>

#include <objbase.h>

#include <atomic>
#include <utility>

namespace sorvane {
namespace {

// Leaves either a frame with its size or no frame and a size of 0 by 0, never a mixture. The
// factory and decoder are kept even on failure, so only the frame tells whether opening worked.
WicFrame FromDecoder(WicFrame wic) noexcept {
  if (!wic.decoder || FAILED(wic.decoder->GetFrame(0, wic.frame.put())) || !wic.frame ||
      FAILED(wic.frame->GetSize(&wic.width, &wic.height))) {
    wic.frame.reset();
    wic.width = wic.height = 0;
  }
  return wic;
}

// Atomic because it may be set while another thread opens a picture; DecoderFor loads it once, so
// the pointer it tests is the one it calls.
std::atomic<WicDecoderStandIn> standInDecoder{nullptr};

// The stand-in's decoder, or the component's for the stream.
HRESULT DecoderFor(IWICImagingFactory* factory, IStream* stream, IWICBitmapDecoder** decoder) noexcept {
  if (const WicDecoderStandIn standIn = standInDecoder.load()) {
    const LARGE_INTEGER start{};
    ULARGE_INTEGER at{};
    if (SUCCEEDED(stream->Seek(start, STREAM_SEEK_CUR, &at))) {
      // Success without a decoder counts as a refusal.
      if (SUCCEEDED(standIn(stream, decoder)) && *decoder) return S_OK;
      LARGE_INTEGER back{};
      back.QuadPart = LONGLONG(at.QuadPart);
      if (FAILED(stream->Seek(back, STREAM_SEEK_SET, nullptr))) return E_FAIL;
    }
  }
  return factory->CreateDecoderFromStream(stream, nullptr, WICDecodeMetadataCacheOnDemand, decoder);
}

}  // namespace

void SetWicDecoderStandIn(WicDecoderStandIn standIn) noexcept { standInDecoder.store(standIn); }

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
  if (!wic.factory || FAILED(DecoderFor(wic.factory.get(), stream, wic.decoder.put()))) return wic;
  return FromDecoder(std::move(wic));
}

WicFrame WicFrame::OpenMemory(const void* bytes, size_t size) noexcept {
  WicFrame wic;
  // Sizes above 0x7fffffff are refused, which also keeps the cast to DWORD below from losing bits.
  if (!bytes || size == 0 || size > 0x7fffffff) return wic;
  wic.factory = CreateWicFactory();
  ComRef<IWICStream> stream;
  if (!wic.factory || FAILED(wic.factory->CreateStream(stream.put())) || !stream ||
      FAILED(stream->InitializeFromMemory(static_cast<BYTE*>(const_cast<void*>(bytes)), DWORD(size))) ||
      FAILED(DecoderFor(wic.factory.get(), stream.get(), wic.decoder.put())))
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

// Fills the answer step by step and returns what it has at the first step that fails, so whatever
// was not learned keeps its cautious default: alpha present, 16 bytes a pixel.
WicFrame::Format WicFrame::NativeFormat() const noexcept {
  Format out;
  if (!factory || !frame || FAILED(frame->GetPixelFormat(&out.guid))) return out;
  out.premultiplied = IsEqualGUID(out.guid, kWicPixelFormat32bppPBGRA) ||
                      IsEqualGUID(out.guid, kWicPixelFormat32bppPRGBA) ||
                      IsEqualGUID(out.guid, kWicPixelFormat64bppPRGBA);
  ComRef<IWICComponentInfo> info;
  if (FAILED(factory->CreateComponentInfo(out.guid, info.put())) || !info) return out;
  ComRef<IWICPixelFormatInfo> pixel;
  if (FAILED(info->QueryInterface(__uuidof(IWICPixelFormatInfo), reinterpret_cast<void**>(pixel.put()))) || !pixel)
    return out;
  UINT bits = 0;
  // Rounds up to whole bytes: 1 bit gives 1, 24 bits give 3. A count of 0 or above 128 leaves the
  // default of 16.
  if (SUCCEEDED(pixel->GetBitsPerPixel(&bits)) && bits > 0 && bits <= 128) out.bytesPerPixel = int((bits + 7) / 8);
  ComRef<IWICPixelFormatInfo2> pixel2;
  BOOL transparent = TRUE;
  if (SUCCEEDED(pixel->QueryInterface(__uuidof(IWICPixelFormatInfo2), reinterpret_cast<void**>(pixel2.put()))) &&
      pixel2 && SUCCEEDED(pixel2->SupportsTransparency(&transparent)))
    out.alpha = transparent != FALSE;
  // An indexed format says nothing of alpha: its palette does (a PNG's tRNS, a
  // GIF's transparent colour).
  const GUID& g = out.guid;
  constexpr GUID kIndexed = {0x6fddc324, 0x4e03, 0x4bfe, {0xb1, 0x85, 0x3d, 0x77, 0x76, 0x8d, 0xc9, 0x00}};
  // Compares all but the last byte, which then has to be 1 to 4. kWicPixelFormat8bppGray shares
  // the first fifteen bytes but ends in 0x08, so it is not taken for indexed.
  if (std::memcmp(&g, &kIndexed, sizeof g - 1) == 0 && g.Data4[7] >= 1 && g.Data4[7] <= 4) {
    ComRef<IWICPalette> palette;
    BOOL hasAlpha = FALSE;
    // Unlike the steps above, a failure here means no alpha: a palette that cannot be read counts
    // as opaque.
    out.alpha = SUCCEEDED(factory->CreatePalette(palette.put())) && palette &&
                SUCCEEDED(frame->CopyPalette(palette.get())) && SUCCEEDED(palette->HasAlpha(&hasAlpha)) &&
                hasAlpha != FALSE;
  }
  return out;
}

ComRef<IWICBitmapSource> WicFrame::ConvertedToSrgb(const GUID& format, bool* colourConverted) const noexcept {
  if (colourConverted) *colourConverted = false;
  ComRef<IWICBitmapSource> out;
  const ComRef<IWICFormatConverter> converter = Converted(format);
  if (!converter) return out;
  // From here on out is the fallback: each later failure returns the merely converted picture,
  // with colourConverted still false.
  converter->QueryInterface(__uuidof(IWICBitmapSource), reinterpret_cast<void**>(out.put()));
  UINT count = 0;
  // With no room offered, the call only reports how many profiles the frame has.
  if (FAILED(frame->GetColorContexts(0, nullptr, &count)) || count == 0) return out;
  // The call fills as many as it is given room for; the first is the one used.
  constexpr UINT kMost = 8;
  count = count < kMost ? count : kMost;
  ComRef<IWICColorContext> profiles[kMost];
  // The call wants plain pointers, while profiles holds the references that keep the objects
  // alive.
  IWICColorContext* raw[kMost] = {};
  for (UINT i = 0; i < count; ++i) {
    if (FAILED(factory->CreateColorContext(profiles[i].put())) || !profiles[i]) return out;
    raw[i] = profiles[i].get();
  }
  UINT filled = 0;
  ComRef<IWICColorContext> srgb;
  ComRef<IWICColorTransform> transform;
  // The transform reads from out, so its input is already in the requested format. Exif colour
  // space 1 is sRGB.
  if (FAILED(frame->GetColorContexts(count, raw, &filled)) || filled == 0 ||
      FAILED(factory->CreateColorContext(srgb.put())) || !srgb || FAILED(srgb->InitializeFromExifColorSpace(1)) ||
      FAILED(factory->CreateColorTransformer(transform.put())) || !transform ||
      FAILED(transform->Initialize(out.get(), raw[0], srgb.get(), format)))
    return out;
  ComRef<IWICBitmapSource> converted;
  if (FAILED(transform->QueryInterface(__uuidof(IWICBitmapSource), reinterpret_cast<void**>(converted.put()))) ||
      !converted)
    return out;
  if (colourConverted) *colourConverted = true;
  return converted;
}

// Tries the queries in order and returns the first value from 1 to 8. A missing entry, a type not
// listed in the switch or a number out of range moves on to the next query.
int WicFrame::ExifOrientation() const noexcept {
  ComRef<IWICMetadataQueryReader> reader;
  if (!frame || FAILED(frame->GetMetadataQueryReader(reader.put())) || !reader) return 0;
  // The photo property where the component knows it, else the places the
  // formats keep the Exif tag.
  static const wchar_t* const kQueries[] = {L"System.Photo.Orientation", L"/ifd/{ushort=274}",
                                            L"/app1/ifd/{ushort=274}", L"/exif/{ushort=274}",
                                            L"/xmp/tiff:Orientation"};
  for (const wchar_t* query : kQueries) {
    PROPVARIANT value;
    PropVariantInit(&value);
    if (FAILED(reader->GetMetadataByName(query, &value))) continue;
    int v = 0;
    switch (value.vt) {
      case VT_UI2: v = value.uiVal; break;
      case VT_I2: v = value.iVal; break;
      // Keeps the low 16 bits, so 0x00010006 is read as 6.
      case VT_UI4: v = int(value.ulVal & 0xFFFF); break;
      case VT_I4: v = value.lVal; break;
      case VT_UI1: v = value.bVal; break;
      default: break;
    }
    // Cleared before the range check can return, since a value may own memory.
    PropVariantClear(&value);
    if (v >= 1 && v <= 8) return v;
  }
  return 0;
}

}  // namespace sorvane
