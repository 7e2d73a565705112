/*
 * Tests the checks that judge a picture's structure from its bytes before a decoder sees it. TIFFs
 * are built in memory entry by entry or loaded as fixtures, then walked to a verdict. PNG walks
 * also report oversized chunks, which CutChunks takes out of the same buffer, so a walk's result
 * belongs to the exact bytes it was made from. Further tests cover sizes claimed by DDS and icon
 * headers, GIF transparency, and input cut short.
 */
#include "pictures/picture_structure.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "pictures/picture_header.h"
#include "unit/fixture_bytes.h"

using namespace sorvane;

namespace {

std::vector<uint8_t> Fixture(const std::string& path) { return sorvane::testing::FixtureVector(path); }

StructureVerdict Tiff(const std::vector<uint8_t>& bytes) {
  MemorySource source(bytes.data(), bytes.size());
  return WalkTiff(source, int64_t(bytes.size()));
}

PngWalk Png(const std::vector<uint8_t>& bytes) {
  MemorySource source(bytes.data(), bytes.size());
  return WalkPng(source, int64_t(bytes.size()));
}

// A TIFF of one directory right after the header, in either byte order: the
// entries given (tag, type, count, value), sorted as written, then data.
std::vector<uint8_t> MakeTiff(bool little, std::vector<std::tuple<int, int, uint32_t, uint32_t>> entries,
                              size_t dataBytes, uint16_t magic = 42) {
  std::vector<uint8_t> out;
  auto u16 = [&](uint32_t v) {
    if (little) out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)});
    else out.insert(out.end(), {uint8_t(v >> 8), uint8_t(v)});
  };
  // Goes out as two halves through u16, so both orders share one path: 1200 (0x04B0) becomes B0 04
  // 00 00 for II and 00 00 04 B0 for MM.
  auto u32 = [&](uint32_t v) {
    if (little) u16(v & 0xFFFF), u16(v >> 16);
    else u16(v >> 16), u16(v & 0xFFFF);
  };
  out.push_back(little ? 'I' : 'M');
  out.push_back(little ? 'I' : 'M');
  u16(magic);
  u32(8);
  u16(uint32_t(entries.size()));
  for (const auto& [tag, type, count, value] : entries) {
    u16(uint32_t(tag));
    u16(uint32_t(type));
    u32(count);
    // A lone 16-bit value sits at the front of the four-byte field with padding behind it. Written
    // with u32, a width of 40 in MM order would be 00 00 00 28 and read back as 0.
    if (type == 3 && count == 1) u16(value), u16(0);
    else u32(value);
  }
  // A next-directory offset of zero ends the chain.
  u32(0);
  out.resize(out.size() + dataBytes, 0x80);
  return out;
}

// 40 x 30, 8-bit grey, one strip at offset (the data begins at 8 + 2 + 12 n + 4).
std::vector<std::tuple<int, int, uint32_t, uint32_t>> Plain(uint32_t stripAt) {
  // The strip's 1200 bytes are 40 x 30 pixels of one byte each, all in one strip of 30 rows.
  return {{256, 3, 1, 40}, {257, 3, 1, 30}, {258, 3, 1, 8}, {259, 3, 1, 1},
          {262, 3, 1, 1},  {273, 4, 1, stripAt}, {278, 3, 1, 30}, {279, 4, 1, 1200}};
}

