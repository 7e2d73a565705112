#include "pictures/exif_orientation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "unit/fixture_bytes.h"

using namespace sorvane;

namespace {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, uint32_t v, bool little) {
  if (little) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); }
  else { b.push_back(uint8_t(v >> 8)); b.push_back(uint8_t(v)); }
}
void Put32(Bytes& b, uint32_t v, bool little) {
  if (little) { Put16(b, v & 0xFFFF, true); Put16(b, v >> 16, true); }
  else { Put16(b, v >> 16, false); Put16(b, v & 0xFFFF, false); }
}

struct Entry { uint32_t tag, type, count, value; };

// A TIFF block: header, IFD0 with the given entries (a SHORT's value in the first two bytes).
Bytes Tiff(const std::vector<Entry>& entries, bool little) {
  Bytes t = little ? Bytes{'I', 'I'} : Bytes{'M', 'M'};
  Put16(t, 42, little);
  Put32(t, 8, little);
  Put16(t, uint32_t(entries.size()), little);
  for (const Entry& e : entries) {
    Put16(t, e.tag, little);
    Put16(t, e.type, little);
    Put32(t, e.count, little);
    if (e.type == 3) { Put16(t, e.value, little); Put16(t, 0, little); }
    else Put32(t, e.value, little);
  }
  Put32(t, 0, little);
  return t;
}

void Segment(Bytes& jpeg, uint8_t marker, const Bytes& body) {
  jpeg.push_back(0xFF);
  jpeg.push_back(marker);
  Put16(jpeg, uint32_t(body.size() + 2), false);
  jpeg.insert(jpeg.end(), body.begin(), body.end());
}

Bytes ExifBody(const Bytes& tiff) {
  const uint8_t header[] = {'E', 'x', 'i', 'f', 0, 0};
  Bytes body(std::size(header) + tiff.size());
  std::copy(tiff.begin(), tiff.end(), std::copy(std::begin(header), std::end(header), body.begin()));
  return body;
}

// SOI, optional segments before, the Exif block, a frame header and the start of a scan.
Bytes Jpeg(const Bytes& exifBody, const std::vector<std::pair<uint8_t, Bytes>>& before = {}) {
  Bytes j = {0xFF, 0xD8};
  for (const auto& [m, b] : before) Segment(j, m, b);
  if (!exifBody.empty()) Segment(j, 0xE1, exifBody);
  Segment(j, 0xC0, Bytes{8, 0, 16, 0, 32, 1, 1, 0x11, 0});
  j.insert(j.end(), {0xFF, 0xDA, 0, 8, 1, 1, 0, 0, 63, 0});
  return j;
}

Bytes WithOrientation(uint32_t value, bool little = false) {
  return Jpeg(ExifBody(Tiff({{0x010F, 2, 4, 0}, {274, 3, 1, value}, {0x0131, 2, 4, 0}}, little)));
}

TEST(ExifOrientation, EveryValueInEitherByteOrder) {
  for (bool little : {false, true})
    for (uint32_t v = 1; v <= 8; ++v) {
      const Bytes j = WithOrientation(v, little);
      EXPECT_EQ(JpegExifOrientation(j.data(), j.size()), int(v)) << v << (little ? " II" : " MM");
    }
}

