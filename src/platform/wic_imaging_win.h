#pragma once
// The Windows Imaging Component, as every decoder here uses it: its factory, a
// picture's first frame, a converter to 32-bit blue-green-red and the pixel
// formats. The GUIDs are spelled out rather than taken from a library, so no
// import library decides. Usable on any one thread that holds a ComScope.
#include <windows.h>
#include <unknwn.h>
#include <wincodec.h>

#include "platform/handles_win.h"

namespace sorvane {

constexpr GUID kClsidWicImagingFactory = {0xcacaf262, 0x9370, 0x4615, {0xa1, 0x3b, 0x9f, 0x55, 0x39, 0xda, 0x4c, 0x0a}};

// Pixel formats: 32 bits blue, green, red and a byte that is no alpha; the same
// with straight and with premultiplied alpha; 24-bit and grey as decoders offer them.
constexpr GUID kWicPixelFormat32bppBGR = {0x6fddc324, 0x4e03, 0x4bfe, {0xb1, 0x85, 0x3d, 0x77, 0x76, 0x8d, 0xc9, 0x0e}};
constexpr GUID kWicPixelFormat32bppBGRA =
    {0x6fddc324, 0x4e03, 0x4bfe, {0xb1, 0x85, 0x3d, 0x77, 0x76, 0x8d, 0xc9, 0x0f}};
constexpr GUID kWicPixelFormat32bppPBGRA =
    {0x6fddc324, 0x4e03, 0x4bfe, {0xb1, 0x85, 0x3d, 0x77, 0x76, 0x8d, 0xc9, 0x10}};
constexpr GUID kWicPixelFormat32bppPRGBA =
    {0x3cc4a650, 0xa527, 0x4d37, {0xa9, 0x16, 0x31, 0x42, 0xc7, 0xeb, 0xed, 0xba}};
constexpr GUID kWicPixelFormat64bppPRGBA =
    {0x6fddc324, 0x4e03, 0x4bfe, {0xb1, 0x85, 0x3d, 0x77, 0x76, 0x8d, 0xc9, 0x17}};
constexpr GUID kWicPixelFormat24bppBGR = {0x6fddc324, 0x4e03, 0x4bfe, {0xb1, 0x85, 0x3d, 0x77, 0x76, 0x8d, 0xc9, 0x0c}};
constexpr GUID kWicPixelFormat8bppGray = {0x6fddc324, 0x4e03, 0x4bfe, {0xb1, 0x85, 0x3d, 0x77, 0x76, 0x8d, 0xc9, 0x08}};

// Decode-time scaling (a JPEG decoder can shrink by 2, 4 or 8 as it decodes);
// MinGW's headers do not declare the interface.
struct WicSourceTransform : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE CopyPixels(const WICRect* rect, UINT width, UINT height, GUID* format,
                                               WICBitmapTransformOptions transform, UINT stride, UINT bufferSize,
                                               BYTE* buffer) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetClosestSize(UINT* width, UINT* height) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetClosestPixelFormat(GUID* format) = 0;
  virtual HRESULT STDMETHODCALLTYPE DoesSupportTransform(WICBitmapTransformOptions transform, BOOL* supported) = 0;
};
constexpr GUID kIidWicSourceTransform = {0x3b16811b, 0x6a43, 0x4ec9, {0xb7, 0x13, 0x3d, 0x5a, 0x0c, 0x13, 0xb9, 0x40}};

// The imaging component's factory; empty where the component is missing.
ComRef<IWICImagingFactory> CreateWicFactory() noexcept;

// For tests of formats the component lacks here (HEIC, WebP under Wine): a
// decoder asked before the component's own, given the stream at the picture's
// start. A failure falls through to the component. Null: none (the default).
using WicDecoderStandIn = HRESULT (*)(IStream* stream, IWICBitmapDecoder** decoder);
void SetWicDecoderStandIn(WicDecoderStandIn standIn) noexcept;

// A picture's first frame and what keeps it readable. Empty (false) when the
// component is missing, no decoder takes the bytes or the frame has no size.
struct WicFrame {
  ComRef<IWICImagingFactory> factory;
  ComRef<IWICBitmapDecoder> decoder;
  ComRef<IWICBitmapFrameDecode> frame;
  UINT width = 0, height = 0;

  explicit operator bool() const noexcept { return bool(frame); }

  // Reads a stream, from where it stands, as it is needed; the decoder holds on to it.
  static WicFrame Open(IStream* stream) noexcept;
  // Reads bytes in memory, which must outlive the frame, through the
  // component's own memory stream: it never reads past their end (Wine's
  // stream on global memory does, when a hostile file points past it).
  static WicFrame OpenMemory(const void* bytes, size_t size) noexcept;

  // The frame's pixels converted to format (32-bit BGR unless said); empty on failure.
  ComRef<IWICFormatConverter> Converted(const GUID& format = kWicPixelFormat32bppBGR) const noexcept;

  // What the frame's own pixel format says of it; unknown formats are taken as
  // carrying alpha and as wide as the widest (16 bytes a pixel).
  struct Format {
    GUID guid{};
    bool alpha = true;
    bool premultiplied = false;  // stored with premultiplied alpha
    int bytesPerPixel = 16;
  };
  Format NativeFormat() const noexcept;

  // Converted to format, then from the frame's colour profile (its first) into
  // sRGB where the frame carries one and the component can convert it; merely
  // converted otherwise. colourConverted says which. Empty on failure.
  ComRef<IWICBitmapSource> ConvertedToSrgb(const GUID& format, bool* colourConverted = nullptr) const noexcept;

  // The Exif orientation (1 to 8) the frame's metadata names; 0 when it names
  // none or something outside 1 to 8.
  int ExifOrientation() const noexcept;
};

}  // namespace sorvane
