/*
 * Checks the WebP header reader and the decoder on files built in memory with libwebp's encoder. A
 * computed pixel pattern is encoded lossless or lossy, or wrapped by hand in an animated
 * container, and the bytes are then decoded into a collecting sink. Unscaled lossless pixels and
 * the first animation frame are compared byte for byte, while the scaling cases look only at
 * outcome, size and completeness. Damaged files and tight limits must end in a refusal, and the
 * sink's count of begins shows whether any output was started.
 */
#include "pictures/webp_decode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <webp/encode.h>

#include "unit/decoded_rows_sink.h"
#include "unit/webp_encode.h"

namespace sorvane {
namespace {

using testing::CollectingSink;

// Blue, green, red, alpha; with alpha or opaque.
std::vector<uint8_t> Pattern(int w, int h, bool alpha) {
  // Widening w first keeps the whole product in size_t rather than int.
  std::vector<uint8_t> p(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* q = &p[(size_t(y) * w + x) * 4];
      // Each channel follows its own formula, so swapped channels or swapped axes change the
      // bytes. Values wrap at 256: x = 36, y = 40 gives blue 292, stored as 36.
      q[0] = uint8_t(x * 7 + y), q[1] = uint8_t(y * 11), q[2] = uint8_t((x ^ y) * 5);
      // Alpha climbs from 0 in the left column to 255 in the right one; for w = 37, x = 18 gives
      // 127. With alpha, w must be at least 2, or the division is by zero.
      q[3] = alpha ? uint8_t((x * 255) / (w - 1)) : 255;
    }
  return p;
}

std::vector<uint8_t> Lossless(int w, int h, const std::vector<uint8_t>& bgra) {
  return testing::LosslessWebp(w, h, bgra);
}

std::vector<uint8_t> Lossy(int w, int h, const std::vector<uint8_t>& bgra) {
  uint8_t* out = nullptr;
  // Rows are w * 4 bytes apart and the quality is 90 of 100. A failed encode returns size 0, which
  // makes the result empty.
  const size_t size = WebPEncodeBGRA(bgra.data(), w, h, w * 4, 90, &out);
  std::vector<uint8_t> bytes(out, out + size);
  // The buffer belongs to libwebp's allocator, so it is copied first and then given back through
  // the library.
  WebPFree(out);
  return bytes;
}

// Low byte first, as the container stores its numbers: 19 becomes 19, 0, 0.
void Put24(std::vector<uint8_t>& v, uint32_t n) {
  for (int i = 0; i < 3; ++i) v.push_back(uint8_t(n >> (8 * i)));
}
void Put32(std::vector<uint8_t>& v, uint32_t n) {
  for (int i = 0; i < 4; ++i) v.push_back(uint8_t(n >> (8 * i)));
}
// The size field leaves out the padding byte that keeps the next chunk on an even offset. A
// payload of 3 bytes records 3 but takes 12 in all: tag 4, size 4, data 3, padding 1.
void Chunk(std::vector<uint8_t>& v, const char* fourcc, const std::vector<uint8_t>& payload) {
  v.insert(v.end(), fourcc, fourcc + 4);
  Put32(v, uint32_t(payload.size()));
  v.insert(v.end(), payload.begin(), payload.end());
  if (payload.size() % 2) v.push_back(0);
}

// One animation frame: its place on the canvas and w * h * 4 bytes of pixels. x and y must be
// even, because the container stores them halved.
struct Frame {
  int x, y, w, h;
  std::vector<uint8_t> bgra;
};

// An animation as the container lays it out: VP8X, ANIM, then one ANMF per frame
// around a lossless bitstream (the encoder's file without its RIFF header).
std::vector<uint8_t> Animation(int canvasW, int canvasH, const std::vector<Frame>& frames) {
  std::vector<uint8_t> body = {'W', 'E', 'B', 'P'};
  std::vector<uint8_t> vp8x = {0x10 | 0x02, 0, 0, 0};  // alpha, animation
  // The container stores sizes less one, so a canvas 20 wide is written as 19.
  Put24(vp8x, canvasW - 1);
  Put24(vp8x, canvasH - 1);
  Chunk(body, "VP8X", vp8x);
  std::vector<uint8_t> anim;
  Put32(anim, 0);  // background
  anim.push_back(0), anim.push_back(0);  // loops
  Chunk(body, "ANIM", anim);
  for (const Frame& f : frames) {
    std::vector<uint8_t> anmf;
    // An offset of 4, 2 is written as 2, 1; an odd offset would lose its last bit here.
    Put24(anmf, f.x / 2), Put24(anmf, f.y / 2), Put24(anmf, f.w - 1), Put24(anmf, f.h - 1);
    // The frame's duration in milliseconds.
    Put24(anmf, 100);
    anmf.push_back(0x02);  // no blending
    const std::vector<uint8_t> file = Lossless(f.w, f.h, f.bgra);
    // The 12 bytes skipped are the RIFF tag, its size and the WEBP tag; an ANMF chunk holds only
    // the image chunks that follow them.
    anmf.insert(anmf.end(), file.begin() + 12, file.end());
    Chunk(body, "ANMF", anmf);
  }
  std::vector<uint8_t> riff = {'R', 'I', 'F', 'F'};
  // The RIFF size counts everything after itself, the WEBP tag included, which is why body starts
  // with that tag.
  Put32(riff, uint32_t(body.size()));
  riff.insert(riff.end(), body.begin(), body.end());
  return riff;
}

TEST(WebpDecode, ALosslessPictureComesOutExactWithItsAlpha) {
  for (bool alpha : {true, false}) {
    SCOPED_TRACE(alpha ? "alpha" : "opaque");
    // Width and height differ, so exchanging them cannot go unnoticed.
    const std::vector<uint8_t> bgra = Pattern(37, 41, alpha);
    const std::vector<uint8_t> webp = Lossless(37, 41, bgra);
    WebpHeader header;
    ASSERT_EQ(ReadWebpHeader(webp.data(), webp.size(), header), DecodeOutcome::Decoded);
    EXPECT_EQ(header.width, 37);
    EXPECT_EQ(header.height, 41);
    EXPECT_EQ(header.alpha, alpha);
    EXPECT_FALSE(header.animated);
    CollectingSink sink;
    ASSERT_EQ(DecodeWebp(webp.data(), webp.size(), {}, sink), DecodeOutcome::Decoded);
    EXPECT_TRUE(sink.Complete());
    EXPECT_EQ(sink.alpha, alpha);
    EXPECT_EQ(sink.pixels, bgra);
  }
}

TEST(WebpDecode, ScalesWhileDecodingToTheWantedSizeButNeverUp) {
  const std::vector<uint8_t> lossy = Lossy(200, 100, Pattern(200, 100, false));
  const std::vector<uint8_t> lossless = Lossless(200, 100, Pattern(200, 100, true));
  // 0 x 0 asks for the full size, 199 x 100 shrinks by a single column, and 400 x 200 must stay at
  // 200 x 100.
  struct Case {
    int wantWidth, wantHeight, width, height;
  } const cases[] = {{0, 0, 200, 100}, {50, 25, 50, 25}, {199, 100, 199, 100}, {400, 200, 200, 100}, {1, 1, 1, 1}};
  for (const auto* file : {&lossy, &lossless})
    for (const Case& k : cases) {
      SCOPED_TRACE(std::to_string(k.wantWidth) + "x" + std::to_string(k.wantHeight));
      WebpRequest request;
      request.wantWidth = k.wantWidth, request.wantHeight = k.wantHeight;
      CollectingSink sink;
      ASSERT_EQ(DecodeWebp(file->data(), file->size(), request, sink), DecodeOutcome::Decoded);
      EXPECT_EQ(sink.width, k.width);
      EXPECT_EQ(sink.height, k.height);
      EXPECT_TRUE(sink.Complete());
    }
}

TEST(WebpDecode, AnAnimationShowsItsFirstFrameInPlaceOnItsCanvas) {
  const std::vector<uint8_t> first = Pattern(10, 8, false);
  // Every byte is 200, so a trace of the second frame outside the first one breaks the check for
  // zeros below.
  std::vector<uint8_t> second(12 * 12 * 4, 200);
  const std::vector<uint8_t> webp = Animation(20, 12, {{4, 2, 10, 8, first}, {0, 0, 12, 12, second}});
  WebpHeader header;
  ASSERT_EQ(ReadWebpHeader(webp.data(), webp.size(), header), DecodeOutcome::Decoded);
  EXPECT_TRUE(header.animated);
  EXPECT_EQ(header.width, 20);
  EXPECT_EQ(header.height, 12);
  CollectingSink sink;
  ASSERT_EQ(DecodeWebp(webp.data(), webp.size(), {}, sink), DecodeOutcome::Decoded);
  ASSERT_TRUE(sink.Complete());
  // The first frame is opaque, but the canvas around it is transparent, so the output needs alpha.
  EXPECT_TRUE(sink.alpha);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 20; ++x) {
      const bool inside = x >= 4 && x < 14 && y >= 2 && y < 10;
      // Canvas positions are turned into frame positions: 4, 2 on the canvas is the frame's first
      // pixel.
      const uint8_t* want = inside ? &first[(size_t(y - 2) * 10 + (x - 4)) * 4] : nullptr;
      for (int i = 0; i < 4; ++i)
        ASSERT_EQ(sink.At(x, y)[i], inside ? want[i] : 0) << x << "," << y << " byte " << i;
    }
  // Halved, the frame keeps its place.
  WebpRequest half;
  half.wantWidth = 10, half.wantHeight = 6;
  CollectingSink halved;
  ASSERT_EQ(DecodeWebp(webp.data(), webp.size(), half, halved), DecodeOutcome::Decoded);
  // At half size the frame covers columns 2 to 6 and rows 1 to 4, so 4, 3 lies inside it while 0,
  // 0 and 8, 3 lie outside.
  EXPECT_EQ(halved.At(0, 0)[3], 0);
  EXPECT_EQ(halved.At(4, 3)[3], 255);
  EXPECT_EQ(halved.At(8, 3)[3], 0);
}

TEST(WebpDecode, TruncatedGarbageAndOversizedFilesAreRefusedBeforeAnyRow) {
  const std::vector<uint8_t> lossy = Lossy(64, 48, Pattern(64, 48, false));
  const std::vector<uint8_t> lossless = Lossless(64, 48, Pattern(64, 48, true));
  const std::vector<uint8_t> anim = Animation(20, 12, {{0, 0, 20, 12, Pattern(20, 12, true)}});
  // The first 30 bytes of a lossy file reach just past its frame header, so the size is readable
  // but the picture data is missing. The cut animation loses the end of its only frame.
  std::vector<std::pair<std::string, std::vector<uint8_t>>> cases = {
      {"empty", {}},
      {"text", std::vector<uint8_t>(100, 'x')},
      {"header only", std::vector<uint8_t>(lossy.begin(), lossy.begin() + 30)},
      {"lossy cut", std::vector<uint8_t>(lossy.begin(), lossy.begin() + lossy.size() / 2)},
      {"lossless cut", std::vector<uint8_t>(lossless.begin(), lossless.begin() + lossless.size() / 2)},
      {"animation cut", std::vector<uint8_t>(anim.begin(), anim.begin() + anim.size() - 20)},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    CollectingSink sink;
    EXPECT_EQ(DecodeWebp(bytes.data(), bytes.size(), {}, sink), DecodeOutcome::Broken);
    // The damage has to be noticed before the sink is started, so that a receiver never gets part
    // of a picture.
    EXPECT_EQ(sink.begins, 0);
  }
  WebpRequest capped;
  // 3071, one less than the 3072 pixels of the picture.
  capped.limits.maxPixels = 64 * 48 - 1;
  CollectingSink refused;
  EXPECT_EQ(DecodeWebp(lossy.data(), lossy.size(), capped, refused), DecodeOutcome::TooLarge);
  EXPECT_EQ(refused.begins, 0);
  // A lossless picture is decoded whole inside the library: four bytes a pixel.
  WebpRequest tight;
  tight.wantWidth = 8, tight.wantHeight = 6;
  // 12288 bytes, exactly the full picture at four bytes a pixel. The lossy file must fit when
  // scaled to 8 x 6, while the lossless one must still be refused.
  tight.limits.maxBytes = 64 * 48 * 4;
  CollectingSink lossyTaken, losslessRefused;
  EXPECT_EQ(DecodeWebp(lossy.data(), lossy.size(), tight, lossyTaken), DecodeOutcome::Decoded);
  EXPECT_EQ(DecodeWebp(lossless.data(), lossless.size(), tight, losslessRefused), DecodeOutcome::TooLarge);
}

}  // namespace
}  // namespace sorvane
