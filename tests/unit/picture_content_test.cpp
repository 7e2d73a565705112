/*
 * Checks what is decided about a picture from its first bytes, before memory is spent on decoding
 * it. ContentOf names the kind of content by signature and ContentSet groups such kinds. PlanJpeg,
 * PlanImaging and PlanWhole then read the head and answer with a HeadVerdict: the picture fits, is
 * too large, has no pixels, or more of the file must be read. ImagingFrameVerdict gives the same
 * kind of answer once a decoder has opened a frame. Real fixtures are mixed with heads built byte
 * by byte, so sizes can be claimed that no fixture needs to hold.
 */
#include "pictures/picture_content.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "pictures/staging_budget.h"
#include "unit/fixture_bytes.h"

using namespace sorvane;
using sorvane::testing::FixtureVector;

namespace {

// Damaged files keep the content their signature names: a JPEG with a truncated header is still
// Jpeg. Text under a picture's name is Other, and a file of no bytes is Empty rather than Other.
TEST(PictureContent, TheFirstBytesNameTheContentWhateverTheFileIsCalled) {
  struct Case { const char* file; PictureContent content; };
  const Case cases[] = {
      {"bad_pictures/good.jpg", PictureContent::Jpeg},       {"bad_pictures/truncated_header.jpg", PictureContent::Jpeg},
      {"bad_pictures/good.bmp", PictureContent::Bmp},        {"bad_pictures/huge_60000.bmp", PictureContent::Bmp},
      {"bad_pictures/good.gif", PictureContent::Gif},        {"bad_pictures/good.wmf", PictureContent::Metafile},
      {"bad_pictures/no_placeable_header.wmf", PictureContent::Metafile},
      {"bad_imaging/good.png", PictureContent::Png},         {"imaging/rgba16.png", PictureContent::Png},
      {"bad_imaging/good.tif", PictureContent::Tiff},        {"imaging/exif_6.tif", PictureContent::Tiff},
      {"bad_imaging/huge_declared.webp", PictureContent::Webp},
      {"bad_pictures/text_named.jpg", PictureContent::Other}, {"bad_imaging/text_named.png", PictureContent::Other},
      {"bad_pictures/zero_bytes.jpg", PictureContent::Empty}, {"bad_imaging/zero_bytes.png", PictureContent::Empty},
  };
  for (const auto& c : cases) {
    const auto bytes = FixtureVector(c.file);
    EXPECT_EQ(ContentOf(bytes.data(), bytes.size()), c.content) << c.file;
  }
  // Signatures cut short are no content of theirs; a HEIC is the imaging component's to know.
  struct Bytes { std::vector<uint8_t> b; PictureContent content; };
  // These are near misses around each signature: seven of the PNG's eight bytes, or a RIFF
  // container whose form type is cut off or is WAVE, so RIFF alone does not make a WebP. The last
  // two rows differ in their first byte only, and just one of them counts as a metafile.
  const Bytes raw[] = {
      {{0xFF}, PictureContent::Other},
      {{'B'}, PictureContent::Other},
      {{'G', 'I'}, PictureContent::Other},
      {{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A}, PictureContent::Other},
      {{'I', 'I', '*'}, PictureContent::Other},
      {{'M', 'M', 0, '*'}, PictureContent::Tiff},
      {{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B'}, PictureContent::Other},
      {{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, PictureContent::Other},
      {{0, 0, 0, 24, 'f', 't', 'y', 'p', 'h', 'e', 'i', 'c'}, PictureContent::Other},
      {{2, 0, 9, 0}, PictureContent::Metafile},
      {{3, 0, 9, 0}, PictureContent::Other},
  };
  for (const auto& r : raw) EXPECT_EQ(ContentOf(r.b.data(), r.b.size()), r.content) << r.b.size();
  // A null pointer counts as no bytes even when a size is given, so the pointer has to be tested
  // before the first byte is read.
  EXPECT_EQ(ContentOf(nullptr, 10), PictureContent::Empty);
}

TEST(PictureContent, ASetHoldsWhatItNames) {
  constexpr ContentSet classic{PictureContent::Bmp, PictureContent::Gif, PictureContent::Metafile};
  // Checked while compiling, so a set that loses a member or takes in a stranger breaks the build,
  // not just the run.
  static_assert(classic.Has(PictureContent::Gif) && !classic.Has(PictureContent::Jpeg));
  static_assert(ContentSet{PictureContent::Other}.Has(PictureContent::Other));
  // Empty is a content like the others and must be named to be in a set; it does not stand for the
  // empty set.
  static_assert(!ContentSet{}.Has(PictureContent::Empty));
}

// SOI, then a frame header of width x height in `components` colours, baseline
// or progressive; optionally behind an APP1 block of `padding` bytes.
std::vector<uint8_t> JpegHead(int width, int height, int components, bool progressive, size_t padding = 0) {
  std::vector<uint8_t> b;
  const auto put = [&b](std::initializer_list<uint8_t> bytes) {
    for (const uint8_t x : bytes) b.push_back(x);
  };
  put({0xFF, 0xD8});
  while (padding > 0) {
    // A block's length field has 16 bits and counts its own two bytes, which leaves 65535 - 2 =
    // 65533 for the body. More padding than that is spread over several blocks.
    const size_t body = std::min<size_t>(padding, 65533);
    // The length is written high byte first, and the cast to uint8_t keeps the low byte: a padding
    // of 2000 gives 2002, that is 0x07 and 0xD2.
    put({0xFF, 0xE1, uint8_t((body + 2) >> 8), uint8_t(body + 2)});
    b.insert(b.end(), body, 0);
    padding -= body;
  }
  // Height comes before width in a frame header. With its marker the header takes 10 bytes plus 3
  // for each component, so 19 in three colours; the test below cuts off exactly this number and
  // must change with it.
  put({0xFF, uint8_t(progressive ? 0xC2 : 0xC0), 0, uint8_t(8 + 3 * components), 8, uint8_t(height >> 8),
       uint8_t(height), uint8_t(width >> 8), uint8_t(width), uint8_t(components)});
  // Each component is an identifier, its sampling and a table number. The sampling 0x11 is 1 x 1
  // for all of them, so no colour is stored at reduced size.
  for (int i = 0; i < components; ++i) put({uint8_t(i + 1), 0x11, 0});
  return b;
}

TEST(PictureContent, AJpegHeadDecidesBeforeItsDecoderIsAsked) {
  struct Case {
    const char* what;
    std::vector<uint8_t> head;
    bool moreInFile;
    HeadVerdict verdict;
    int bytesPerPixel;
  };
  const Case cases[] = {
      {"a photo", JpegHead(6000, 4000, 3, false), false, HeadVerdict::Fits, 3},
      {"grey", JpegHead(6000, 4000, 1, false), false, HeadVerdict::Fits, 1},
      {"progressive: every coefficient held", JpegHead(6000, 4000, 3, true), false, HeadVerdict::Fits, 6},
      {"the largest a JPEG names, in colour", JpegHead(65535, 65535, 3, false), false, HeadVerdict::TooLarge, 3},
      {"no pixels", JpegHead(0, 4000, 3, false), false, HeadVerdict::NoPixels, 0},
      {"no frame header yet, the file goes on", JpegHead(10, 10, 3, false, 2000), true, HeadVerdict::ReadOn, 0},
      {"no frame header in the whole file", {0xFF, 0xD8, 0xFF, 0xD9}, false, HeadVerdict::NoPixels, 0},
  };
  for (const auto& c : cases) {
    // The frame header cut off where the file goes on: only the blocks before it are in the head.
    const size_t size = c.verdict == HeadVerdict::ReadOn ? c.head.size() - 19 : c.head.size();
    // The padded head has 2 + 4 + 2000 + 19 = 2025 bytes, of which 2006 are passed. A missing
    // frame header means ReadOn only because moreInFile is true; in a file that has ended, the
    // same lack means NoPixels.
    const JpegPlan plan = PlanJpeg(c.head.data(), size, c.moreInFile);
    EXPECT_EQ(plan.verdict, c.verdict) << c.what;
    // The other verdicts come without a known frame, so the 0 in their rows is only a filler and
    // is not compared.
    if (c.verdict == HeadVerdict::Fits || c.verdict == HeadVerdict::TooLarge) {
      EXPECT_EQ(plan.decoderBytesPerPixel, c.bytesPerPixel) << c.what;
    }
  }
  // A real file: its size and its turn.
  const auto turned = FixtureVector("orientation/exif_6.jpg");
  const JpegPlan plan = PlanJpeg(turned.data(), turned.size(), false);
  EXPECT_EQ(plan.verdict, HeadVerdict::Fits);
  EXPECT_EQ(plan.width, 16);
  EXPECT_EQ(plan.height, 32);
  EXPECT_EQ(plan.orientation, 6);
}

// PlanImaging refuses only on what a header states. Where it can read none it answers Fits, which
// leaves the judgement to the decoder and is no promise that the picture is sound.
TEST(PictureContent, TheImagingComponentsAndTheWholeDecodesHeadsAndFrames) {
  struct Case { const char* file; HeadVerdict imaging; };
  const Case cases[] = {
      {"bad_imaging/good.png", HeadVerdict::Fits},          {"bad_imaging/huge_declared.png", HeadVerdict::TooLarge},
      {"bad_imaging/huge_declared.tif", HeadVerdict::TooLarge}, {"bad_imaging/huge_declared.webp", HeadVerdict::TooLarge},
      {"bad_imaging/zero_size.png", HeadVerdict::NoPixels},  {"bad_imaging/zero_size.tif", HeadVerdict::NoPixels},
      // No header the reader knows: the decoder tells.
      {"bad_imaging/text_named.png", HeadVerdict::Fits},     {"bad_imaging/broken.webp", HeadVerdict::Fits},
  };
  for (const auto& c : cases) {
    const auto bytes = FixtureVector(c.file);
    EXPECT_EQ(PlanImaging(bytes.data(), bytes.size(), false), c.imaging) << c.file;
  }
  // A TIFF's directory past the head is read on for; no other content is.
  const auto tiff = FixtureVector("bad_imaging/good.tif");
  // Makes sure that the eight bytes below really are a cut and not nearly the whole file.
  ASSERT_GT(tiff.size(), 100u);
  const size_t cut = 8;  // the header and the directory's offset, not the directory
  EXPECT_EQ(PlanImaging(tiff.data(), cut, true), HeadVerdict::ReadOn);
  // The same eight bytes as above, but the file ends here: asking for more would be pointless, so
  // the decoder gets its turn.
  EXPECT_EQ(PlanImaging(tiff.data(), cut, false), HeadVerdict::Fits);
  const auto text = FixtureVector("bad_imaging/text_named.png");
  EXPECT_EQ(PlanImaging(text.data(), text.size() / 2, true), HeadVerdict::Fits);
  // The frame a decoder opened, where no header told: the budget at its own bytes a pixel.
  EXPECT_EQ(ImagingFrameVerdict(6000, 4000, 4), HeadVerdict::Fits);
  // 16000 * 16000 * 8 is 2,048,000,000 bytes, over the budget, while the frame above needs 6000 *
  // 4000 * 4 = 96,000,000.
  EXPECT_EQ(ImagingFrameVerdict(16000, 16000, 8), HeadVerdict::TooLarge);
  EXPECT_EQ(ImagingFrameVerdict(16000, 0, 4), HeadVerdict::NoPixels);

  struct Whole { const char* file; int64_t fileBytes; HeadVerdict verdict; };
  // fileBytes is passed apart from the head, so a row can claim any file size. The GIF is small,
  // but with a file size equal to the whole budget nothing is left for its pixels. The BMP with
  // the lowest possible height must come out as huge, not as negative or without pixels.
  const Whole wholes[] = {
      {"bad_pictures/good.bmp", 3654, HeadVerdict::Fits},
      {"bad_pictures/huge_60000.bmp", 100, HeadVerdict::TooLarge},
      {"bad_pictures/int_min_height.bmp", 100, HeadVerdict::TooLarge},
      {"bad_pictures/zero_size.bmp", 100, HeadVerdict::NoPixels},
      {"bad_pictures/good.wmf", 100, HeadVerdict::Fits},  // a metafile's size is known once it is drawn
      // The file's own bytes are held too.
      {"bad_pictures/good.gif", kStagingBudgetBytes, HeadVerdict::TooLarge},
  };
  for (const auto& w : wholes) {
    const auto bytes = FixtureVector(w.file);
    EXPECT_EQ(PlanWhole(bytes.data(), bytes.size(), w.fileBytes), w.verdict) << w.file;
  }
}

}  // namespace
