// The system's picture loader over bytes in memory, as the resource pictures
// and the picture files both use it.
#include "platform/ole_picture_win.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/com_scope_win.h"
#include "unit/fixture_bytes.h"

using namespace sorvane;

namespace {

std::string Bytes(const char* name) { return sorvane::testing::FixtureBytes(std::string("bad_pictures/") + name); }

// The fixture's com_ outlives each test body, so pictures and streams held there are released
// while COM is still up.
class OlePictureTest : public ::testing::Test {
  ComScope com_;
};

TEST_F(OlePictureTest, BitmapsAndMetafilesDecodeAtTheirSize) {
  struct Case { const char* file; bool metafile; LONG w, h; };
  // The metafile is 200 x 100 units at 1440 to the inch: 13.3 x 6.7 pixels at 96 DPI.
  const Case cases[] = {{"good.bmp", false, 40, 30}, {"good.gif", false, 40, 30}, {"good.jpg", false, 40, 30},
                        {"good.wmf", true, 13, 7}};
  for (const auto& c : cases) {
    // The string from Bytes dies at the end of this statement, yet p is measured and drawn
    // afterwards: the picture can't depend on the caller's bytes once decoded.
    const OlePicture p = OlePicture::Decode(std::string_view(Bytes(c.file)));
    ASSERT_TRUE(p) << c.file;
    EXPECT_EQ(p.status(), OleDecode::Ok) << c.file;
    EXPECT_EQ(p.metafile(), c.metafile) << c.file;
    EXPECT_EQ(p.size().cx, c.w) << c.file;
    EXPECT_EQ(p.size().cy, c.h) << c.file;
    DibSection image;
    // Draw is given an empty section and has to make it at the picture's own size.
    ASSERT_EQ(p.Draw(RGB(0, 0, 0), image), OleDecode::Ok) << c.file;
    EXPECT_EQ(image.width(), c.w) << c.file;
    EXPECT_EQ(image.height(), c.h) << c.file;
  }
}

TEST_F(OlePictureTest, AStreamOfItsOwnHoldsACopyOfTheBytes) {
  std::string bytes = Bytes("good.bmp");
  ASSERT_FALSE(bytes.empty());
  const ComRef<IStream> stream = MemoryStreamOf(bytes);
  ASSERT_TRUE(stream);
  // Taken now, because the next line empties the string.
  const size_t size = bytes.size();
  // Swapping with a temporary gives up the string's storage, which clear() need not do, so a
  // stream still pointing into it would be caught out.
  std::string().swap(bytes);
  const OlePicture p = OlePicture::Decode(stream.get(), size);
  ASSERT_TRUE(p);
  EXPECT_EQ(p.size().cx, 40);
  // A null stream gives NoMemory, told apart from Refused, which is for bytes the loader won't
  // take.
  EXPECT_EQ(OlePicture::Decode(nullptr, size).status(), OleDecode::NoMemory);
}

TEST_F(OlePictureTest, WhatTheLoaderRefusesIsRefusedAndDrawsNothing) {
  for (const char* file : {"zero_bytes.bmp", "text_named.jpg", "no_placeable_header.wmf"}) {
    const OlePicture p = OlePicture::Decode(std::string_view(Bytes(file)));
    EXPECT_FALSE(p) << file;
    EXPECT_EQ(p.status(), OleDecode::Refused) << file;
    // Starts as a real 2 x 2 image, so the last check proves that a refused Draw empties it
    // instead of leaving old pixels.
    DibSection image = DibSection::Create(2, 2);
    EXPECT_EQ(p.Draw(RGB(0, 0, 0), image), OleDecode::Refused) << file;
    EXPECT_FALSE(image) << file;
  }
}

TEST_F(OlePictureTest, AMetafileIsDrawnOverTheBackgroundAsked) {
  // good.wmf: an orange rectangle from (20, 10) to (180, 90) of 200 x 100 units.
  const OlePicture p = OlePicture::Decode(std::string_view(Bytes("good.wmf")));
  ASSERT_TRUE(p);
  // Three colours, so that a fixed black or white background couldn't pass.
  for (COLORREF background : {RGB(0, 0, 0), RGB(255, 255, 255), RGB(10, 200, 30)}) {
    DibSection image;
    ASSERT_EQ(p.Draw(background, image), OleDecode::Ok);
    // At 13 pixels for 200 units the rectangle starts about 1.3 pixels in, which leaves (0, 0) to
    // the background.
    const uint8_t* corner = image.plane().At(0, 0);
    // Pixels are stored blue first while RGB takes red first, hence the reversed indices.
    EXPECT_EQ(RGB(corner[2], corner[1], corner[0]), background);
    // The middle of the 13 x 7 image, well inside the rectangle.
    const uint8_t* inside = image.plane().At(6, 3);
    EXPECT_EQ(RGB(inside[2], inside[1], inside[0]), RGB(255, 192, 0));
  }
}

}  // namespace
