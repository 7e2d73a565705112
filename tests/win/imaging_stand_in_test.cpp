// Formats the imaging component lacks under Wine (WebP, HEIC) through a
// stand-in decoder asked before the component's own: the picture source's
// whole path for them (header refusal, the frame's format and alpha, the
// Exif turn from the metadata, a decoder failing part way), as on a system
// whose component decodes them.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/alpha_composite.h"
#include "pictures/picture_source_win.h"
#include "platform/com_scope_win.h"
#include "platform/wic_imaging_win.h"
#include "show/picture_stager_win.h"
#include "win/laid_over.h"

using namespace sorvane;

namespace {

// What the stand-in decodes: one frame of these pixels.
struct Picture {
  UINT width = 0, height = 0;
  GUID format = kWicPixelFormat32bppBGRA;
  // Has to agree with format, since CopyPixels works out its offsets from this number and never
  // looks at the GUID.
  UINT bytesPerPixel = 4;
  // CopyPixels trusts this to hold width * height * bytesPerPixel bytes and doesn't check. A test
  // may leave it empty only when the picture has to be refused before its pixels.
  std::vector<uint8_t> pixels;  // rows packed
  int orientation = 0;          // 0: the frame names none
  bool failPixels = false;
};
// Frame and Reader read this when they are called and keep no copy, so a test fills it before
// opening its file and leaves it alone until the drawing is done.
Picture picture;
// Counts the calls of StandIn, refused streams included.
std::atomic<int> asked{0};

// The reference counting the COM classes below share. Give and Release rely on each class having a
// single chain of interfaces, so one address serves for IUnknown and for whatever else is asked.
template <typename... Interfaces>
class Unknown : public Interfaces... {
 public:
  // Virtual because Release deletes through this base, and the derived object has to go with it.
  virtual ~Unknown() = default;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // Kept in a local, as refs_ is gone once the object has deleted itself.
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  HRESULT Give(void** out, IUnknown* self) {
    *out = self;
    AddRef();
    return S_OK;
  }

