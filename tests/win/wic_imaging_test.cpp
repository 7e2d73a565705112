// The imaging component's helper: the GUIDs it spells out are the SDK's, a
// picture's first frame opens from memory and from a stream, and converts.
#include "platform/wic_imaging_win.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/com_scope_win.h"
#include "platform/file_stream_win.h"
#include "platform/ole_picture_win.h"
#include "unit/fixture_bytes.h"

using namespace sorvane;

namespace {

// The path keeps forward slashes; the file stream test turns them into backslashes itself.
std::string Fixture(const char* name) { return std::string(SORVANE_TEST_FIXTURES) + "/bad_pictures/" + name; }

std::string Bytes(const char* name) { return sorvane::testing::FileBytes(Fixture(name)); }

class WicImaging : public ::testing::Test {
  // gtest builds a new fixture object for each test and destroys it after the body returns, so the
  // references held in a body's locals are released before this member goes.
  ComScope com_;
};

TEST_F(WicImaging, TheSpelledOutGuidsAreTheSdks) {
  EXPECT_TRUE(IsEqualGUID(kClsidWicImagingFactory, CLSID_WICImagingFactory));
  EXPECT_TRUE(IsEqualGUID(kWicPixelFormat32bppBGR, GUID_WICPixelFormat32bppBGR));
  EXPECT_TRUE(IsEqualGUID(kWicPixelFormat32bppBGRA, GUID_WICPixelFormat32bppBGRA));
  EXPECT_TRUE(IsEqualGUID(kWicPixelFormat32bppPBGRA, GUID_WICPixelFormat32bppPBGRA));
  EXPECT_TRUE(IsEqualGUID(kWicPixelFormat24bppBGR, GUID_WICPixelFormat24bppBGR));
  EXPECT_TRUE(IsEqualGUID(kWicPixelFormat8bppGray, GUID_WICPixelFormat8bppGray));
}

TEST_F(WicImaging, AFrameOpensFromMemoryAndFromAFileStreamAndConverts) {
  const std::string jpeg = Bytes("good.jpg");
  ASSERT_FALSE(jpeg.empty());
  // Wine by default maps Z: to the root of the Unix file system, so an absolute path such as
  // /a/good.jpg becomes Z:\a\good.jpg.
  std::wstring path = L"Z:";
  for (char c : Fixture("good.jpg")) path += c == '/' ? L'\\' : wchar_t(c);
  const ComRef<IStream> stream = OpenFileStream(path.c_str());
  ASSERT_TRUE(stream);
  // A failed ASSERT returns from the lambda alone, so the second source is still checked when the
  // first one fails.
  auto check = [](const WicFrame& wic) {
    ASSERT_TRUE(wic);
    EXPECT_EQ(wic.width, 40u);
    EXPECT_EQ(wic.height, 30u);
    const ComRef<IWICFormatConverter> converter = wic.Converted();
    ASSERT_TRUE(converter);
    GUID format{};
    ASSERT_TRUE(SUCCEEDED(converter->GetPixelFormat(&format)));
    EXPECT_TRUE(IsEqualGUID(format, kWicPixelFormat32bppBGR));
    // Four bytes a pixel make a row of 40 * 4 = 160 bytes, and 30 rows make 4800; the null
    // rectangle below asks for the whole picture.
    std::string pixels(40 * 4 * 30, '\0');
    EXPECT_TRUE(SUCCEEDED(converter->CopyPixels(nullptr, 40 * 4, UINT(pixels.size()),
                                                reinterpret_cast<BYTE*>(pixels.data()))));
  };
  check(WicFrame::Open(MemoryStreamOf(jpeg).get()));
  check(WicFrame::Open(stream.get()));
}

TEST_F(WicImaging, BytesNoDecoderTakesOpenNothing) {
  // Only the bytes reach the decoder, so the .jpg in the name cannot help it.
  const std::string text = Bytes("text_named.jpg");
  EXPECT_FALSE(WicFrame::Open(MemoryStreamOf(text).get()));
  EXPECT_FALSE(WicFrame::Open(MemoryStreamOf("").get()));
  EXPECT_FALSE(WicFrame::Open(nullptr));
  // A default-made frame has nothing to convert and must give an empty reference.
  EXPECT_FALSE(WicFrame().Converted());
}

}  // namespace
