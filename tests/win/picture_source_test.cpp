#include "pictures/picture_source_win.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>

#include "pictures/picture_decoders_win.h"
#include "win/block_jpeg.h"

using namespace sorvane;
using sorvane::testing::BlockJpeg;
using sorvane::testing::Rgb;

namespace {

// The fixture root comes from a compile-time macro and is joined with forward slashes, which then
// become backslashes: "/a/b" gives "Z:\a\b". Each char is widened by itself, so the root and the
// names have to be plain ASCII.
std::wstring Fixture(const char* name) {
  std::string unix = std::string(SORVANE_TEST_FIXTURES) + "/" + name;
  std::wstring w = L"Z:";
  for (char c : unix) w += c == '/' ? L'\\' : wchar_t(c);
  return w;
}

// The plane points into the bytes of the same object. Pass a Buffer by reference: a copied one
// would have its own bytes but a plane still aimed at the first object's.
struct Buffer {
  std::vector<uint8_t> bytes;
  PixelPlane plane;
  // The width is widened before multiplying, so the byte count is worked out in size_t. The fill
  // gives undrawn pixels a known value instead of zero.
  Buffer(int w, int h, uint8_t fill = 0x55) : bytes(size_t(w) * h * 4, fill) {
    plane = PixelPlane{bytes.data(), w, h, ptrdiff_t(w) * 4};
  }
};

// The scope is a member, so it is entered before a test body runs and left after it. PictureSource
// locals in a body are therefore destroyed while it still holds.
class PictureSourceTest : public ::testing::Test {
  ComScope com_;
};

// A file under the temporary folder, removed at the end.
struct TempPath {
  std::wstring path;
  // Builds the name but creates nothing. The process id in it keeps two test runs at the same time
  // from writing the same file.
  explicit TempPath(const wchar_t* name) {
    wchar_t dir[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, dir);
    path = std::wstring(dir) + L"sorvane_source_" + std::to_wstring(GetCurrentProcessId()) + L"_" + name;
  }
  // A missing file makes the call fail, which is ignored. Declare the TempPath before a
  // PictureSource that reads it: locals die in reverse order, so the source lets go of the file
  // before it is deleted.
  ~TempPath() { DeleteFileW(path.c_str()); }
};

::testing::AssertionResult Near(const uint8_t* px, Rgb want, int tolerance) {
  // The distance is that of the worst channel, not a sum, and alpha is left out. Got 228,33,30
  // against 230,30,30 gives 3, which passes a tolerance of 3 and fails one of 2.
  const int d = std::max({std::abs(px[2] - want.r), std::abs(px[1] - want.g), std::abs(px[0] - want.b)});
  if (d <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << int(px[2]) << "," << int(px[1]) << "," << int(px[0]) << " want "
                                       << want.r << "," << want.g << "," << want.b;
}

// The upright picture every orientation fixture shows: 32 x 16 in four quadrants.
constexpr Rgb kTopLeft{230, 30, 30}, kTopRight{30, 200, 30}, kBottomLeft{30, 30, 230}, kBottomRight{240, 240, 240};

// Samples the middle of each quadrant, far from the borders where scaling and JPEG compression mix
// colours. A 32 x 16 plane is read at (8, 4), (24, 4), (8, 12) and (24, 12).
void ExpectQuadrants(const PixelPlane& p, int tolerance, const std::string& what) {
  const int w = p.width, h = p.height;
  EXPECT_TRUE(Near(p.At(w / 4, h / 4), kTopLeft, tolerance)) << what << " top left";
  EXPECT_TRUE(Near(p.At(3 * w / 4, h / 4), kTopRight, tolerance)) << what << " top right";
  EXPECT_TRUE(Near(p.At(w / 4, 3 * h / 4), kBottomLeft, tolerance)) << what << " bottom left";
  EXPECT_TRUE(Near(p.At(3 * w / 4, 3 * h / 4), kBottomRight, tolerance)) << what << " bottom right";
}

// Blocks of the big test photos: the four quadrants of the upright picture,
// stored as turned for the given orientation (1 = as stored).
Rgb StoredQuadrant(int orientation, int bx, int by, int bw, int bh) {
  // Which upright corner this stored block shows.
  int ux = bx, uy = by, uw = bw, uh = bh;
  // With orientation 6 and a stored grid of 2048 x 1536 blocks, the upright grid is 1536 x 2048.
  // Stored block (0, 0) gives ux 1535 and uy 0, the top right corner; stored block (0, 1535) gives
  // ux 0 and uy 0, the top left.
  switch (orientation) {
    case 6: ux = bh - 1 - by; uy = bx; uw = bh; uh = bw; break;  // stored row 0 is the upright right column
    // A half turn mirrors both axes and leaves the grid's size as it is.
    case 3: ux = bw - 1 - bx; uy = bh - 1 - by; break;
    default: break;
  }
  // The halves are measured in the upright grid, so uw and uh must already have been swapped for a
  // quarter turn.
  const bool right = ux >= uw / 2, bottom = uy >= uh / 2;
  return bottom ? (right ? kBottomRight : kBottomLeft) : (right ? kTopRight : kTopLeft);
}

// The sizes differ in width and height, so swapped dimensions would show up as well as wrong ones.
TEST_F(PictureSourceTest, OpensEveryKindAtItsOwnSize) {
  struct Case { const char* file; int w, h; };
  const Case cases[] = {{"bad_pictures/good.bmp", 40, 30}, {"bad_pictures/good.gif", 40, 30},
                        {"bad_pictures/good.jpg", 40, 30}, {"bad_pictures/good.wmf", 13, 7}};
  for (const auto& c : cases) {
    PictureSource p = PictureSource::Open(Fixture(c.file));
    ASSERT_TRUE(p) << c.file;
    EXPECT_EQ(p.error(), PictureError::None) << c.file;
    EXPECT_EQ(p.width(), c.w) << c.file;
    EXPECT_EQ(p.height(), c.h) << c.file;
  }
}

// The expected reasons separate three situations: bytes that are no picture, a picture with too
// many pixels, and a file that cannot be read in the first place.
TEST_F(PictureSourceTest, BrokenFilesFailToOpenWithTheLoadersReason) {
  struct Case { const char* file; PictureError error; };
  const Case cases[] = {{"bad_pictures/zero_bytes.jpg", PictureError::NotAPicture},
                        {"bad_pictures/text_named.jpg", PictureError::NotAPicture},
                        {"bad_pictures/huge_60000.bmp", PictureError::TooLarge},
                        {"bad_pictures/does_not_exist.bmp", PictureError::Unreadable}};
  for (const auto& c : cases) {
    PictureSource p = PictureSource::Open(Fixture(c.file));
    EXPECT_FALSE(p) << c.file;
    EXPECT_EQ(p.error(), c.error) << c.file;
    // A source that failed to open may still be asked to draw. It has to answer false even though
    // the plane and the region match in size.
    Buffer out(4, 4);
    EXPECT_FALSE(p.DrawScaled(out.plane)) << c.file;
    EXPECT_FALSE(p.DrawRegion(PixelRect{0, 0, 4, 4}, out.plane)) << c.file;
  }
}

TEST_F(PictureSourceTest, ARegionArrivesPixelForPixel) {
  // good.bmp's pattern: red rises along x (x * 255 / 39), green along y (y * 255 / 29).
  PictureSource p = PictureSource::Open(Fixture("bad_pictures/good.bmp"));
  ASSERT_TRUE(p);
  Buffer out(10, 5);
  // Right and bottom are exclusive, so this is the last ten columns and last five rows of the 40 x
  // 30 picture, and its size equals the plane's.
  ASSERT_TRUE(p.DrawRegion(PixelRect{30, 25, 40, 30}, out.plane));
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 10; ++x) {
      // Integer division cuts the fraction off: at x = 0 the red is 30 * 255 / 39 = 196, at x = 9
      // it is 255. The comparison is exact, so a shift by one column would fail.
      EXPECT_EQ(out.plane.At(x, y)[2], (30 + x) * 255 / 39) << x << "," << y;
      EXPECT_EQ(out.plane.At(x, y)[1], (25 + y) * 255 / 29) << x << "," << y;
    }
}

TEST_F(PictureSourceTest, ARegionOutsideThePictureOrOfAnotherSizeIsRefused) {
  PictureSource p = PictureSource::Open(Fixture("bad_pictures/good.bmp"));
  ASSERT_TRUE(p);
  struct Case { PixelRect r; int w, h; };
  // In order: one column left of the picture, one column past its right edge at 40, one row past
  // its bottom edge at 30, a region wider than the plane, and an empty region whose size does
  // match the plane.
  const Case cases[] = {{{-1, 0, 9, 5}, 10, 5}, {{31, 25, 41, 30}, 10, 5}, {{30, 26, 40, 31}, 10, 5},
                        {{0, 0, 10, 5}, 9, 5},  {{0, 0, 0, 5}, 0, 5}};
  for (const auto& c : cases) {
    // For the empty case the buffer is made one pixel wide so that the plane's bits point at real
    // memory, and the width is then set to 0. The refusal is thus about the empty size and not
    // about a null pointer.
    Buffer out(c.w > 0 ? c.w : 1, c.h);
    out.plane.width = c.w;
    EXPECT_FALSE(p.DrawRegion(c.r, out.plane)) << c.r.left << "," << c.r.top;
  }
}

TEST_F(PictureSourceTest, ScalingToItsOwnSizeKeepsEveryPixel) {
  // A JPEG scales from its decoder's own three bytes a pixel and is read at its
  // own size through the component's converter: the two agree.
  for (const char* name : {"bad_pictures/good.bmp", "bad_pictures/good.jpg", "orientation/exif_6.jpg"}) {
    SCOPED_TRACE(name);
    PictureSource p = PictureSource::Open(Fixture(name));
    ASSERT_TRUE(p);
    const int w = p.width(), h = p.height();
    // Both planes start with the same fill, and the loop below compares three channels, leaving
    // alpha out.
    Buffer scaled(w, h), region(w, h);
    ASSERT_TRUE(p.DrawScaled(scaled.plane));
    ASSERT_TRUE(p.DrawRegion(PixelRect{0, 0, w, h}, region.plane));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int c = 0; c < 3; ++c) ASSERT_EQ(scaled.plane.At(x, y)[c], region.plane.At(x, y)[c]) << x << "," << y;
  }
}

