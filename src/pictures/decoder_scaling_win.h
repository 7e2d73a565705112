#pragma once
// Decode-time scaling: a JPEG decoder of the imaging component can shrink a
// picture by 2, 4 or 8 while it decodes, so a big photo need never be decoded
// at full size to be fitted. MinGW's headers do not declare the interface.
#include <windows.h>
#include <unknwn.h>
#include <wincodec.h>

#include <atomic>

#include "base/pixel_plane.h"

namespace sorvane {

struct WicSourceTransform : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE CopyPixels(const WICRect* rect, UINT width, UINT height, GUID* format,
                                               WICBitmapTransformOptions transform, UINT stride, UINT bufferSize,
                                               BYTE* buffer) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetClosestSize(UINT* width, UINT* height) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetClosestPixelFormat(GUID* format) = 0;
  virtual HRESULT STDMETHODCALLTYPE DoesSupportTransform(WICBitmapTransformOptions transform, BOOL* supported) = 0;
};
constexpr GUID kIidWicSourceTransform = {0x3b16811b, 0x6a43, 0x4ec9, {0xb7, 0x13, 0x3d, 0x5a, 0x0c, 0x13, 0xb9, 0x40}};

// Scales the whole of a width x height frame into dst through the frame's own
// decode-time scaling, shrunk no further than dst's size, then the area mean.
// False, with dst untouched, when the frame cannot shrink usefully (no such
// interface, as under Wine; a picture not twice dst's size; a size or a pixel
// format it does not offer); false, dst undefined, when decoding fails or gives
// up at a band because *stop (if given) has become true.
bool ScaleThroughDecoder(IUnknown* frame, int width, int height, const PixelPlane& dst,
                         const std::atomic<bool>* stop = nullptr) noexcept;

}  // namespace sorvane