 private:
  // Starts at one: the reference of whoever called new. GetFrame and its like therefore hand out a
  // new object without an AddRef.
  std::atomic<ULONG> refs_{1};
};

class Reader final : public Unknown<IWICMetadataQueryReader> {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IWICMetadataQueryReader)) return Give(out, this);
    *out = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE GetContainerFormat(GUID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetLocation(UINT, WCHAR*, UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMetadataByName(LPCWSTR name, PROPVARIANT* value) override {
    // An orientation of 0 is answered as a missing property, not as a value of 0.
    if (picture.orientation == 0 || std::wstring(name) != L"System.Photo.Orientation") return WINCODEC_ERR_PROPERTYNOTFOUND;
    PropVariantInit(value);
    // Exif stores the orientation as a 16-bit unsigned number, hence VT_UI2 and uiVal.
    value->vt = VT_UI2;
    value->uiVal = USHORT(picture.orientation);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetEnumerator(IEnumString**) override { return E_NOTIMPL; }
};

class Frame final : public Unknown<IWICBitmapFrameDecode> {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    // IWICBitmapSource is the base of the frame interface, so a frame has to answer to it as well.
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IWICBitmapSource) || iid == __uuidof(IWICBitmapFrameDecode))
      return Give(out, this);
    *out = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE GetSize(UINT* w, UINT* h) override {
    *w = picture.width, *h = picture.height;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPixelFormat(GUID* format) override {
    *format = picture.format;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetResolution(double* x, double* y) override {
    *x = *y = 96.0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CopyPalette(IWICPalette*) override { return WINCODEC_ERR_PALETTEUNAVAILABLE; }
  HRESULT STDMETHODCALLTYPE CopyPixels(const WICRect* rect, UINT stride, UINT size, BYTE* out) override {
    // Size, format and metadata have all been answered by now: the decoder opens well and breaks
    // only here.
    if (picture.failPixels) return E_FAIL;
    const WICRect all{0, 0, INT(picture.width), INT(picture.height)};
    // In WIC a null rectangle means the whole frame.
    const WICRect r = rect ? *rect : all;
    if (r.X < 0 || r.Y < 0 || UINT(r.X + r.Width) > picture.width || UINT(r.Y + r.Height) > picture.height)
      return E_INVALIDARG;
    const UINT rowBytes = UINT(r.Width) * picture.bytesPerPixel;
    // The last row needs no padding after it: 16 rows of 24 bytes at a stride of 32 need 32 * 15 +
    // 24 = 504 bytes, not 512.
    if (r.Height > 0 && size < stride * UINT(r.Height - 1) + rowBytes) return E_INVALIDARG;
    // The picture's rows are packed while the caller's are stride apart. In an 8 wide picture of 4
    // bytes a pixel, a rectangle at (2, 1) starts at byte (1 * 8 + 2) * 4 = 40.
    for (INT y = 0; y < r.Height; ++y)
      std::memcpy(out + size_t(y) * stride,
                  &picture.pixels[(size_t(r.Y + y) * picture.width + UINT(r.X)) * picture.bytesPerPixel], rowBytes);
    return S_OK;
  }
  // A reader is given even when no orientation is set; the reader itself then says the property is
  // missing.
  HRESULT STDMETHODCALLTYPE GetMetadataQueryReader(IWICMetadataQueryReader** reader) override {
    *reader = new Reader;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetColorContexts(UINT, IWICColorContext**, UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetThumbnail(IWICBitmapSource**) override { return WINCODEC_ERR_CODECNOTHUMBNAIL; }
};

class Decoder final : public Unknown<IWICBitmapDecoder> {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IWICBitmapDecoder)) return Give(out, this);
    *out = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE QueryCapability(IStream*, DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Initialize(IStream*, WICDecodeOptions) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetContainerFormat(GUID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDecoderInfo(IWICBitmapDecoderInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CopyPalette(IWICPalette*) override { return WINCODEC_ERR_PALETTEUNAVAILABLE; }
  HRESULT STDMETHODCALLTYPE GetMetadataQueryReader(IWICMetadataQueryReader**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetPreview(IWICBitmapSource**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetColorContexts(UINT, IWICColorContext**, UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetThumbnail(IWICBitmapSource**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetFrameCount(UINT* count) override {
    *count = 2;  // an animation: only the first is ever wanted
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetFrame(UINT index, IWICBitmapFrameDecode** frame) override {
    // Asking for the second frame fails, so code that went on to it would notice.
    if (index != 0) return E_FAIL;
    *frame = new Frame;
    return S_OK;
  }
};

// Takes what starts as a WebP (RIFF....WEBP) or a HEIC (....ftypheic).
HRESULT StandIn(IStream* stream, IWICBitmapDecoder** decoder) {
  // Counted before anything is read, so a test expecting 0 knows that no stream came this far.
  ++asked;
  uint8_t head[12] = {};
  ULONG got = 0;
  // A stream may return fewer bytes than asked and still report success, so the count is checked
  // too.
  if (FAILED(stream->Read(head, sizeof head, &got)) || got != sizeof head) return E_FAIL;
  // Bytes 4 to 7 hold the RIFF size and are skipped; the HEIC test below likewise skips the box
  // size in its first four bytes.
  const bool webp = std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WEBP", 4) == 0;
  const bool heic = std::memcmp(head + 4, "ftypheic", 8) == 0;
  if (!webp && !heic) return WINCODEC_ERR_COMPONENTNOTFOUND;
  *decoder = new Decoder;
  return S_OK;
}

std::wstring WriteFile(const wchar_t* name, const std::vector<uint8_t>& bytes) {
  wchar_t dir[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  // The process id keeps test runs side by side from writing over each other's files.
  const std::wstring path = std::wstring(dir) + L"sorvane_stand_in_" + std::to_wstring(GetCurrentProcessId()) + name;
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  ::WriteFile(f, bytes.data(), DWORD(bytes.size()), &written, nullptr);
  // Opened with no sharing, the file can't be opened again until this handle is closed.
  CloseHandle(f);
  return path;
}

// An extended WebP header claiming width x height, and a body the stand-in ignores.
std::vector<uint8_t> WebpClaiming(uint32_t width, uint32_t height) {
  std::vector<uint8_t> b = {'R', 'I', 'F', 'F', 0x40, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'X', 10, 0, 0, 0,
                            0x10, 0, 0, 0};
  // The header stores each side less one, in three bytes, lowest first: 60000 becomes 59999, or 5F
  // EA 00.
  for (uint32_t v : {width - 1, height - 1})
    for (int i = 0; i < 3; ++i) b.push_back(uint8_t(v >> (8 * i)));
  b.resize(80, 0x55);
  return b;
}

std::vector<uint8_t> Heic() {
  std::vector<uint8_t> b = {0, 0, 0, 24, 'f', 't', 'y', 'p', 'h', 'e', 'i', 'c', 0, 0, 0, 0, 'm', 'i', 'f', '1'};
  b.resize(64, 0);
  return b;
}

using sorvane::testing::Desktop;

// com_ is built before SetUp and destroyed after TearDown, so COM outlives the pictures that a
// test body holds.
class ImagingStandIn : public ::testing::Test {
 protected:
  void SetUp() override {
    picture = Picture{};
    asked = 0;
    SetWicDecoderStandIn(StandIn);
  }
  void TearDown() override { SetWicDecoderStandIn(nullptr); }
  ComScope com_;
};

TEST_F(ImagingStandIn, AHeicWithAlphaLiesOverTheDesktopExactly) {
  picture.width = 8, picture.height = 4;
  // Alpha runs from 0 at (0, 0) to 7 * 36 + 3 = 255 at (7, 3). The clear first pixel has red 255
  // beneath it, which would show if alpha were ignored.
  for (UINT y = 0; y < 4; ++y)
    for (UINT x = 0; x < 8; ++x)
      for (uint8_t v : {uint8_t(30 * x), uint8_t(60 * y), uint8_t(255 - 20 * x), uint8_t(x * 36 + y)})
        picture.pixels.push_back(v);
  const std::wstring file = WriteFile(L"a.heic", Heic());
  sorvane::testing::ExpectLaidOverTheDesktopExactly(file, picture.pixels, 8, 4);
  EXPECT_GE(asked.load(), 1);
  DeleteFileW(file.c_str());
}

TEST_F(ImagingStandIn, AHeicStandsUprightByTheOrientationItsMetadataNames) {
  // Stored 8 x 16 on its side (24-bit, opaque); tag 6 turns it a quarter clockwise to 16 x 8.
  picture.width = 8, picture.height = 16;
  picture.format = kWicPixelFormat24bppBGR;
  picture.bytesPerPixel = 3;
  picture.orientation = 6;
  // Blue tells the column and green the row, so every stored pixel differs and a wrong turn or a
  // mirroring can't pass.
  for (UINT y = 0; y < 16; ++y)
    for (UINT x = 0; x < 8; ++x)
      for (uint8_t v : {uint8_t(x * 30), uint8_t(y * 15), uint8_t(7)}) picture.pixels.push_back(v);
  const std::wstring file = WriteFile(L"b.heic", Heic());
  PictureSource p = PictureSource::Open(file);
  ASSERT_TRUE(p);
  // The size is already the upright one, with the stored sides swapped.
  ASSERT_EQ(p.width(), 16);
  ASSERT_EQ(p.height(), 8);
  OwnedPlane out(16, 8);
  ASSERT_TRUE(p.DrawRegion(PixelRect{0, 0, 16, 8}, out.plane()));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      // A quarter clockwise: upright (x, y) shows stored (y, storedHeight - 1 - x).
      const uint8_t* s = &picture.pixels[(size_t(15 - x) * 8 + y) * 3];
      // For example, upright (0, 0) shows stored (0, 15): blue 0, green 225, red 7.
      for (int c = 0; c < 3; ++c) ASSERT_EQ(out.plane().At(x, y)[c], s[c]) << x << "," << y;
    }
  DeleteFileW(file.c_str());
}

TEST_F(ImagingStandIn, AHeaderOverTheBudgetIsRefusedBeforeAnyDecoderIsAsked) {
  // No pixels are supplied, so both refusals below have to come before CopyPixels.
  picture.width = 60000, picture.height = 60000;
  const std::wstring file = WriteFile(L"c.webp", WebpClaiming(60000, 60000));
  PictureSource p = PictureSource::Open(file);
  EXPECT_FALSE(p);
  EXPECT_EQ(p.error(), PictureError::TooLarge);
  EXPECT_EQ(asked.load(), 0);
  // A frame over the budget where no header tells (HEIC's is not read): refused before its pixels.
  const std::wstring heic = WriteFile(L"c.heic", Heic());
  PictureSource q = PictureSource::Open(heic);
  EXPECT_FALSE(q);
  EXPECT_EQ(q.error(), PictureError::TooLarge);
  // The one call is the HEIC's, as the count was still 0 after the WebP.
  EXPECT_EQ(asked.load(), 1);
  DeleteFileW(file.c_str());
  DeleteFileW(heic.c_str());
}

TEST_F(ImagingStandIn, ADecoderFailingOnItsPixelsStagesThePlainDesktop) {
  picture.width = 40, picture.height = 20;
  // Half-clear grey that would visibly change the desktop if any of it were pasted.
  picture.pixels.assign(40 * 20 * 4, 0x80);
  picture.failPixels = true;
  const std::wstring file = WriteFile(L"d.heic", Heic());
  const StageGeometry stage{64, 48, PixelRect{0, 0, 64, 48}};
  const Desktop desktop(64, 48);
  for (bool fitted : {false, true}) {
    // A fresh copy of the desktop for each way of pasting, so the first can't hide what the second
    // does.
    OwnedPlane target(64, 48);
    std::memcpy(target.data(), desktop.bytes().data(), desktop.size());
    EXPECT_TRUE(PasteOntoStage(file, fitted, stage, desktop.plane(), target.plane()).Empty()) << fitted;
    EXPECT_EQ(target.bytes(), desktop.bytes()) << fitted;
  }
  DeleteFileW(file.c_str());
}

}  // namespace