TEST_F(PictureSourceTest, HalvingIsTheMeanOfEachTwoByTwoOfItsOwnPixels) {
  // The area mean of a picture decoded whole. (A JPEG is halved by its decoder,
  // from its blocks: library_rows_test holds it to the component's picture.)
  for (const char* file : {"bad_pictures/good.bmp"}) {
    SCOPED_TRACE(file);
    PictureSource p = PictureSource::Open(Fixture(file));
    ASSERT_TRUE(p);
    Buffer full(40, 30), half(20, 15);
    ASSERT_TRUE(p.DrawRegion(PixelRect{0, 0, 40, 30}, full.plane));
    ASSERT_TRUE(p.DrawScaled(half.plane));
    for (int y = 0; y < 15; ++y)
      for (int x = 0; x < 20; ++x)
        for (int c = 0; c < 3; ++c) {
          const int sum = full.plane.At(2 * x, 2 * y)[c] + full.plane.At(2 * x + 1, 2 * y)[c] +
                          full.plane.At(2 * x, 2 * y + 1)[c] + full.plane.At(2 * x + 1, 2 * y + 1)[c];
          ASSERT_NEAR(half.plane.At(x, y)[c], sum / 4.0, 0.51) << x << "," << y << " channel " << c;
        }
  }
}

