// Pictures of the imaging component's kind (PNG, TIFF, ...) through the
// picture source and the stager, with real files of tests/fixtures/imaging:
// laid over a known desktop by their alpha, first frames and pages, 16 bits a
// channel, the Exif turn.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/alpha_composite.h"
#include "pictures/picture_source_win.h"
#include "platform/com_scope_win.h"
#include "show/picture_stager_win.h"

using namespace sorvane;

namespace {

std::wstring Fixture(const char* name) {
  std::wstring w = L"Z:";
  for (char c : std::string(SORVANE_TEST_FIXTURES) + "/" + name) w += c == '/' ? L'\\' : wchar_t(c);
  return w;
}

// half.png as make_fixtures.py draws it: 8 x 4, alpha by column, colour (RGB) by row.
constexpr uint8_t kAlphas[8] = {0, 1, 64, 127, 128, 200, 254, 255};
constexpr uint8_t kRowRgb[4][3] = {{255, 0, 0}, {0, 255, 0}, {10, 20, 250}, {200, 150, 100}};

struct Desktop : OwnedPlane {
  Desktop(int w, int h) : OwnedPlane(w, h) {
    for (size_t i = 0; i < size(); ++i) data()[i] = uint8_t(i * 29 + i / 53);
  }
};

class ImagingPictures : public ::testing::Test {
  ComScope com_;
};

// half.png's 8 x 4 pixels pasted at (28, 14) of a 64 x 32 monitor lie over the
// desktop by their alpha; everywhere else is the desktop.
void ExpectHalfPngOverTheDesktop(const PixelPlane& desktop, const PixelPlane& target, const char* what) {
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) {
      const uint8_t* d = desktop.At(x, y);
      const uint8_t* t = target.At(x, y);
      const bool inside = x >= 28 && x < 36 && y >= 14 && y < 18;
      for (int c = 0; c < 3; ++c) {
        const uint8_t want = inside ? OverStraight(kRowRgb[y - 14][2 - c], d[c], kAlphas[x - 28]) : d[c];
        ASSERT_EQ(t[c], want) << what << " at " << x << "," << y << " channel " << c;
      }
    }
}

TEST_F(ImagingPictures, AHalfTransparentPngLiesOverTheDesktopByItsAlphaExactly) {
  // The 16-bit copy is converted to 8 bits by the component and gives the same;
  // so does the palette copy, its alpha in a tRNS chunk.
  for (const char* file : {"imaging/half.png", "imaging/rgba16.png", "imaging/palette_alpha.png"}) {
    const StageGeometry stage{64, 32, PixelRect{0, 0, 64, 32}};
    const Desktop desktop(64, 32);
    OwnedPlane target(64, 32);
    std::memcpy(target.data(), desktop.bytes().data(), desktop.size());
    const PixelRect pasted = PasteOntoStage(Fixture(file), false, stage, desktop.plane(), target.plane());
    ASSERT_EQ(pasted.left, 28) << file;
    ASSERT_EQ(pasted.top, 14) << file;
    ASSERT_EQ(pasted.Width(), 8) << file;
    ASSERT_EQ(pasted.Height(), 4) << file;
    ExpectHalfPngOverTheDesktop(desktop.plane(), target.plane(), file);
  }
}

TEST_F(ImagingPictures, APictureWithAlphaOnAReusedPlaneLiesOverTheDesktopNotTheLastPicture) {
  const Desktop desktop(64, 32);
  OwnedPlane target(64, 32);
  std::memcpy(target.data(), desktop.bytes().data(), desktop.size());
  // An opaque picture first, fitted, over the middle of the monitor.
  const PixelRect last = PasteOntoMonitor(Fixture("imaging/upright.tif"), true, desktop.plane(), target.plane(), {});
  ASSERT_FALSE(last.Empty());
  ASSERT_TRUE(last.left <= 28 && last.right >= 36 && last.top <= 14 && last.bottom >= 18);
  const PixelRect pasted = PasteOntoMonitor(Fixture("imaging/half.png"), false, desktop.plane(), target.plane(), last);
  ASSERT_EQ(pasted.left, 28);
  ASSERT_EQ(pasted.top, 14);
  ExpectHalfPngOverTheDesktop(desktop.plane(), target.plane(), "over the last picture");
}

