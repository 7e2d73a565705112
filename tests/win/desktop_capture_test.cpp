/*
 * Paints the user's wallpaper into a 320 x 200 bitmap and compares single pixels with the desktop
 * colour or with the source picture. A test first puts a WallpaperScope on the stack, which
 * changes the real per-user setting, then calls PaintWallpaper, then loads the same fixture to
 * know what its pixels should be. The scope's destructor restores the setting when the test ends,
 * also after a failed assertion. Tests that run at once under one user would overwrite each
 * other's wallpaper, because the setting is shared.
 */
#include "show/desktop_capture_win.h"

#include <gtest/gtest.h>

#include <string>

#include "pictures/picture_loader_win.h"

using namespace sorvane;

namespace {

// Sets the user's wallpaper and its style for one test, and puts them back.
class WallpaperScope {
 public:
  // The old path, style and tile flag are read before anything is written, since the destructor
  // has nothing else to restore from. An empty path means no wallpaper.
  WallpaperScope(const std::wstring& path, const wchar_t* style, const wchar_t* tile) {
    SystemParametersInfoW(SPI_GETDESKWALLPAPER, MAX_PATH, oldPath_, 0);
    Read(L"WallpaperStyle", oldStyle_);
    Read(L"TileWallpaper", oldTile_);
    Write(L"WallpaperStyle", style);
    Write(L"TileWallpaper", tile);
    SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, const_cast<wchar_t*>(path.c_str()), 0);
  }
  ~WallpaperScope() {
    SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, oldPath_, 0);
    Write(L"WallpaperStyle", oldStyle_);
    Write(L"TileWallpaper", oldTile_);
  }

 private:
  // A value that is absent, not a string or too long for 32 characters ends up as "0", so the
  // destructor then writes "0" where there may have been no value.
  static void Read(const wchar_t* name, wchar_t (&out)[32]) {
    DWORD bytes = sizeof out;
    if (RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", name, RRF_RT_REG_SZ, nullptr, out, &bytes))
      lstrcpyW(out, L"0");
  }
  // The byte count includes the terminating null: "0" is stored as 4 bytes.
  static void Write(const wchar_t* name, const wchar_t* value) {
    RegSetKeyValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", name, REG_SZ, value,
                    DWORD((lstrlenW(value) + 1) * sizeof(wchar_t)));
  }
  wchar_t oldPath_[MAX_PATH + 1] = {};
  wchar_t oldStyle_[32] = {};
  wchar_t oldTile_[32] = {};
};

// Turns "/a/b" into "Z:\a\b". Widening byte by byte is right for ASCII paths alone.
std::wstring Fixture(const char* name) {
  std::string unix = std::string(SORVANE_TEST_FIXTURES) + "/bad_pictures/" + name;
  std::wstring w = L"Z:";
  for (char c : unix) w += c == '/' ? L'\\' : wchar_t(c);
  return w;
}

// The plane holds blue, green, red in that order, while RGB wants red first, hence the reversed
// indices.
COLORREF PixelOf(const DibSection& dib, int x, int y) {
  const uint8_t* p = dib.plane().At(x, y);
  return RGB(p[2], p[1], p[0]);
}

class Wallpaper : public ::testing::Test {
 protected:
  ComScope com_;
  ScreenLayout screens_{RECT{0, 0, 320, 200}, RECT{0, 0, 320, 200}, {RECT{0, 0, 320, 200}}};
  DibSection dib_ = DibSection::Create(320, 200);
};

TEST_F(Wallpaper, WithoutOneTheDesktopColourFillsTheStage) {
  WallpaperScope none(L"", L"0", L"0");
  PaintWallpaper(dib_, screens_);
  const COLORREF colour = GetSysColor(COLOR_DESKTOP);
  for (POINT p : {POINT{0, 0}, POINT{160, 100}, POINT{319, 199}}) EXPECT_EQ(PixelOf(dib_, p.x, p.y), colour);
}

TEST_F(Wallpaper, ACentredWallpaperSitsInTheMiddleOnTheDesktopColour) {
  // good.bmp is 40 x 30 with red rising along x: centred at (140, 85) on 320 x 200.
  WallpaperScope centred(Fixture("good.bmp"), L"0", L"0");
  PaintWallpaper(dib_, screens_);
  const PictureImage wallpaper = LoadPictureImage(Fixture("good.bmp"));
  ASSERT_TRUE(wallpaper.image);
  // The picture covers x from 140 to 179 and y from 85 to 114, so 139 and 180 are the first
  // columns outside it on either side.
  EXPECT_EQ(PixelOf(dib_, 139, 100), GetSysColor(COLOR_DESKTOP));
  EXPECT_EQ(PixelOf(dib_, 140, 85), PixelOf(wallpaper.image, 0, 0));
  EXPECT_EQ(PixelOf(dib_, 179, 114), PixelOf(wallpaper.image, 39, 29));
  EXPECT_EQ(PixelOf(dib_, 180, 114), GetSysColor(COLOR_DESKTOP));
}

TEST_F(Wallpaper, EveryMonitorShowsItsOwnCentredCopy) {
  WallpaperScope centred(Fixture("good.bmp"), L"0", L"0");
  // The layout starts at x = -160, so bitmap x is screen x + 160 and the monitors meet at 160. On
  // each, (160 - 40) / 2 = 60 is the left edge of the copy: 60 and 160 + 60 = 220. A single copy
  // centred over both would cover (160, 100), which must show the desktop colour.
  const ScreenLayout two{RECT{-160, 0, 160, 200}, RECT{0, 0, 160, 200}, {RECT{-160, 0, 0, 200}, RECT{0, 0, 160, 200}}};
  PaintWallpaper(dib_, two);
  const PictureImage wallpaper = LoadPictureImage(Fixture("good.bmp"));
  ASSERT_TRUE(wallpaper.image);
  EXPECT_EQ(PixelOf(dib_, 60, 85), PixelOf(wallpaper.image, 0, 0));
  EXPECT_EQ(PixelOf(dib_, 220, 85), PixelOf(wallpaper.image, 0, 0));
  EXPECT_EQ(PixelOf(dib_, 160, 100), GetSysColor(COLOR_DESKTOP));
}

TEST_F(Wallpaper, ATiledWallpaperRepeatsFromTheCorner) {
  WallpaperScope tiled(Fixture("good.bmp"), L"0", L"1");
  PaintWallpaper(dib_, screens_);
  const PictureImage wallpaper = LoadPictureImage(Fixture("good.bmp"));
  ASSERT_TRUE(wallpaper.image);
  // Tiling wraps at 40 x 30: (45, 33) shows source pixel (5, 3), and (319, 199) shows (39, 19), in
  // a bottom row of tiles that is cut off.
  for (POINT p : {POINT{0, 0}, POINT{45, 33}, POINT{319, 199}})
    EXPECT_EQ(PixelOf(dib_, p.x, p.y), PixelOf(wallpaper.image, p.x % 40, p.y % 30)) << p.x << "," << p.y;
}

TEST(DesktopCapture, TheTestRunsOnTheUsersOwnDesktop) {
  // Where this holds, the show copies the screen rather than the wallpaper.
  EXPECT_FALSE(OnSeparateDesktop());
}

}  // namespace