TEST_F(PictureSourceTest, MovingHandsThePictureOver) {
  PictureSource a = PictureSource::Open(Fixture("bad_pictures/good.bmp"));
  PictureSource b = std::move(a);
  // A moved-from source must read as not open; this use after the move is intended.
  EXPECT_FALSE(a);
  ASSERT_TRUE(b);
  EXPECT_EQ(b.width(), 40);
  Buffer out(8, 6);
  EXPECT_TRUE(b.DrawScaled(out.plane));
  // Moves back into the emptied object, which checks that move assignment works on a source that
  // holds nothing and that it empties the other side again.
  a = std::move(b);
  EXPECT_TRUE(a);
  EXPECT_FALSE(b);
}

}  // namespace

namespace {

// Orientations 5 to 8 swap the stored width and height, yet the reported size has to be 32 x 16
// for each of the eight files.
TEST_F(PictureSourceTest, EveryExifOrientationStandsUpright) {
  for (int o = 1; o <= 8; ++o) {
    const std::string name = "orientation/exif_" + std::to_string(o) + ".jpg";
    PictureSource p = PictureSource::Open(Fixture(name.c_str()));
    ASSERT_TRUE(p) << name;
    EXPECT_EQ(p.width(), 32) << name;
    EXPECT_EQ(p.height(), 16) << name;
    Buffer own(32, 16), half(16, 8), grown(64, 32);
    ASSERT_TRUE(p.DrawRegion(PixelRect{0, 0, 32, 16}, own.plane)) << name;
    // The tolerance leaves room for JPEG loss in such a small picture; the quadrant colours are
    // much further apart than 12, so a wrongly turned picture still fails.
    ExpectQuadrants(own.plane, 12, name + " own size");
    ASSERT_TRUE(p.DrawScaled(half.plane)) << name;
    ExpectQuadrants(half.plane, 12, name + " halved");
    ASSERT_TRUE(p.DrawScaled(grown.plane)) << name;
    ExpectQuadrants(grown.plane, 12, name + " doubled");
    // A part of the upright picture is the same pixels as in the whole.
    Buffer part(12, 6);
    // The region spans x 13 to 24 and y 7 to 12, so it crosses both quadrant borders at x = 16 and
    // y = 8. A part cut from the wrong place or turned the wrong way cannot match by being one
    // flat colour.
    ASSERT_TRUE(p.DrawRegion(PixelRect{13, 7, 25, 13}, part.plane)) << name;
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 12; ++x)
        ASSERT_EQ(std::memcmp(part.plane.At(x, y), own.plane.At(13 + x, 7 + y), 3), 0) << name << " " << x << "," << y;
  }
}