TEST(PictureStructure, TiffDirectoriesInBothByteOrders) {
  using V = StructureVerdict;
  // Comes to 110 for the eight entries of Plain.
  const uint32_t data = 8 + 2 + 12 * 8 + 4;
  struct Case {
    const char* what;
    std::vector<std::tuple<int, int, uint32_t, uint32_t>> entries;
    size_t dataBytes;
    V want;
  };
  // Replaces the entry with the same tag, or appends a new one. The list is taken by value, so
  // calls can be nested without touching the caller's copy.
  auto with = [](std::vector<std::tuple<int, int, uint32_t, uint32_t>> e, std::tuple<int, int, uint32_t, uint32_t> x) {
    for (auto& entry : e)
      if (std::get<0>(entry) == std::get<0>(x)) {
        entry = x;
        return e;
      }
    e.push_back(x);
    return e;
  };
  // Damage to what locates or sizes the pixels (dimensions, strips, tiles) is Broken, while damage
  // to other tags costs only the metadata. The description claims 5000 bytes from offset 110 in a
  // file of 1334, hence NoMetadata. One 48 x 32 tile needs 1536 bytes, which the 1600 given can
  // hold.
  const Case cases[] = {
      {"plain", Plain(data), 1200, V::Fits},
      {"its strip past the end", Plain(1u << 30), 1200, V::Broken},
      {"its strip table's count past the end", with(Plain(data), {273, 4, 1u << 24, 8}), 1200, V::Broken},
      {"a strip table of unknown type", with(Plain(data), {273, 99, 1, data}), 1200, V::Broken},
      {"no strips", {{256, 3, 1, 40}, {257, 3, 1, 30}, {258, 3, 1, 8}}, 1200, V::Broken},
      {"no width", {{257, 3, 1, 30}, {273, 4, 1, data}}, 1200, V::Broken},
      {"a description past the end", with(Plain(data), {270, 2, 5000, data}), 1200, V::NoMetadata},
      {"a maker tag of unknown type", with(Plain(data), {40000, 77, 1, 0}), 1200, V::NoMetadata},
      {"tiles of 48 x 32 over 40 x 30",
       with(with(with(Plain(data), {322, 3, 1, 48}), {323, 3, 1, 32}), {324, 4, 1, data}), 1600, V::Fits},
      {"tiles of a billion pixels a side",
       with(with(with(Plain(data), {322, 4, 1, 0x40000000}), {323, 4, 1, 0x40000000}), {324, 4, 1, data}), 1600,
       V::Broken},
      {"tiles of no size", with(with(with(Plain(data), {322, 4, 1, 0}), {323, 4, 1, 0}), {324, 4, 1, data}), 1600,
       V::Broken},
      {"tiles without offsets", with(with(Plain(data), {322, 3, 1, 16}), {323, 3, 1, 16}), 1600, V::Broken},
  };
  for (const auto& c : cases)
    for (bool little : {true, false}) {
      auto entries = c.entries;
      // TIFF wants ascending tags, and an appended entry such as 270 would otherwise follow 279.
      std::sort(entries.begin(), entries.end());
      // Entries beyond eight move the data: the offsets above assume eight.
      const auto bytes = MakeTiff(little, entries, c.dataBytes + 12 * (entries.size() > 8 ? entries.size() - 8 : 0));
      EXPECT_EQ(Tiff(bytes), c.want) << c.what << (little ? " (II)" : " (MM)");
    }
  EXPECT_EQ(Tiff(MakeTiff(true, Plain(data), 1200, 43)), V::Broken) << "BigTIFF";
  EXPECT_EQ(Tiff({}), V::Broken);
  // Cut anywhere, a TIFF is walked without reading past its bytes.
  const auto whole = MakeTiff(false, Plain(data), 1200);
  // Stops at 110 because from there on the directory is whole, and a strip that is merely cut
  // short may still be Fits, as truncated.tif shows below.
  for (size_t n = 0; n < data; ++n) EXPECT_NE(Tiff(std::vector<uint8_t>(whole.begin(), whole.begin() + n)), V::Fits);
}

TEST(PictureStructure, TheFixturesTiffsAreWalked) {
  using V = StructureVerdict;
  const std::pair<const char*, V> cases[] = {
      {"bad_imaging/good.tif", V::Fits},           {"imaging/upright.tif", V::Fits},
      {"imaging/exif_6.tif", V::Fits},             {"imaging/multipage.tif", V::Fits},
      {"bad_imaging/strip_count_past_end.tif", V::Broken}, {"bad_imaging/giant_tiles.tif", V::Broken},
      {"bad_imaging/strip_past_end.tif", V::Broken}, {"bad_imaging/zero_size.tif", V::Broken},
      // Its strip starts inside what is left: the decoder's own to refuse.
      {"bad_imaging/truncated.tif", V::Fits},
  };
  for (const auto& [file, want] : cases) EXPECT_EQ(Tiff(Fixture(file)), want) << file;
}

