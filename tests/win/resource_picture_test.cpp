// Pictures through the system's own loader: the preview picture in the built
// saver, and every bundled sample, the hand-written metafile included.
#include "ui/resource_picture_win.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "art_ids.h"

using namespace sorvane;

namespace {

// Binary mode keeps line ends and 0x1A bytes as they are. A file that cannot be opened gives an
// empty string, which the callers assert against.
std::string Bytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// rel is taken from two levels above the fixtures folder.
std::string Repo(const char* rel) { return std::string(SORVANE_TEST_FIXTURES) + "/../../" + rel; }

UniqueModule SaverArt() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring p = path;
  p = p.substr(0, p.find_last_of(L"\\/") + 1) + L"Sorvane.scr";
  return UniqueModule(LoadLibraryExW(p.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
}

// A bitmap's pixels can be read through GetPixel only while it is selected into a memory context.
// The screen context serves just to create that one and is released at once. A point outside the
// bitmap gives CLR_INVALID.
COLORREF PixelAt(const LoadedPicture& p, int x, int y) {
  HDC screen = GetDC(nullptr);
  UniqueMemoryDc dc(CreateCompatibleDC(screen));
  ReleaseDC(nullptr, screen);
  SelectObjectScope select(dc.get(), p.bitmap.get());
  return GetPixel(dc.get(), x, y);
}

TEST(ResourcePicture, ThePreviewPictureComesOutOfTheSaver) {
  UniqueModule art = SaverArt();
  ASSERT_TRUE(art) << "build the saver first: Sorvane.scr beside the test";
  const LoadedPicture p = LoadResourcePicture(art.get(), ART_PICTURE_PREVIEW);
  ASSERT_TRUE(p);
  EXPECT_EQ(p.width, 152);
  EXPECT_EQ(p.height, 112);
  // Bright yellow sun at the bottom middle, pale cream at the top right.
  const COLORREF sun = PixelAt(p, 76, 108);
  // Ranges instead of exact values leave room for small differences between picture decoders.
  EXPECT_GT(GetRValue(sun), 230);
  EXPECT_GT(GetGValue(sun), 200);
  EXPECT_LT(GetBValue(sun), 160);
  const COLORREF cream = PixelAt(p, 140, 40);
  EXPECT_GT(GetRValue(cream), 225);
  EXPECT_GT(GetGValue(cream), 220);
  EXPECT_GT(GetBValue(cream), 190);
}

TEST(ResourcePicture, MissingOrBrokenPicturesGiveNothing) {
  UniqueModule art = SaverArt();
  ASSERT_TRUE(art);
  // An identifier the saver has no picture under; the next line asks for the right one in a module
  // that lacks it.
  EXPECT_FALSE(LoadResourcePicture(art.get(), 32000));
  EXPECT_FALSE(LoadResourcePicture(GetModuleHandleW(nullptr), ART_PICTURE_PREVIEW));
  EXPECT_FALSE(DecodePicture(nullptr, 0));
  const std::string text = "not a picture at all";
  EXPECT_FALSE(DecodePicture(text.data(), text.size()));
  const std::string jpeg = Bytes(Repo("resources/preview.jpg"));
  // Makes sure that the 40 bytes passed below are a real cut and lie within the buffer.
  ASSERT_GT(jpeg.size(), 100u);
  EXPECT_FALSE(DecodePicture(jpeg.data(), 40));  // cut off inside the headers
}

TEST(ResourcePicture, EverySampleDecodesAtItsSize) {
  struct Sample {
    const char* name;
    int width, height;
  };
  const Sample samples[] = {
      {"hills.bmp", 640, 480},  {"mosaic.bmp", 400, 300},  {"tulips.gif", 320, 240},
      {"ripples.gif", 640, 480}, {"waves.jpg", 800, 600},  {"aurora.jpg", 1280, 960},
  };
  for (const Sample& s : samples) {
    SCOPED_TRACE(s.name);
    const std::string bytes = Bytes(Repo((std::string("samples/") + s.name).c_str()));
    // Tells a missing sample apart from one the decoder refuses.
    ASSERT_FALSE(bytes.empty());
    const LoadedPicture p = DecodePicture(bytes.data(), bytes.size());
    ASSERT_TRUE(p);
    EXPECT_EQ(p.width, s.width);
    EXPECT_EQ(p.height, s.height);
  }
}

// A metafile holds drawing commands, not pixels, so it has to be played into a bitmap whose size
// follows from its units and the screen's resolution.
TEST(ResourcePicture, TheSampleMetafileDrawsItsBoat) {
  const std::string bytes = Bytes(Repo("samples/sailboat.wmf"));
  ASSERT_FALSE(bytes.empty());
  const LoadedPicture p = DecodePicture(bytes.data(), bytes.size());
  ASSERT_TRUE(p) << "the placeable metafile was refused";
  // 640 x 480 units at 96 per inch: 640 x 480 pixels on a 96 dpi screen.
  EXPECT_NEAR(p.width, 640, 1);
  // One pixel of leeway for rounding when units become pixels.
  EXPECT_NEAR(p.height, 480, 1);
  // Sky, sun, sea and the white sail where they were drawn.
  EXPECT_EQ(PixelAt(p, 20, 20), RGB(140, 196, 240));
  // Compared exactly, unlike the preview picture's colours: the drawing names these colours
  // itself.
  EXPECT_EQ(PixelAt(p, 500, 130), RGB(255, 226, 120));
  EXPECT_EQ(PixelAt(p, 50, 450), RGB(40, 100, 160));
  EXPECT_EQ(PixelAt(p, 350, 250), RGB(250, 250, 244));
}

}  // namespace

namespace {

// Hands back a numeric identifier through out, or 0 for a resource with a text name.
BOOL CALLBACK FirstName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR out) {
  *reinterpret_cast<ULONG_PTR*>(out) = IS_INTRESOURCE(name) ? reinterpret_cast<ULONG_PTR>(name) : 0;
  return FALSE;  // only the first
}

TEST(ResourcePicture, TheIconIsTheFirstAndTheCursorPointsWithItsFingertip) {
  UniqueModule art = SaverArt();
  ASSERT_TRUE(art);
  // Stays 0 if the file has no icon group. The enumeration's own result is not looked at, since
  // stopping early makes it return FALSE.
  ULONG_PTR first = 0;
  EnumResourceNamesW(art.get(), RT_GROUP_ICON, FirstName, reinterpret_cast<LONG_PTR>(&first));
  EXPECT_EQ(first, ULONG_PTR(ART_ICON_APP)) << "Explorer shows the first icon of the file";

  // LoadImageW picks the closest image in the group and scales it if needed; a null handle means
  // that nothing could be loaded.
  for (int size : {16, 24, 32, 48}) {
    UniqueIcon icon(static_cast<HICON>(
        LoadImageW(art.get(), MAKEINTRESOURCEW(ART_ICON_APP), IMAGE_ICON, size, size, 0)));
    EXPECT_TRUE(icon) << size;
  }

  // Windows uses one handle type for icons and cursors, so the icon owner can hold the cursor too.
  UniqueIcon cursor(static_cast<HICON>(
      LoadImageW(art.get(), MAKEINTRESOURCEW(ART_CURSOR_HAND), IMAGE_CURSOR, 32, 32, 0)));
  ASSERT_TRUE(cursor);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(cursor.get(), &info));
  // GetIconInfo makes new bitmaps that the caller has to delete, so they get owners at once.
  UniqueBitmap mask(info.hbmMask), colour(info.hbmColor);
  EXPECT_FALSE(info.fIcon);
  // The hotspot counts in pixels from the top left of the 32 x 32 cursor loaded above.
  EXPECT_EQ(info.xHotspot, 12u);
  EXPECT_EQ(info.yHotspot, 1u);
}

}  // namespace