// A part of the scaled picture is that part of the picture scaled whole, to the
// bit, for every decode path (the whole-picture loader, the banded JPEG and
// imaging decodes, turned pictures, alpha over what the target holds).
TEST_F(PictureSourceTest, APartOfTheScaledPictureIsThatPartOfTheWhole) {
  const char* files[] = {"bad_pictures/good.bmp", "bad_pictures/good.gif", "bad_pictures/good.jpg",
                         "orientation/exif_3.jpg", "orientation/exif_6.jpg", "orientation/exif_7.jpg",
                         "imaging/half.png",       "imaging/rgba16.png",     "imaging/exif_6.tif",
                         "imaging/upright.tif",    "bad_imaging/good.png"};
  // What lies under the picture, by its place in the scaled picture.
  auto under = [](int x, int y, int c) { return uint8_t(x * 29 + y * 7 + c * 71); };
  // The same source object draws the whole and then the parts in varying order, so a drawing must
  // not depend on what was drawn before it.
  for (const char* file : files) {
    PictureSource p = PictureSource::Open(Fixture(file));
    ASSERT_TRUE(p) << file;
    // One size enlarges and one shrinks, and neither keeps the proportions. For a 40 x 30 picture
    // they are 61 x 50 and 26 x 16, so target pixels mostly do not line up with source pixels.
    const int sizes[][2] = {{p.width() * 3 / 2 + 1, p.height() * 5 / 3}, {p.width() * 2 / 3, p.height() / 2 + 1}};
    for (const auto& size : sizes) {
      const int w = size[0], h = size[1];
      Buffer whole(w, h);
      // The target is filled before drawing because pictures with alpha are blended over it; the
      // result depends on these bytes.
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          for (int c = 0; c < 4; ++c) whole.plane.At(x, y)[c] = under(x, y, c);
      ASSERT_TRUE(p.DrawScaled(whole.plane)) << file;
      // These are the whole, a single row, a single column, two single pixels in opposite corners,
      // the upper half, the right side, and an inner part that starts and ends off the edges.
      const PixelRect parts[] = {{0, 0, w, h},         {0, h / 2, w, h / 2 + 1}, {w / 2, 0, w / 2 + 1, h},
                                 {0, 0, 1, 1},         {w - 1, h - 1, w, h},     {0, 0, w, h / 2},
                                 {w / 3, 0, w, h},     {w / 5, h / 4, w - 2, h - 3}};
      for (PixelRect r : parts) {
        // On a very small scaled picture some parts would come out empty: w = 2 makes the last one
        // run from 0 to 0. They are widened to one pixel, because an empty part is refused.
        r.right = std::max(r.right, r.left + 1);
        r.bottom = std::max(r.bottom, r.top + 1);
        const std::string what = std::string(file) + " " + std::to_string(w) + "x" + std::to_string(h) + " part " +
                                 std::to_string(r.left) + "," + std::to_string(r.top) + " " +
                                 std::to_string(r.Width()) + "x" + std::to_string(r.Height());
        Buffer part(r.Width(), r.Height());
        // The background is taken at the part's place in the scaled picture. Without the offsets
        // by left and top, blended pixels would differ from the whole even if the drawing were
        // right.
        for (int y = 0; y < r.Height(); ++y)
          for (int x = 0; x < r.Width(); ++x)
            for (int c = 0; c < 4; ++c) part.plane.At(x, y)[c] = under(r.left + x, r.top + y, c);
        ASSERT_TRUE(p.DrawScaledPart(w, h, r, part.plane)) << what;
        // Compares four bytes a pixel, so alpha must agree too.
        for (int y = 0; y < r.Height(); ++y)
          ASSERT_EQ(std::memcmp(part.plane.Row(y), whole.plane.At(r.left, r.top + y), size_t(r.Width()) * 4), 0)
              << what << " row " << y;
      }
    }
    // A part outside the scaled picture, or not of the plane's size, is refused.
    Buffer out(4, 4);
    const std::vector<uint8_t> before = out.bytes;
    // On a 10 x 10 scaled picture these are a part reaching x = 12, a part starting at row -1, a
    // part of three rows for a plane of four, and a part of no width.
    EXPECT_FALSE(p.DrawScaledPart(10, 10, PixelRect{8, 0, 12, 4}, out.plane)) << file;
    EXPECT_FALSE(p.DrawScaledPart(10, 10, PixelRect{0, -1, 4, 3}, out.plane)) << file;
    EXPECT_FALSE(p.DrawScaledPart(10, 10, PixelRect{0, 0, 4, 3}, out.plane)) << file;
    EXPECT_FALSE(p.DrawScaledPart(10, 10, PixelRect{2, 2, 2, 6}, out.plane)) << file;
    // A refusal has to come before the first write, so the target keeps what it held.
    EXPECT_EQ(out.bytes, before) << file;
  }
}