TEST(PictureStructure, OversizedPngTextIsCutAndTheRestKept) {
  std::vector<uint8_t> bomb = Fixture("imaging/ztxt_bomb.png");
  ASSERT_GT(bomb.size(), 300000u);
  const PngWalk walk = Png(bomb);
  ASSERT_EQ(walk.verdict, StructureVerdict::Fits);
  ASSERT_EQ(walk.cuts, 1);
  // The signature takes 8 bytes and IHDR 25: length 4, type 4, data 13, CRC 4.
  EXPECT_EQ(walk.cut[0].at, 8 + 25) << "right after IHDR";
  const size_t cutSize = size_t(walk.cut[0].size);
  EXPECT_EQ(std::memcmp(bomb.data() + walk.cut[0].at + 4, "zTXt", 4), 0);
  // Closes the gap in place and returns the new length. The vector keeps its old size until the
  // resize, and the walk's offsets no longer apply afterwards.
  const size_t n = CutChunks(bomb.data(), bomb.size(), walk);
  bomb.resize(n);
  EXPECT_EQ(n, Fixture("imaging/ztxt_bomb.png").size() - cutSize);
  // What is left walks whole, IHDR then the picture's own chunks.
  const PngWalk again = Png(bomb);
  EXPECT_EQ(again.verdict, StructureVerdict::Fits);
  EXPECT_EQ(again.cuts, 0);
  EXPECT_EQ(std::memcmp(bomb.data() + 12, "IHDR", 4), 0);
  EXPECT_EQ(std::memcmp(bomb.data() + 8 + 25 + 4, "IDAT", 4), 0);
  // IEND has no data, so its type starts 8 bytes before the end, ahead of the 4-byte CRC.
  EXPECT_EQ(std::memcmp(bomb.data() + n - 8, "IEND", 4), 0);

  // Every chunk is kept when none is oversized.
  for (const char* file : {"imaging/half.png", "imaging/srgb_profile.png", "imaging/animated.png"}) {
    const PngWalk w = Png(Fixture(file));
    EXPECT_EQ(w.verdict, StructureVerdict::Fits) << file;
    EXPECT_EQ(w.cuts, 0) << file;
  }
}

TEST(PictureStructure, APngsTurnAndTransparencyAreReadFromItsChunks) {
  struct Case {
    const char* file;
    Orientation turn;
    bool transparency;
  };
  const Case cases[] = {
      {"imaging/exif_6.png", 6, false},
      {"imaging/palette_alpha.png", 1, true},
      {"imaging/half.png", 1, false},
  };
  for (const auto& c : cases) {
    const PngWalk w = Png(Fixture(c.file));
    EXPECT_EQ(w.verdict, StructureVerdict::Fits) << c.file;
    EXPECT_EQ(w.orientation, c.turn) << c.file;
    EXPECT_EQ(w.transparency, c.transparency) << c.file;
  }
  EXPECT_EQ(Png({}).verdict, StructureVerdict::Broken);
  const auto half = Fixture("imaging/half.png");
  // From the bare signature onwards a cut PNG still counts as Fits, unlike a TIFF cut inside its
  // directory; only the empty input above is Broken.
  for (size_t n = 8; n < half.size(); ++n)
    EXPECT_EQ(Png(std::vector<uint8_t>(half.begin(), half.begin() + n)).verdict, StructureVerdict::Fits) << n;
}

TEST(PictureStructure, DdsAndIconHeadersClaimTheirSizes) {
  struct Case {
    const char* file;
    int64_t w, h;
  };
  // A side of 100000 cannot come from an icon directory, whose size fields are one byte each, so
  // it must be read from the embedded PNG. 60000 x 60000 is 3.6 billion pixels, more than a signed
  // 32-bit product can hold.
  const Case cases[] = {
      {"bad_imaging/huge_declared_20000.dds", 20000, 20000},
      {"bad_imaging/huge_declared_60000.dds", 60000, 60000},
      {"bad_imaging/good.dds", 8, 8},
      {"bad_imaging/huge_declared_png.ico", 100000, 100000},
      {"bad_imaging/good.ico", 8, 4},
  };
  for (const auto& c : cases) {
    const auto bytes = Fixture(c.file);
    const auto size = ClaimedPictureSize(bytes.data(), bytes.size());
    // Must stop the test here, since the optional is dereferenced next.
    ASSERT_TRUE(size.has_value()) << c.file;
    EXPECT_EQ(size->width, c.w) << c.file;
    EXPECT_EQ(size->height, c.h) << c.file;
  }
}

TEST(PictureStructure, AGifsTransparentColourIsFoundBeforeItsFirstPicture) {
  // Both temporary vectors live until the full expression ends, so the pointer stays valid during
  // the call.
  EXPECT_TRUE(GifFirstFrameTransparent(Fixture("imaging/transparent.gif").data(),
                                       Fixture("imaging/transparent.gif").size()));
  for (const char* file : {"bad_pictures/good.gif", "bad_pictures/broken_lzw.gif", "bad_pictures/zero_frames.gif"}) {
    const auto bytes = Fixture(file);
    EXPECT_FALSE(GifFirstFrameTransparent(bytes.data(), bytes.size())) << file;
  }
  const auto gif = Fixture("imaging/transparent.gif");
  // The answer depends on where the cut falls, so it is dropped; the loop only requires that each
  // call returns.
  for (size_t n = 0; n < gif.size(); ++n) (void)GifFirstFrameTransparent(gif.data(), n);
}

}  // namespace
