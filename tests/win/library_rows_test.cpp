// The decoder table's rows of the linked libraries: libjpeg-turbo for JPEG and
// libwebp for WebP, drawn as the show draws them.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/alpha_composite.h"
#include "base/plane_scale.h"
#include "pictures/picture_decoders_win.h"
#include "pictures/picture_loader_win.h"
#include "pictures/picture_source_win.h"
#include "platform/com_scope_win.h"
#include "platform/file_read_win.h"
#include "show/picture_stager_win.h"
#include "unit/webp_encode.h"
#include "win/block_jpeg.h"
#include "win/fixture_path.h"
#include "win/laid_over.h"

using namespace sorvane;

namespace {

std::wstring Fixture(const char* name) { return sorvane::testing::FixturePath(name); }

std::wstring TempFile(const wchar_t* name) {
  wchar_t dir[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  return std::wstring(dir) + L"sorvane_rows_" + std::to_wstring(GetCurrentProcessId()) + name;
}

std::wstring WriteFile(const wchar_t* name, const std::vector<uint8_t>& bytes) {
  const std::wstring path = TempFile(name);
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  ::WriteFile(f, bytes.data(), DWORD(bytes.size()), &written, nullptr);
  CloseHandle(f);
  return path;
}

// Blue, green, red, alpha: every alpha from clear to opaque, colour under the clear ones too.
std::vector<uint8_t> Pattern(int w, int h) {
  std::vector<uint8_t> p(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* q = &p[(size_t(y) * w + x) * 4];
      q[0] = uint8_t(x * 29 + y), q[1] = uint8_t(y * 53), q[2] = uint8_t(255 - x * 17);
      q[3] = uint8_t((x + y * w) * 255 / (w * h - 1));
    }
  return p;
}

using sorvane::testing::Desktop;

class LibraryRows : public ::testing::Test {
 protected:
  ComScope com_;
};

// The largest difference and the mean one of the JPEG drawn fitted through the
// decoder table (libjpeg-turbo, shrinking while it decodes) from the
// component's picture decoded whole and scaled, at each size.
void CompareWithTheComponent(const std::wstring& file, int maxWorst, double maxMean) {
  const PictureImage whole = LoadPictureImage(file);
  ASSERT_TRUE(whole.image);
  PictureSource p = PictureSource::Open(file);
  ASSERT_TRUE(p);
  // Shrunk by the library by 2, 4 and 8, and by 2 for a size between.
  for (const auto& size : {std::pair{640, 480}, std::pair{320, 240}, std::pair{160, 120}, std::pair{500, 375}}) {
    const int w = size.first, h = size.second;
    OwnedPlane fitted(w, h), reference(w, h);
    ASSERT_TRUE(p.DrawScaled(fitted.plane())) << w;
    ScalePlane(whole.image.plane(), reference.plane());
    int worst = 0;
    int64_t total = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int c = 0; c < 3; ++c) {
          const int d = std::abs(int(fitted.plane().At(x, y)[c]) - reference.plane().At(x, y)[c]);
          worst = std::max(worst, d);
          total += d;
        }
    EXPECT_LE(worst, maxWorst) << w << "x" << h;
    EXPECT_LE(double(total) / (int64_t(w) * h * 3), maxMean) << w << "x" << h << ", worst " << worst;
  }
}

TEST_F(LibraryRows, AJpegFittedThroughTheLibraryIsWithinTwoLevelsOfTheComponentsOnEveryPixel) {
  const char* names[4] = {};
  ASSERT_GE(DecodersFor(PictureContent::Jpeg, names, 4), 1);
  ASSERT_STREQ(names[0], "JPEG (libjpeg-turbo)");
  // A smooth picture of 1280 x 960 in flat blocks: what the shrinking keeps exactly.
  const std::wstring file = TempFile(L"smooth.jpg");
  ASSERT_TRUE(sorvane::testing::BlockJpeg::Write(file, 1280, 960, [](int bx, int by) {
    return sorvane::testing::Rgb{(bx * 3) % 256, (by * 2) % 256, (bx + by) % 256};
  }));
  CompareWithTheComponent(file, 2, 0.5);
  DeleteFileW(file.c_str());
}

TEST_F(LibraryRows, APhotoFittedThroughTheLibraryIsCloseToTheComponentsOnAverage) {
  // A progressive photo, stars and all: shrinking in the blocks is not the mean
  // of the decoded pixels at each star's edge (up to 24 levels at one half),
  // alike on the whole.
  CompareWithTheComponent(Fixture("../../samples/aurora.jpg"), 32, 1.0);
}

TEST_F(LibraryRows, ALosslessWebpLiesOverTheDesktopExactly) {
  const int w = 8, h = 4;
  const std::vector<uint8_t> pixels = Pattern(w, h);
  const std::vector<uint8_t> bytes = sorvane::testing::LosslessWebp(w, h, pixels);
  ASSERT_FALSE(bytes.empty());
  const std::wstring file = WriteFile(L"a.webp", bytes);
  sorvane::testing::ExpectLaidOverTheDesktopExactly(file, pixels, w, h);
  const StageGeometry stage{32, 16, PixelRect{0, 0, 32, 16}};
  const Desktop desktop(32, 16);
  OwnedPlane target(32, 16);
  // Fitted, larger than its own size: laid over alike, its clear corner the desktop's.
  std::memcpy(target.data(), desktop.bytes().data(), desktop.size());
  ASSERT_FALSE(PasteOntoStage(file, true, stage, desktop.plane(), target.plane()).Empty());
  EXPECT_EQ(std::memcmp(target.plane().At(0, 0), desktop.plane().At(0, 0), 3), 0);
  DeleteFileW(file.c_str());
}

// The mean difference of two pictures' own-size pixels, 0 to 255.
double MeanDifference(const PixelPlane& a, const PixelPlane& b) {
  int64_t total = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      for (int c = 0; c < 3; ++c) total += std::abs(int(a.At(x, y)[c]) - b.At(x, y)[c]);
  return double(total) / (int64_t(a.width) * a.height * 3);
}

TEST_F(LibraryRows, AJpegWithAColourProfileOtherThanSrgbGoesToTheComponent) {
  // good.jpg's hard colour squares are where the two decoders differ most
  // (picture_loader_test): which of them drew a file shows in its pixels.
  std::string read;
  ASSERT_EQ(ReadFileBytes(Fixture("bad_pictures/good.jpg").c_str(), 1 << 20, read), FileRead::Ok);
  const std::vector<uint8_t> plain(read.begin(), read.end());
  auto withProfile = [&](const char* description) {
    std::vector<uint8_t> body = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, 1, 1};
    body.resize(body.size() + 128, 0);
    body.insert(body.end(), description, description + std::strlen(description));
    std::vector<uint8_t> out(plain.begin(), plain.begin() + 2);
    const size_t length = body.size() + 2;
    out.insert(out.end(), {0xFF, 0xE2, uint8_t(length >> 8), uint8_t(length)});
    out.insert(out.end(), body.begin(), body.end());
    out.insert(out.end(), plain.begin() + 2, plain.end());
    return out;
  };
  const std::wstring srgb = WriteFile(L"srgb.jpg", withProfile("sRGB IEC61966-2.1"));
  const std::wstring adobe = WriteFile(L"adobe.jpg", withProfile("Adobe RGB (1998)"));
  auto own = [](const std::wstring& file, OwnedPlane& into) {
    PictureSource p = PictureSource::Open(file);
    return p && p.width() == 40 && p.height() == 30 && into.Make(40, 30) &&
           p.DrawRegion(PixelRect{0, 0, 40, 30}, into.plane());
  };
  OwnedPlane library, named, other;
  ASSERT_TRUE(own(Fixture("bad_pictures/good.jpg"), library));
  ASSERT_TRUE(own(srgb, named));
  ASSERT_TRUE(own(adobe, other));
  const PictureImage component = LoadPictureImage(adobe);
  ASSERT_TRUE(component.image);
  EXPECT_EQ(named.bytes(), library.bytes());
  EXPECT_LT(MeanDifference(other.plane(), component.image.plane()), 1.0);
  EXPECT_GT(MeanDifference(other.plane(), library.plane()), 2.0);
  DeleteFileW(srgb.c_str());
  DeleteFileW(adobe.c_str());
}