TEST_F(PictureSourceTest, APhotoOfTwoHundredMegapixelsIsFittedAndShownInParts) {
  // 16384 x 12288, stored on its side with orientation 6: upright 12288 x 16384.
  TempPath file(L"200mp.jpg");
  // The callback is asked for a colour per block of 8 x 8 pixels, so the stored grid is 2048 x
  // 1536 blocks.
  const int bw = 16384 / 8, bh = 12288 / 8;
  ASSERT_TRUE(BlockJpeg::Write(file.path, 16384, 12288,
                               [&](int bx, int by) { return StoredQuadrant(6, bx, by, bw, bh); }, 6));
  PictureSource p = PictureSource::Open(file.path);
  ASSERT_TRUE(p) << int(p.error());
  EXPECT_EQ(p.width(), 12288);
  EXPECT_EQ(p.height(), 16384);
  // 810 : 1080 is 3 : 4, the same as 12288 : 16384, so the fit does not distort the picture.
  Buffer fitted(810, 1080);
  ASSERT_TRUE(p.DrawScaled(fitted.plane));
  ExpectQuadrants(fitted.plane, 3, "fitted");
  // A solid quadrant stays exactly its colour up to the edge of the fitted picture.
  const uint8_t* corner = fitted.plane.At(0, 0);
  // The top left quadrant covers 405 x 540 here. The loop stops at 400 x 500, short of the inner
  // borders where neighbouring colours are averaged in, but it does include the outer edges.
  for (int y = 0; y < 500; ++y)
    for (int x = 0; x < 400; ++x) ASSERT_EQ(std::memcmp(fitted.plane.At(x, y), corner, 4), 0) << x << "," << y;
  // Own size: only the part on a 1024 x 768 stage, around the centre.
  Buffer centre(1024, 768);
  // This comes to columns 5632 to 6656 and rows 7808 to 8576. The quadrants meet at (6144, 8192),
  // the middle of the buffer, so ExpectQuadrants works on this part as it does on the whole.
  const PixelRect r{12288 / 2 - 512, 16384 / 2 - 384, 12288 / 2 + 512, 16384 / 2 + 384};
  ASSERT_TRUE(p.DrawRegion(r, centre.plane));
  ExpectQuadrants(centre.plane, 3, "centre");
}

