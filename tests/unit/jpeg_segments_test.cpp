/*
 * Checks a walk over the segments of a JPEG held in memory, plus the small byte-order readers.
 * Each call of Next hands out one segment, and a false return ends the loop at the scan, the end
 * of the image or bytes that don't fit. Walk turns the whole run into one line of text, so a row
 * compares order, offsets and lengths at once.
 */
#include "pictures/jpeg_segments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace sorvane;

namespace {

using Bytes = std::vector<uint8_t>;

// "marker@body+length" for every segment the walk gives.
std::string Walk(const Bytes& b) {
  JpegSegments walk(b.data(), b.size());
  JpegSegment s;
  std::string out;
  while (walk.Next(s)) {
    char item[32];
    std::snprintf(item, sizeof item, "%s%02X@%zu+%zu", out.empty() ? "" : " ", s.marker, s.body, s.length);
    out += item;
  }
  return out;
}

TEST(JpegSegments, WalksEverySegmentUpToTheFirstScan) {
  struct Case { const char* what; Bytes bytes; const char* segments; };
  // The length counts its own two bytes, but the body offset lies after them. In the first row E0
  // has its body at 6 and length 4, so the next marker is at 6 - 2 + 4 = 8.
  const Case cases[] = {
      {"two segments, then the scan", {0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 1, 2, 0xFF, 0xC0, 0, 2, 0xFF, 0xDA, 0, 2, 9},
       "E0@6+4 C0@12+2"},
      {"fill bytes and lone markers are stepped over",
       {0xFF, 0xD8, 0xFF, 0xFF, 0xFF, 0xD0, 0xFF, 0x01, 0xFF, 0xE1, 0, 2, 0xFF, 0xD9}, "E1@12+2"},
      {"the end of the image ends it", {0xFF, 0xD8, 0xFF, 0xD9, 0xFF, 0xE0, 0, 2}, ""},
      {"a byte that is no marker ends it", {0xFF, 0xD8, 0xFF, 0xE0, 0, 2, 0x00, 0xFF, 0xE1, 0, 2}, "E0@6+2"},
      {"a length under 2 is given, then the walk stops",
       {0xFF, 0xD8, 0xFF, 0xE0, 0, 1, 0xFF, 0xE1, 0, 2, 0, 0}, "E0@6+1"},
      {"a length past the data is given as stated", {0xFF, 0xD8, 0xFF, 0xC2, 0xFF, 0xFF, 1, 2}, "C2@6+65535"},
      {"fewer than four bytes left end it", {0xFF, 0xD8, 0xFF, 0xE0, 0}, ""},
      {"not a JPEG at all", {'B', 'M', 0xFF, 0xE0, 0, 2, 0, 0}, ""},
      {"nothing", {}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Walk(c.bytes), c.segments) << c.what;
}

TEST(JpegSegments, ByteOrderReads) {
  const uint8_t b[] = {0x12, 0x34, 0x56, 0x78};
  EXPECT_EQ(Be16(b), 0x1234u);
  EXPECT_EQ(Le16(b), 0x3412u);
  EXPECT_EQ(Le32(b), 0x78563412u);
  EXPECT_TRUE(StartsAsJpeg((const uint8_t*)"\xFF\xD8", 2));
  EXPECT_FALSE(StartsAsJpeg((const uint8_t*)"\xFF\xD8", 1));
  EXPECT_FALSE(StartsAsJpeg(nullptr, 2));
}

}  // namespace
