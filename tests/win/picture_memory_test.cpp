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
#include <atomic>
#include <cstdio>
#include <thread>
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

std::wstring Folder(const char* name = "bad_pictures") {
  std::wstring w = L"Z:";
  for (char c : std::string(SORVANE_TEST_FIXTURES) + "/" + name) w += c == '/' ? L'\\' : wchar_t(c);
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

// The most working set the process had while `run` ran, past what it had
// before: looked at every few milliseconds, and by the system's own peak.
template <class Run>
size_t PeakGrowth(const Run& run) {
  auto now = [] {
    PROCESS_MEMORY_COUNTERS pmc{};
    pmc.cb = sizeof pmc;
    GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc);
    return pmc;
  };
  const PROCESS_MEMORY_COUNTERS before = now();
  std::atomic<bool> done{false};
  std::atomic<size_t> most{before.WorkingSetSize};
  std::thread watch([&] {
    while (!done) {
      most = std::max<size_t>(most, now().WorkingSetSize);
      Sleep(2);
    }
  });
  run();
  done = true;
  watch.join();
  const PROCESS_MEMORY_COUNTERS after = now();
  const size_t sampled = most > before.WorkingSetSize ? most - before.WorkingSetSize : 0;
  const size_t peak = after.PeakWorkingSetSize > before.PeakWorkingSetSize
                          ? after.PeakWorkingSetSize - before.PeakWorkingSetSize
                          : 0;
  return std::max(sampled, peak);
}

// Headers that claim a picture of gigabytes, and a small good picture behind a
// text chunk that inflates to 300 MB: neither takes the memory it claims.
TEST(PictureMemory, HostileClaimsAndBombsStayWithinAFewMegabytes) {
  const ComScope com;
  struct Case {
    const char* file;
    bool opens;
  };
  const Case cases[] = {
      {"bad_imaging/huge_declared_20000.dds", false},
      {"bad_imaging/huge_declared_60000.dds", false},
      {"bad_imaging/huge_declared_png.ico", false},
      {"imaging/ztxt_bomb.png", true},
  };
  std::vector<uint32_t> pixels(64 * 48);
  const PixelPlane plane{reinterpret_cast<uint8_t*>(pixels.data()), 64, 48, 64 * 4};
  for (const auto& c : cases) {
    std::wstring path = Folder(".") + L"\\";
    for (const char* p = c.file; *p; ++p) path += *p == '/' ? L'\\' : wchar_t(*p);
    bool opened = false, drawn = false;
    const size_t growth = PeakGrowth([&] {
      PictureSource source = PictureSource::Open(path);
      opened = bool(source);
      if (source) drawn = source.width() == 64 && source.height() == 48 && source.DrawScaled(plane);
    });
    std::printf("  %-40s peak +%.1f MB%s\n", c.file, growth / 1048576.0, opened ? " (opened)" : "");
    EXPECT_EQ(opened, c.opens) << c.file;
    if (c.opens) {
      EXPECT_TRUE(drawn) << c.file;
    }
    EXPECT_LT(growth, size_t(64) << 20) << c.file << " took the memory it claims";
  }
}

}  // namespace