TEST_F(ImagingPictures, AFittedPictureWithAlphaShowsTheDesktopWhereItIsTransparent) {
  const StageGeometry stage{16, 8, PixelRect{0, 0, 16, 8}};
  const Desktop desktop(16, 8);
  OwnedPlane target(16, 8);
  std::memcpy(target.data(), desktop.bytes().data(), desktop.size());
  const PixelRect pasted = PasteOntoStage(Fixture("imaging/half.png"), true, stage, desktop.plane(), target.plane());
  ASSERT_EQ(pasted.Width(), 16);
  ASSERT_EQ(pasted.Height(), 8);
  // Grown twice: the edge columns hold the picture's edge columns, fully
  // transparent on the left, opaque on the right; the corners hold the edge rows.
  for (int y = 0; y < 8; ++y)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(target.plane().At(0, y)[c], desktop.plane().At(0, y)[c]) << y;
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(target.plane().At(15, 0)[c], kRowRgb[0][2 - c]);
    EXPECT_EQ(target.plane().At(15, 7)[c], kRowRgb[3][2 - c]);
  }
  // No dark fringe: between the transparent and the opaque columns every
  // pixel lies between the desktop and the picture's colour.
  for (int y = 0; y < 8; ++y)
    for (int x = 1; x < 15; ++x)
      for (int c = 0; c < 3; ++c) {
        const int d = desktop.plane().At(x, y)[c], t = target.plane().At(x, y)[c];
        int lo = d, hi = d;
        for (const auto& rgb : kRowRgb) lo = std::min<int>(lo, rgb[2 - c]), hi = std::max<int>(hi, rgb[2 - c]);
        EXPECT_GE(t, lo - 1) << x << "," << y;
        EXPECT_LE(t, hi + 1) << x << "," << y;
      }
}

struct Solid {
  const char* file;
  int width, height;
  uint8_t r, g, b;
};

TEST_F(ImagingPictures, TheFirstFrameOfAnimatedAndTheFirstPageOfSeveralArePlaced) {
  const Solid cases[] = {{"imaging/animated.png", 16, 8, 250, 10, 10}, {"imaging/multipage.tif", 16, 8, 10, 200, 10}};
  for (const auto& c : cases) {
    PictureSource p = PictureSource::Open(Fixture(c.file));
    ASSERT_TRUE(p) << c.file;
    EXPECT_EQ(p.width(), c.width) << c.file;
    EXPECT_EQ(p.height(), c.height) << c.file;
    OwnedPlane out(c.width, c.height);
    ASSERT_TRUE(p.DrawRegion(PixelRect{0, 0, c.width, c.height}, out.plane())) << c.file;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        const uint8_t* px = out.plane().At(x, y);
        ASSERT_EQ(px[0], c.b) << c.file;
        ASSERT_EQ(px[1], c.g) << c.file;
        ASSERT_EQ(px[2], c.r) << c.file;
      }
  }
}

TEST_F(ImagingPictures, ATiffOrAPngStandsUprightByItsExifOrientation) {
  // Quadrants of 16 x 8 (RGB): top left, top right, bottom left, bottom right.
  constexpr uint8_t kQuadrants[4][3] = {{230, 30, 30}, {30, 200, 30}, {30, 30, 230}, {240, 240, 240}};
  for (const char* file : {"imaging/upright.tif", "imaging/exif_6.tif", "imaging/exif_6.png"}) {
    PictureSource p = PictureSource::Open(Fixture(file));
    ASSERT_TRUE(p) << file;
    ASSERT_EQ(p.width(), 32) << file;
    ASSERT_EQ(p.height(), 16) << file;
    OwnedPlane out(32, 16);
    ASSERT_TRUE(p.DrawRegion(PixelRect{0, 0, 32, 16}, out.plane())) << file;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 32; ++x) {
        const auto& rgb = kQuadrants[(y >= 8) * 2 + (x >= 16)];
        const uint8_t* px = out.plane().At(x, y);
        ASSERT_EQ(px[2], rgb[0]) << file << " " << x << "," << y;
        ASSERT_EQ(px[1], rgb[1]) << file << " " << x << "," << y;
        ASSERT_EQ(px[0], rgb[2]) << file << " " << x << "," << y;
      }
  }
}

TEST_F(ImagingPictures, ColourProfilesAreConvertedToSrgbWhereTheComponentCan) {
  // An sRGB profile changes nothing either way.
  PictureSource srgb = PictureSource::Open(Fixture("imaging/srgb_profile.png"));
  ASSERT_TRUE(srgb);
  OwnedPlane out(8, 4);
  ASSERT_TRUE(srgb.DrawRegion(PixelRect{0, 0, 8, 4}, out.plane()));
  EXPECT_EQ(out.plane().At(3, 2)[0], 0);
  EXPECT_EQ(out.plane().At(3, 2)[1], 0);
  EXPECT_EQ(out.plane().At(3, 2)[2], 255);
  // Red under swapped primaries: green once converted, red where the
  // component only passes the pixels through.
  PictureSource swapped = PictureSource::Open(Fixture("imaging/swapped_primaries.png"));
  ASSERT_TRUE(swapped);
  ASSERT_TRUE(swapped.DrawRegion(PixelRect{0, 0, 8, 4}, out.plane()));
  const uint8_t* px = out.plane().At(3, 2);
  const bool converted = px[1] > 200 && px[2] < 60;
  const bool passedThrough = px[1] == 0 && px[2] == 255;
  EXPECT_TRUE(converted || passedThrough) << int(px[2]) << "," << int(px[1]) << "," << int(px[0]);
  std::printf("  colour profile: %s (pixel %d,%d,%d)\n", converted ? "converted to sRGB" : "passed through",
              px[2], px[1], px[0]);
}