TEST_F(LibraryRows, ABrokenJpegOrWebpStagesThePlainDesktopAndTheNextPictureStillShows) {
  const std::vector<uint8_t> good = sorvane::testing::LosslessWebp(8, 4, Pattern(8, 4));
  std::vector<uint8_t> cut(good.begin(), good.begin() + long(good.size()) / 2);
  std::vector<uint8_t> garbled = good;
  for (size_t i = 30; i < garbled.size(); ++i) garbled[i] = uint8_t(garbled[i] * 7 + 13);
  const std::wstring files[] = {Fixture("bad_pictures/truncated.jpg"), Fixture("bad_pictures/corrupt_huffman.jpg"),
                                Fixture("bad_pictures/truncated_header.jpg"),
                                Fixture("bad_pictures/truncated_progressive.jpg"),
                                Fixture("bad_imaging/broken.webp"), WriteFile(L"cut.webp", cut),
                                WriteFile(L"garbled.webp", garbled)};
  const StageGeometry stage{64, 48, PixelRect{0, 0, 64, 48}};
  const Desktop desktop(64, 48);
  for (const std::wstring& file : files)
    for (bool fitted : {false, true}) {
      OwnedPlane target(64, 48);
      std::memcpy(target.data(), desktop.bytes().data(), desktop.size());
      EXPECT_TRUE(PasteOntoStage(file, fitted, stage, desktop.plane(), target.plane()).Empty()) << fitted;
      EXPECT_EQ(target.bytes(), desktop.bytes()) << fitted;
    }
  OwnedPlane target(64, 48);
  std::memcpy(target.data(), desktop.bytes().data(), desktop.size());
  EXPECT_FALSE(PasteOntoStage(Fixture("bad_pictures/good.jpg"), true, stage, desktop.plane(), target.plane()).Empty());
  DeleteFileW(files[5].c_str());
  DeleteFileW(files[6].c_str());
}

}  // namespace