TEST_F(PictureSourceTest, APhotoOverTheBudgetIsRefusedBeforeDecoding) {
  // Only a header claiming 65535 x 65535 in colour: refused without reading on.
  TempPath file(L"huge.jpg");
  const std::vector<uint8_t> header = {0xFF, 0xD8, 0xFF, 0xC0, 0, 17, 8, 0xFF, 0xFF, 0xFF, 0xFF, 3,
                                       1, 0x11, 0, 2, 0x11, 0, 3, 0x11, 0, 0xFF, 0xD9};
  {
    // The handle is opened without sharing, so the inner block must close it before PictureSource
    // opens the same file.
    UniqueFile f(CreateFileW(file.path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(f.get(), header.data(), DWORD(header.size()), &written, nullptr));
  }
  PictureSource p = PictureSource::Open(file.path);
  EXPECT_FALSE(p);
  // At four bytes a pixel the claimed size would need about 17 GB. The exact reason matters here:
  // the file has no picture data, so a later failure would be reported for another cause.
  EXPECT_EQ(p.error(), PictureError::TooLarge);
}

TEST_F(PictureSourceTest, EveryBrokenFixtureOpensOrFailsCleanlyAsTheLoaderDoes) {
  WIN32_FIND_DATAW data;
  const std::wstring folder = Fixture("bad_pictures");
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  int files = 0;
  do {
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    ++files;
    const std::wstring path = folder + L"\\" + data.cFileName;
    const std::string name(data.cFileName, data.cFileName + wcslen(data.cFileName));
    PictureSource p = PictureSource::Open(path);
    const PictureImage loaded = LoadPictureImage(path);
    // Other kinds go through the same loader; a JPEG may be read by another decoder.
    if (!name.ends_with(".jpg")) {
      EXPECT_EQ(bool(p), bool(loaded.image)) << name;
      if (!p) { EXPECT_EQ(p.error(), loaded.error) << name; }
    }
    if (!p) {
      EXPECT_NE(p.error(), PictureError::None) << name;
      continue;
    }
    // Opened: drawing gives a result, whatever the decoder makes of the rest.
    Buffer out(std::min(p.width(), 20), std::min(p.height(), 15));
    (void)p.DrawScaled(out.plane);
    (void)p.DrawRegion(PixelRect{0, 0, out.plane.width, out.plane.height}, out.plane);
  } while (FindNextFileW(find, &data));
  FindClose(find);
  EXPECT_GT(files, 10);
}

}  // namespace

namespace {

TEST_F(PictureSourceTest, TheSamplePortraitPhotoStandsUpright) {
  // Stored 4500 x 3000 on its side; its tag turns it a quarter clockwise.
  PictureSource p = PictureSource::Open(Fixture("../../samples/tower.jpeg"));
  ASSERT_TRUE(p);
  EXPECT_EQ(p.width(), 3000);
  EXPECT_EQ(p.height(), 4500);
  // 512 x 768 has the 2 : 3 proportions of 3000 x 4500.
  Buffer fitted(512, 768);
  ASSERT_TRUE(p.DrawScaled(fitted.plane));
  // Sky above (blue over red), grass below (green over red and blue).
  const uint8_t* sky = fitted.plane.At(20, 10);
  // Both samples are near the left edge, one close to the top and one close to the bottom row. A
  // picture left upside down would swap sky and grass.
  const uint8_t* grass = fitted.plane.At(20, 760);
  EXPECT_GT(sky[0], sky[2]);
  EXPECT_GT(grass[1], grass[2]);
  EXPECT_GT(grass[1], grass[0]);
}

}  // namespace

namespace {

TEST_F(PictureSourceTest, OpensByTheExactNameAListedFileIsOpenedBy) {
  for (const char* name : {"orientation/exif_6.jpg", "bad_pictures/good.bmp", "bad_pictures/good.gif"}) {
    PictureSource p = PictureSource::Open(L"\\\\?\\" + Fixture(name));
    ASSERT_TRUE(p) << name;
    Buffer out(8, 4);
    EXPECT_TRUE(p.DrawScaled(out.plane)) << name;
  }
}

}  // namespace

namespace {

TEST_F(PictureSourceTest, GreyAndCmykJpegsKeepTheirColours) {
  struct Case { const char* file; Rgb colour; };
  // Both files are expected to be one flat colour, so a single wanted value serves for any sampled
  // pixel. Red from CMYK would come out wrong if the inks were taken inverted.
  const Case cases[] = {{"jpeg_colours/grey.jpg", {100, 100, 100}}, {"jpeg_colours/cmyk.jpg", {255, 0, 0}}};
  for (const auto& c : cases) {
    PictureSource p = PictureSource::Open(Fixture(c.file));
    ASSERT_TRUE(p) << c.file;
    EXPECT_EQ(p.width(), 64);
    EXPECT_EQ(p.height(), 48);
    Buffer scaled(32, 24), own(64, 48);
    ASSERT_TRUE(p.DrawScaled(scaled.plane)) << c.file;
    ASSERT_TRUE(p.DrawRegion(PixelRect{0, 0, 64, 48}, own.plane)) << c.file;
    // One sample is taken from the scaled drawing and one from the last pixel at own size, so both
    // ways of drawing are checked for the colour conversion.
    EXPECT_TRUE(Near(scaled.plane.At(16, 12), c.colour, 3)) << c.file;
    EXPECT_TRUE(Near(own.plane.At(63, 47), c.colour, 3)) << c.file;
  }
}

}  // namespace