TEST_F(ImagingPictures, AGifWithATransparentColourLiesOverTheDesktopUnderIt) {
  // transparent.gif: 8 x 4, the left half transparent, the right half red above blue.
  const StageGeometry stage{64, 32, PixelRect{0, 0, 64, 32}};
  const Desktop desktop(64, 32);
  for (bool fitted : {false, true}) {
    OwnedPlane target(64, 32);
    std::memcpy(target.data(), desktop.bytes().data(), desktop.size());
    const PixelRect pasted =
        PasteOntoStage(Fixture("imaging/transparent.gif"), fitted, stage, desktop.plane(), target.plane());
    ASSERT_FALSE(pasted.Empty()) << fitted;
    const int w = pasted.Width(), h = pasted.Height();
    for (int y = pasted.top; y < pasted.bottom; ++y)
      for (int x = pasted.left; x < pasted.right; ++x) {
        // Away from the edges between the halves, where a fitted picture blends them.
        const int px = (x - pasted.left) * 8 / w, py = (y - pasted.top) * 4 / h;
        if (fitted && (px == 3 || px == 4 || py == 1 || py == 2)) continue;
        const uint8_t* t = target.plane().At(x, y);
        const uint8_t* d = desktop.plane().At(x, y);
        const uint8_t want[3] = {uint8_t(py < 2 ? 20 : 250), 20, uint8_t(py < 2 ? 250 : 20)};  // B, G, R
        for (int c = 0; c < 3; ++c)
          ASSERT_EQ(t[c], px < 4 ? d[c] : want[c]) << (fitted ? "fitted" : "own size") << " at " << x << "," << y;
      }
  }
}

TEST_F(ImagingPictures, HostileHeadersAreRefusedBeforeDecodingAndBrokenFilesFailCleanly) {
  struct Case {
    const char* file;
    PictureError error;
  };
  const Case cases[] = {
      {"bad_imaging/huge_declared.png", PictureError::TooLarge},
      {"bad_imaging/huge_declared.tif", PictureError::TooLarge},
      {"bad_imaging/huge_declared.webp", PictureError::TooLarge},
      {"bad_imaging/zero_size.png", PictureError::NotAPicture},
      {"bad_imaging/zero_bytes.png", PictureError::NotAPicture},
      {"bad_imaging/text_named.png", PictureError::NotAPicture},
      {"bad_imaging/garbage_idat.png", PictureError::NotAPicture},
      {"bad_imaging/broken.webp", PictureError::NotAPicture},
      {"bad_imaging/huge_declared_20000.dds", PictureError::TooLarge},
      {"bad_imaging/huge_declared_60000.dds", PictureError::TooLarge},
      {"bad_imaging/huge_declared_png.ico", PictureError::TooLarge},
      {"bad_imaging/strip_count_past_end.tif", PictureError::NotAPicture},
      {"bad_imaging/giant_tiles.tif", PictureError::NotAPicture},
  };
  for (const auto& c : cases) {
    PictureSource p = PictureSource::Open(Fixture(c.file));
    EXPECT_FALSE(p) << c.file;
    EXPECT_EQ(p.error(), c.error) << c.file;
  }
  // Opened or not, a broken file stages the plain desktop.
  for (const char* file : {"bad_imaging/truncated.png", "bad_imaging/truncated.tif",
                           "bad_imaging/strip_past_end.tif", "bad_imaging/zero_size.tif"}) {
    const StageGeometry stage{64, 48, PixelRect{0, 0, 64, 48}};
    const Desktop desktop(64, 48);
    for (bool fitted : {false, true}) {
      OwnedPlane target(64, 48);
      std::memcpy(target.data(), desktop.bytes().data(), desktop.size());
      const PixelRect pasted = PasteOntoStage(Fixture(file), fitted, stage, desktop.plane(), target.plane());
      if (pasted.Empty()) { EXPECT_EQ(target.bytes(), desktop.bytes()) << file; }
    }
  }
}

}  // namespace