TEST(ExifOrientation, MissingBrokenOrOutOfRangeMeansAsStored) {
  struct Case { const char* what; Bytes bytes; };
  Bytes wrongMagic = ExifBody(Tiff({{274, 3, 1, 6}}, false));
  wrongMagic[6 + 3] = 43;
  Bytes notExif = ExifBody(Tiff({{274, 3, 1, 6}}, false));
  notExif[4] = 'X';
  Bytes badOrder = ExifBody(Tiff({{274, 3, 1, 6}}, false));
  badOrder[6] = 'X';
  Bytes farIfd = ExifBody(Tiff({{274, 3, 1, 6}}, false));
  farIfd[6 + 4] = 0x7F;  // IFD0 offset far past the block
  Bytes manyEntries = ExifBody(Tiff({{274, 3, 1, 6}}, false));
  manyEntries[6 + 8] = 0xFF;  // entry count past the block; the real entry still comes first
  const Case cases[] = {
      {"no Exif block", Jpeg({})},
      {"value 0", WithOrientation(0)},
      {"value 9", WithOrientation(9)},
      {"value 65535", WithOrientation(65535)},
      {"LONG instead of SHORT", Jpeg(ExifBody(Tiff({{274, 4, 1, 6}}, false)))},
      {"count 2", Jpeg(ExifBody(Tiff({{274, 3, 2, 6}}, false)))},
      {"no orientation entry", Jpeg(ExifBody(Tiff({{0x010F, 2, 4, 0}}, false)))},
      {"TIFF magic not 42", Jpeg(wrongMagic)},
      {"not Exif", Jpeg(notExif)},
      {"byte order neither II nor MM", Jpeg(badOrder)},
      {"IFD0 outside the block", Jpeg(farIfd)},
      {"APP1 of XMP, not Exif", Jpeg({}, {{0xE1, Bytes{'h', 't', 't', 'p', ':', '/', '/', 0}}})},
      {"not a JPEG", Bytes{'B', 'M', 0, 0, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(JpegExifOrientation(c.bytes.data(), c.bytes.size()), 1) << c.what;
  // An entry count past the block reads only the entries that are there.
  const Bytes many = Jpeg(manyEntries);
  EXPECT_EQ(JpegExifOrientation(many.data(), many.size()), 6);
  EXPECT_EQ(JpegExifOrientation(nullptr, 100), 1);
}

TEST(ExifOrientation, FoundAfterOtherBlocksAndFirstExifDecides) {
  const Bytes jfif = {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
  const Bytes icc(300, 0x20);
  const Bytes first = ExifBody(Tiff({{274, 3, 1, 8}}, true));
  Bytes j = Jpeg(first, {{0xE0, jfif}, {0xE2, icc}});
  EXPECT_EQ(JpegExifOrientation(j.data(), j.size()), 8);
  // A second Exif block after the first is not read.
  Bytes two = Jpeg(ExifBody(Tiff({{274, 3, 1, 3}}, false)), {{0xE1, first}});
  EXPECT_EQ(JpegExifOrientation(two.data(), two.size()), 8);
  // Exif after the scan has begun is no longer the photo's.
  Bytes late = Jpeg({});
  Segment(late, 0xE1, ExifBody(Tiff({{274, 3, 1, 6}}, false)));
  EXPECT_EQ(JpegExifOrientation(late.data(), late.size()), 1);
}

TEST(ExifOrientation, EveryCutOfTheBytesIsReadSafely) {
  const Bytes j = WithOrientation(6);
  // Cut anywhere: never a read past the end (the sanitizers watch), and the
  // value only once its two bytes are there.
  for (size_t n = 0; n <= j.size(); ++n) {
    Bytes cut(j.begin(), j.begin() + ptrdiff_t(n));
    const int o = JpegExifOrientation(cut.data(), cut.size());
    EXPECT_TRUE(o == 1 || o == 6) << n;
  }
  EXPECT_EQ(JpegExifOrientation(j.data(), j.size() - 12), 6);  // the frame header is not needed
}

TEST(ExifOrientation, RandomDamageNeverReadsOutside) {
  std::mt19937 random(12345);
  const Bytes base = WithOrientation(5, true);
  for (int round = 0; round < 20000; ++round) {
    Bytes b = base;
    const int hits = 1 + int(random() % 6);
    for (int k = 0; k < hits; ++k) b[random() % b.size()] = uint8_t(random());
    b.resize(random() % (b.size() + 1));
    const int o = JpegExifOrientation(b.data(), b.size());
    ASSERT_GE(o, 1);
    ASSERT_LE(o, 8);
  }
}

TEST(ExifOrientation, TheFixturesCarryTheirTags) {
  for (int v = 1; v <= 8; ++v) {
    const std::string name = "orientation/exif_" + std::to_string(v) + ".jpg";
    const Bytes b = sorvane::testing::FixtureVector(name);
    ASSERT_FALSE(b.empty()) << name;
    EXPECT_EQ(JpegExifOrientation(b.data(), b.size()), v) << name;
  }
}

// A 3 x 2 stored picture whose pixels are numbered 0..5 row by row.
struct Numbered {
  uint32_t px[6] = {0, 1, 2, 3, 4, 5};
  PixelPlane plane{reinterpret_cast<uint8_t*>(px), 3, 2, 12};
};

TEST(ExifOrientation, TurnsMatchTheExifDefinitions) {
  // Each upright picture, row by row, as the Exif definition of the value reads
  // the stored one (row 0 is stored 0 1 2, row 1 is 3 4 5).
  struct Case { int o, w, h; std::vector<uint32_t> upright; };
  const Case cases[] = {
      {1, 3, 2, {0, 1, 2, 3, 4, 5}},
      {2, 3, 2, {2, 1, 0, 5, 4, 3}},  // mirrored left to right
      {3, 3, 2, {5, 4, 3, 2, 1, 0}},  // half a turn
      {4, 3, 2, {3, 4, 5, 0, 1, 2}},  // mirrored top to bottom
      {5, 2, 3, {0, 3, 1, 4, 2, 5}},  // stored row 0 is the left column, column 0 the top row
      {6, 2, 3, {3, 0, 4, 1, 5, 2}},  // stored row 0 is the right column: a quarter turn clockwise
      {7, 2, 3, {5, 2, 4, 1, 3, 0}},  // row 0 the right column, column 0 the bottom row
      {8, 2, 3, {2, 5, 1, 4, 0, 3}},  // row 0 the left column, column 0 the bottom: a quarter turn back
  };
  for (const auto& c : cases) {
    Numbered s;
    std::vector<uint32_t> out(6, 99);
    const PixelPlane up{reinterpret_cast<uint8_t*>(out.data()), c.w, c.h, ptrdiff_t(c.w) * 4};
    ASSERT_TRUE(TurnUpright(c.o, s.plane, up)) << c.o;
    EXPECT_EQ(out, c.upright) << "orientation " << c.o;
    EXPECT_EQ(SwapsSides(c.o), c.o >= 5) << c.o;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        int sx = -1, sy = -1;
        StoredPixelOf(c.o, 3, 2, x, y, sx, sy);
        EXPECT_EQ(uint32_t(sy * 3 + sx), c.upright[size_t(y * c.w + x)]) << c.o << " at " << x << "," << y;
      }
  }
}

TEST(ExifOrientation, ASizeThatDoesNotFitTheTurnIsRefused) {
  Numbered s;
  std::vector<uint32_t> out(6, 99);
  const PixelPlane same{reinterpret_cast<uint8_t*>(out.data()), 3, 2, 12};
  const PixelPlane turned{reinterpret_cast<uint8_t*>(out.data()), 2, 3, 8};
  EXPECT_FALSE(TurnUpright(6, s.plane, same));
  EXPECT_FALSE(TurnUpright(1, s.plane, turned));
  EXPECT_EQ(out, std::vector<uint32_t>(6, 99));
}

TEST(ExifOrientation, AStoredRectHoldsExactlyTheUprightRect) {
  // On a 7 x 5 stored picture, every orientation and a few rectangles: the stored
  // rectangle, turned, gives the upright pixels of the rectangle.
  std::vector<uint32_t> stored(35);
  for (uint32_t i = 0; i < 35; ++i) stored[i] = i;
  const PixelPlane all{reinterpret_cast<uint8_t*>(stored.data()), 7, 5, 28};
  const PixelRect rects[] = {{0, 0, 1, 1}, {1, 2, 4, 3}, {0, 0, 2, 5}, {2, 1, 5, 4}};
  for (int o = 1; o <= 8; ++o) {
    const int uw = SwapsSides(o) ? 5 : 7, uh = SwapsSides(o) ? 7 : 5;
    for (PixelRect r : rects) {
      if (r.right > uw || r.bottom > uh) continue;
      const PixelRect s = StoredRectOf(o, 7, 5, r);
      ASSERT_EQ(int64_t(s.Width()) * s.Height(), int64_t(r.Width()) * r.Height()) << o;
      const PixelPlane part{all.At(s.left, s.top), s.Width(), s.Height(), all.stride};
      std::vector<uint32_t> out(size_t(r.Width()) * r.Height());
      const PixelPlane up{reinterpret_cast<uint8_t*>(out.data()), r.Width(), r.Height(), ptrdiff_t(r.Width()) * 4};
      ASSERT_TRUE(TurnUpright(o, part, up)) << o;
      for (int y = 0; y < r.Height(); ++y)
        for (int x = 0; x < r.Width(); ++x) {
          int sx = 0, sy = 0;
          StoredPixelOf(o, 7, 5, r.left + x, r.top + y, sx, sy);
          EXPECT_EQ(out[size_t(y * r.Width() + x)], uint32_t(sy * 7 + sx)) << o << " " << x << "," << y;
        }
    }
  }
}

}  // namespace