namespace {

// The upright picture drawn at its own size over a plane of 0x40 bytes.
std::vector<uint8_t> OwnSizePixels(PictureSource& p) {
  Buffer out(p.width(), p.height(), 0x40);
  if (!p.DrawRegion(PixelRect{0, 0, p.width(), p.height()}, out.plane)) return {};
  return out.bytes;
}

// Which files are listed is the kinds' business; how one is decoded is its
// content's: a file under another kind's name decodes as what it holds.
TEST_F(PictureSourceTest, TheContentChoosesTheDecoderNotTheName) {
  struct Case { const char* fixture; const wchar_t* as; bool alpha; };
  const Case cases[] = {{"imaging/half.png", L"png_as.bmp", true},       {"imaging/half.png", L"png_as.jpg", true},
                        {"bad_pictures/good.jpg", L"jpg_as.png", false}, {"orientation/exif_6.jpg", L"jpg_as.jpeg", false},
                        {"bad_pictures/good.bmp", L"bmp_as.tif", false}, {"bad_pictures/good.gif", L"gif_as.jpg", false},
                        {"imaging/exif_6.tif", L"tif_as.gif", false}, {"imaging/transparent.gif", L"gif_as.png", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    TempPath renamed(c.as);
    ASSERT_TRUE(CopyFileW(Fixture(c.fixture).c_str(), renamed.path.c_str(), FALSE));
    PictureSource named = PictureSource::Open(Fixture(c.fixture));
    PictureSource other = PictureSource::Open(renamed.path);
    ASSERT_TRUE(named);
    ASSERT_TRUE(other);
    EXPECT_EQ(other.HasAlpha(), c.alpha);
    EXPECT_EQ(other.width(), named.width());
    EXPECT_EQ(other.height(), named.height());
    const std::vector<uint8_t> want = OwnSizePixels(named);
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(OwnSizePixels(other), want);
  }
  // The entries each content is tried with, in order.
  struct Entries { PictureContent content; int count; const char* first; };
  const Entries entries[] = {{PictureContent::Jpeg, 3, "JPEG (libjpeg-turbo)"},
                             {PictureContent::Webp, 2, "WebP (libwebp)"},
                             {PictureContent::Gif, 2, "transparent GIF in bands (imaging component)"},
                             {PictureContent::Png, 1, "imaging component in bands"},
                             {PictureContent::Other, 1, "imaging component in bands"}};
  for (const auto& e : entries) {
    const char* names[8] = {};
    EXPECT_EQ(DecodersFor(e.content, names, 8), e.count) << e.first;
    EXPECT_STREQ(names[0], e.first);
  }
}

// The file is read once: what a picture source draws comes from the bytes it
// read when it opened the file, the head from memory, not from the file again.
TEST_F(PictureSourceTest, APictureIsDrawnFromTheBytesReadWhenItWasOpened) {
  for (const char* fixture : {"orientation/exif_6.jpg", "imaging/half.png", "imaging/upright.tif"}) {
    SCOPED_TRACE(fixture);
    PictureSource named = PictureSource::Open(Fixture(fixture));
    ASSERT_TRUE(named);
    const std::vector<uint8_t> want = OwnSizePixels(named);
    TempPath copy(L"read_once.pic");
    ASSERT_TRUE(CopyFileW(Fixture(fixture).c_str(), copy.path.c_str(), FALSE));
    PictureSource p = PictureSource::Open(copy.path);
    ASSERT_TRUE(p);
    {
      UniqueFile f(CreateFileW(copy.path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               TRUNCATE_EXISTING, 0, nullptr));
      ASSERT_TRUE(f) << "the open picture keeps the file free for others";
    }
    EXPECT_EQ(OwnSizePixels(p), want);
  }
}

}  // namespace
