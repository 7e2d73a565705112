// What opening and drawing each picture fixture costs the process for good:
// private bytes before and after many rounds of the same file, per round. The
// show's long run stages broken pictures over and over, so a few hundred bytes
// a file become megabytes over a night. Good pictures must leave nothing
// behind; what broken ones leave is printed beside the decoder calls alone, so
// the figure names whose it is. Heap growth comes in pages, so a bound of a few
// kilobytes a round tells a leak from noise.
#include <gtest/gtest.h>

#include <ocidl.h>
#include <olectl.h>
#include <wincodec.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/pixel_plane.h"
#include "platform/com_scope_win.h"
#include "platform/handles_win.h"
#include "pictures/picture_source_win.h"
#include "unit/fixture_bytes.h"

#include <psapi.h>  // after windows.h

using namespace sorvane;

namespace {

std::wstring Folder() {
  std::wstring w = L"Z:";
  for (char c : std::string(SORVANE_TEST_FIXTURES) + "/bad_pictures") w += c == '/' ? L'\\' : wchar_t(c);
  return w;
}

std::vector<std::wstring> FixtureNames() {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((Folder() + L"\\*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(fd.cFileName);
  } while (FindNextFileW(h, &fd));
  FindClose(h);
  return names;
}

std::string Narrow(const std::wstring& w) {
  std::string s;
  for (wchar_t c : w) s += c < 0x80 ? char(c) : '?';
  return s;
}

// Wine leaves PrivateUsage 0; its pagefile figure counts the same commit.
size_t PrivateBytes() {
  PROCESS_MEMORY_COUNTERS_EX pmc{};
  pmc.cb = sizeof pmc;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc), sizeof pmc))
    return 0;
  return pmc.PrivateUsage ? pmc.PrivateUsage : pmc.PagefileUsage;
}

// Bytes per call that `once` leaves behind, after a warm-up.
template <class Once>
double GrowthPerCall(const Once& once, int rounds) {
  for (int i = 0; i < 20; ++i) once();
  const size_t before = PrivateBytes();
  for (int i = 0; i < rounds; ++i) once();
  return (double(PrivateBytes()) - double(before)) / rounds;
}

ComRef<IStream> StreamOver(const std::string& bytes) {
  ComRef<IStream> stream;
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size() ? bytes.size() : 1);
  if (!memory) return stream;
  if (void* p = GlobalLock(memory)) {
    if (!bytes.empty()) memcpy(p, bytes.data(), bytes.size());
    GlobalUnlock(memory);
  }
  if (FAILED(CreateStreamOnHGlobal(memory, TRUE, stream.put()))) GlobalFree(memory);
  return stream;
}

// The platform's two decoders alone, without any of this program's code.
void OleLoadOnce(const std::string& bytes) {
  ComRef<IStream> stream = StreamOver(bytes);
  if (!stream) return;
  ComRef<IPicture> picture;
  OleLoadPicture(stream.get(), LONG(bytes.size()), FALSE, IID_IPicture, reinterpret_cast<void**>(picture.put()));
}

void WicDecodeOnce(IWICImagingFactory* factory, const std::string& bytes, bool frame0 = true) {
  ComRef<IStream> stream = StreamOver(bytes);
  if (!stream) return;
  ComRef<IWICBitmapDecoder> decoder;
  if (FAILED(factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.put())) ||
      !frame0)
    return;
  ComRef<IWICBitmapFrameDecode> frame;
  if (FAILED(decoder->GetFrame(0, frame.put()))) return;
  UINT w = 0, h = 0;
  frame->GetSize(&w, &h);
}

TEST(PictureMemory, GoodPicturesLeaveNothingBehindAndBrokenOnesArePrinted) {
  const ComScope com;
  ComRef<IWICImagingFactory> factory;
  ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                         __uuidof(IWICImagingFactory), reinterpret_cast<void**>(factory.put()))));
  constexpr int kRounds = 200;
  std::vector<uint32_t> pixels(320 * 240);
  const PixelPlane plane{reinterpret_cast<uint8_t*>(pixels.data()), 320, 240, 320 * 4};
  std::printf("%-28s %12s %12s %12s %12s\n", "bytes left a round", "staging", "OleLoadPicture",
              "WIC decoder", "and frame 0");
  for (const std::wstring& name : FixtureNames()) {
    const std::wstring path = Folder() + L"\\" + name;
    const std::string bytes = sorvane::testing::FixtureBytes("bad_pictures/" + Narrow(name));
    const double staging = GrowthPerCall(
        [&] {
          PictureSource source = PictureSource::Open(path);
          if (source) (void)source.DrawScaled(plane);
        },
        kRounds);
    const double ole = GrowthPerCall([&] { OleLoadOnce(bytes); }, kRounds);
    const double wicOpen = GrowthPerCall([&] { WicDecodeOnce(factory.get(), bytes, false); }, kRounds);
    const double wic = GrowthPerCall([&] { WicDecodeOnce(factory.get(), bytes); }, kRounds);
    std::printf("%-28s %12.0f %12.0f %12.0f %12.0f\n", Narrow(name).c_str(), staging, ole, wicOpen, wic);
    if (name.rfind(L"good.", 0) == 0) { EXPECT_LT(staging, 2048.0) << Narrow(name) << " leaves memory behind"; }
    // Whatever the platform's decoders keep, this program's own code adds nothing to it.
    EXPECT_LT(staging, std::max(ole, wic) + 2048.0) << Narrow(name) << ": the staging leaves more than the decoder";
  }
}

}  // namespace
