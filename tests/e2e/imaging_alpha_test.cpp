// Pictures of the fifth kind with an alpha channel, as the user sees them: laid
// over the desktop in the show and over the thumbnail box's background in the dialog.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/alpha_composite.h"
#include "e2e/support/dialog_support.h"
#include "e2e/support/saver_process.h"
#include "e2e/support/show_support.h"
#include "e2e/support/soak_support.h"

using namespace e2e;

namespace {

// tests/fixtures/imaging/half.png: alpha by column, straight colour by row.
constexpr uint8_t kHalfAlpha[8] = {0, 1, 64, 127, 128, 200, 254, 255};
// One straight colour per row, red in the high byte. HalfPng sets the column's alpha above it: (2,
// 1) gives 64 << 24 | 0x00FF00 = 0x4000FF00.
constexpr uint32_t kHalfRows[4] = {0xFF0000, 0x00FF00, 0x0A14FA, 0xC89664};
uint32_t HalfPng(int x, int y) { return uint32_t(kHalfAlpha[x]) << 24 | kHalfRows[y]; }
// Every alpha from 0 to 255 across, colours changing down and across.
uint32_t EveryAlpha(int x, int y) {
  // x becomes the alpha unmasked, so the width may not pass 256; y must stay within 255, or 255 -
  // y turns negative and fills the upper bytes. Red wraps instead: y = 60 gives 300 & 0xFF = 44.
  return uint32_t(x) << 24 | uint32_t((y * 5) & 0xFF) << 16 | uint32_t((x * 3 + y) & 0xFF) << 8 | uint32_t(255 - y);
}

// The pixel expected where argb lies over beneath. It goes through OverStraight, so expectations
// share its rounding and can be compared without a tolerance. The top byte stays 0, as no alpha is
// left in the result.
uint32_t Over(uint32_t argb, uint32_t beneath) {
  const uint8_t a = uint8_t(argb >> 24);
  uint32_t out = 0;
  for (int shift : {0, 8, 16})
    out |= uint32_t(sorvane::OverStraight(uint8_t(argb >> shift), uint8_t(beneath >> shift), a)) << shift;
  return out;
}

struct AlphaCase {
  const char* name;
  int width, height;
  // Takes coordinates relative to the picture's own top left corner, and gives alpha in the top
  // byte with straight colour below.
  uint32_t (*argb)(int, int);
  bool fixture;  // half.png itself, else written by the system's encoder
};

TEST(ImagingAlpha, AtFullStrengthAHalfTransparentPngLiesExactlyOverTheDesktop) {
  if (GetSystemMetrics(SM_CXSCREEN) != 1024 || GetSystemMetrics(SM_CYSCREEN) != 768)
    GTEST_SKIP() << "placements below are for a 1024 x 768 screen";
  const AlphaCase cases[] = {
      {"half.png", 8, 4, HalfPng, true},
      {"every alpha", 256, 192, EveryAlpha, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each round has its own desktop, folder and saver. The saver is declared last of the three
    // and so destroyed first, even when an ASSERT leaves the test early.
    DesktopWindow desktop;
    SaverFolder folder;
    const std::wstring pics = folder.MakeSubfolder(L"pics");
    if (c.fixture)
      ASSERT_TRUE(CopyFileW((WinPath(SORVANE_TEST_FIXTURES) + L"\\imaging\\half.png").c_str(),
                            (pics + L"\\half.png").c_str(), FALSE));
    else
      folder.WriteFile(L"pics\\alpha.png", AlphaPngBytes(c.width, c.height, c.argb));
    ShowSettings settings;
    settings.folder = pics;
    settings.sizeMode = 0;     // own size, centred
    settings.emergeCuts = 1;   // strengths 0, 100, 100, 0
    settings.emergeDegree = 100;
    WriteSettingsFile(folder, settings);
    // Both sizes are even, so the picture sits exactly in the middle.
    const int left = (1024 - c.width) / 2, top = (768 - c.height) / 2;
    // Expected screen colour at any point. For half.png left is 508 and top 382, so screen (510,
    // 383) is picture pixel (2, 1), alpha 64 over DesktopColour(510, 383). Outside the picture the
    // bare desktop must show.
    auto want = [&](int x, int y) {
      const bool inside = x >= left && x < left + c.width && y >= top && y < top + c.height;
      return inside ? Over(c.argb(x - left, y - top), DesktopColour(x, y)) : DesktopColour(x, y);
    };
    // Counts differing pixels, over the picture's rectangle alone or over the whole screen. The
    // first one in row order is described in *first, which is left untouched when nothing differs.
    auto mismatches = [&](const Screenshot& shot, bool insideOnly, std::string* first) {
      int bad = 0;
      for (int y = insideOnly ? top : 0; y < (insideOnly ? top + c.height : shot.height); ++y)
        for (int x = insideOnly ? left : 0; x < (insideOnly ? left + c.width : shot.width); ++x)
          if (shot.At(x, y) != want(x, y) && bad++ == 0 && first) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "(%d, %d) is %06x, not %06x", x, y, shot.At(x, y), want(x, y));
            *first = buf;
          }
      return bad;
    };

    SaverProcess saver(folder, L"/s");
    const HWND show = saver.WaitForWindow(kShowCaption, kStarts);
    ASSERT_NE(show, nullptr);
    Screenshot shot;
    bool full = false;
    // The picture comes and goes, so looks are repeated until one matches exactly. That same shot
    // is kept for the checks after the loop. The unsigned tick subtraction holds even if the
    // counter wraps.
    for (const DWORD start = GetTickCount(); !full && GetTickCount() - start < kStarts;) {
      shot = TakeScreenshot();
      // Only the picture's rectangle decides here, so a fault around it is reported by the
      // whole-screen check below and not as a picture that never appeared.
      full = mismatches(shot, true, nullptr) == 0;
      if (!full) PumpMessages(20);
    }
    std::string where;
    // Fills in the place of the first difference for the failure text; after a match it leaves the
    // string empty.
    mismatches(shot, true, &where);
    ASSERT_TRUE(full) << "the picture never showed exactly over the desktop; last look: " << where;
    EXPECT_EQ(mismatches(shot, false, &where), 0) << "around the picture: " << where;
    // The show is brought to the front first, so that the key press goes to it.
    SetForegroundWindow(show);
    PressKey(VK_SPACE);
    EXPECT_TRUE(saver.WaitForExit(kReacts)) << "a key press did not end the show";
  }
}

// The names are wide literals here but bytes of code page 932 in the settings file, as is the
// folder path.
std::string Key(const wchar_t* name) { return ToCp932(name); }

// The settings file naming a folder, every kind on.
std::string SettingsBytes(const std::wstring& folder) {
  std::string f = "[Section]\r\n";
  f += Key(L"画像ﾁｪﾝｼﾞ") + "= 0\r\n";
  f += Key(L"画像のｻｲｽﾞ") + "= 1\r\n";
  f += Key(L"画像のﾌｫﾙﾀﾞ") + "=" + ToCp932(folder) + "\r\n";
  // Kinds 0 to 3, a digit added to the common name; the fifth kind has its own line at the end,
  // ending in _4.
  for (int k = 0; k < 4; ++k) f += Key(L"画像種類_") + char('0' + k) + "= 1\r\n";
  f += Key(L"浮き出るｶｯﾄ数") + "= 20\r\n";
  f += Key(L"浮き出る度合い") + "= 100\r\n";
  f += Key(L"画像種類_4") + "= 1\r\n";
  return f;
}

// Spots are measured in fifteenths of a pixel: 1500 by 1125 is a box of 100 x 75 pixels. The
// offsets given to ColourInSpot are whole pixels.
const Spot kThumbnail{Panel::Left, 2880, 780, 1500, 1125};
const Spot kSizeLabel{Panel::Left, 2880, 540, 1515, 195};
const Spot kCounter{Panel::Left, 1920, 660, 495, 255};
constexpr COLORREF kBoxBackground = RGB(0xE0, 0xE0, 0xE0);

// A COLORREF keeps red in its low byte, so printing it raw would reverse the channels. This way
// RGB(200, 0, 0) reads C80000.
std::string Hex(COLORREF c) {
  char b[16];
  std::snprintf(b, sizeof b, "%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
  return b;
}

// What a label shows, pixel for pixel, once the dialog has painted what it was told.
std::vector<COLORREF> LabelPixels(const DialogDriver& d, const Spot& s) {
  // Without RDW_INVALIDATE this forces only painting that is already due, in the dialog and its
  // child windows.
  RedrawWindow(d.hwnd(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  std::vector<COLORREF> out;
  for (int y = 0; y < s.height / 15; ++y)
    for (int x = 0; x < s.width / 15; ++x) out.push_back(d.ColourInSpot(s, x, y));
  return out;
}

// The same label read until two looks agree: a settled paint.
std::vector<COLORREF> SettledLabel(const DialogDriver& d, const Spot& s) {
  // On a difference the comma expression keeps the newer look as last and returns false. Looks A,
  // B, B thus end at the third and return B. If the wait runs out, the latest look is returned all
  // the same.
  std::vector<COLORREF> last = LabelPixels(d, s), now;
  WaitUntil([&] { return (now = LabelPixels(d, s)) == last || (last = now, false); }, kReacts);
  return now;
}

// The folder is declared before the saver, so the process object is destroyed before the folder
// its program works in.
struct Opened {
  SaverFolder folder;
  std::unique_ptr<SaverProcess> saver;
  HWND dialog = nullptr;
};

// Files and settings are all written before the saver starts, so its dialog opens on a finished
// folder. The dialog stays null if no window appears in time; callers check that before building a
// driver.
void OpenOver(Opened& o, const std::vector<std::pair<std::wstring, std::string>>& files) {
  const std::wstring dir = o.folder.MakeSubfolder(L"pics");
  for (const auto& [name, bytes] : files) o.folder.WriteFile(L"pics\\" + name, bytes);
  o.folder.WriteFile(L"Sorvane.ini", SettingsBytes(dir));
  o.saver = std::make_unique<SaverProcess>(o.folder, L"/c");
  o.dialog = o.saver->WaitForWindow(kDialogCaption, kStarts);
}

TEST(ImagingAlpha, TheDialogCountsPngAndTiffAndThePngsThumbnailLiesOverTheBoxBackground) {
  // A dialog over two BMP files of the same sizes shows what the labels must read.
  Opened bmp;
  // Same sizes in the same order as the PNG and TIFF below, so the label pictures taken here serve
  // as the reference and no text has to be read.
  OpenOver(bmp, {{L"a.bmp", BmpBytes(40, 30, RGB(0, 0, 200))}, {L"b.bmp", BmpBytes(30, 40, RGB(200, 0, 0))}});
  ASSERT_NE(bmp.dialog, nullptr) << "no settings window";
  std::vector<COLORREF> twoFiles, size40x30, size30x40;
  {
    DialogDriver d(bmp.dialog);
    // The counter is read only once both rows are listed; a settled look alone could still be of
    // an earlier count.
    ASSERT_TRUE(WaitUntil([&] { return d.ListRows().size() == 2; }, kReacts));
    twoFiles = SettledLabel(d, kCounter);
    // Kept so that the first click can be seen to change the label. SettledLabel by itself could
    // agree twice on the old text.
    const std::vector<COLORREF> unselected = SettledLabel(d, kSizeLabel);
    d.ClickListRow(0);
    ASSERT_TRUE(WaitUntil([&] { return LabelPixels(d, kSizeLabel) != unselected; }, kReacts));
    size40x30 = SettledLabel(d, kSizeLabel);
    d.ClickListRow(1);
    // Also proves that the two references differ, without which the later comparisons could pass
    // on the wrong size.
    ASSERT_TRUE(WaitUntil([&] { return LabelPixels(d, kSizeLabel) != size40x30; }, kReacts))
        << "the size label must tell the two sizes apart";
    size30x40 = SettledLabel(d, kSizeLabel);
    PostMessageW(bmp.dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(bmp.saver->WaitForExit(kReacts));
  }

  // 40 x 30: the left third clear, the middle third half through, the rest opaque blue.
  auto alpha = [](int x, int) -> uint32_t { return x < 14 ? 0u : x < 27 ? 128u : 255u; };
  Opened modern;
  // Every pixel is blue, even the clear ones, so a thumbnail that ignored alpha would show blue
  // where the box background belongs. Columns 0 to 13 are clear, 14 to 26 half through, 27 to 39
  // opaque.
  OpenOver(modern, {{L"a.png", AlphaPngBytes(40, 30, [&](int x, int y) { return alpha(x, y) << 24 | 0x0000C8u; })},
                    {L"b.tif", TiffBytes(30, 40, RGB(200, 0, 0))}});
  ASSERT_NE(modern.dialog, nullptr) << "no settings window";
  DialogDriver d(modern.dialog);
  const std::vector<std::wstring> rows = {L"a.png", L"b.tif"};
  ASSERT_TRUE(WaitUntil([&] { return d.ListRows() == rows; }, kReacts)) << d.ListRows().size() << " rows";
  EXPECT_TRUE(WaitUntil([&] { return LabelPixels(d, kCounter) == twoFiles; }, kReacts))
      << "the counter does not read as for two files";

  d.ClickListRow(0);
  EXPECT_TRUE(WaitUntil([&] { return d.ThumbnailSize().cx == 100 && d.ThumbnailSize().cy == 75; }, kReacts))
      << d.ThumbnailSize().cx << " x " << d.ThumbnailSize().cy;
  EXPECT_TRUE(WaitUntil([&] { return LabelPixels(d, kSizeLabel) == size40x30; }, kReacts))
      << "the size label does not read 40 * 30";
  // Scaled 2.5 times: clear to x 35, half through to 67.5, opaque beyond.
  const COLORREF half = RGB(sorvane::OverStraight(0, 0xE0, 128), sorvane::OverStraight(0, 0xE0, 128),
                            sorvane::OverStraight(0xC8, 0xE0, 128));
  // dx counts from the thumbnail's left edge. The samples at 30, 40, 62 and 72 keep over four
  // pixels from the borders at 35 and 67.5, where scaling may blend neighbours.
  struct Look {
    int dx;
    COLORREF want;
    const char* what;
  };
  const Look looks[] = {{5, kBoxBackground, "clear"}, {30, kBoxBackground, "clear"}, {40, half, "half through"},
                        {62, half, "half through"},   {72, RGB(0, 0, 200), "opaque"}, {95, RGB(0, 0, 200), "opaque"}};
  // Waits on one opaque pixel, since the size can be right before the picture is painted. The
  // looks that follow are taken once, without waiting.
  EXPECT_TRUE(WaitUntil([&] { return d.ColourInSpot(kThumbnail, 95, 37) == RGB(0, 0, 200); }, kReacts))
      << "the thumbnail never showed the picture";
  for (const Look& l : looks)
    for (int dy : {5, 37, 70}) {
      const COLORREF got = d.ColourInSpot(kThumbnail, l.dx, dy);
      EXPECT_EQ(Hex(got), Hex(l.want)) << l.what << " at " << l.dx << ", " << dy;
    }

  d.ClickListRow(1);
  // 30 x 40 is scaled 2.5 times as well, this time upright: 75 x 100.
  EXPECT_TRUE(WaitUntil([&] { return d.ThumbnailSize().cx == 75 && d.ThumbnailSize().cy == 100; }, kReacts))
      << d.ThumbnailSize().cx << " x " << d.ThumbnailSize().cy;
  EXPECT_TRUE(WaitUntil([&] { return LabelPixels(d, kSizeLabel) == size30x40; }, kReacts))
      << "the size label does not read 30 * 40";
  EXPECT_TRUE(WaitUntil([&] { return d.ColourInSpot(kThumbnail, 37, 50) == RGB(200, 0, 0); }, kReacts))
      << "the TIFF's thumbnail";
  PostMessageW(modern.dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(modern.saver->WaitForExit(kReacts));
}

// A GIF with a transparent colour lies over the box background as a PNG with
// alpha does; a picture too thin for a pixel of thumbnail still takes the box
// and the size label from the picture before.
TEST(ImagingAlpha, TheThumbnailOfATransparentGifAndOfAVeryThinPicture) {
  auto fixture = [](const wchar_t* name) {
    std::string bytes;
    const std::wstring path = WinPath(SORVANE_TEST_FIXTURES) + L"\\imaging\\" + name;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // A fixture that can't be opened comes back as an empty string; the test doesn't stop here.
    if (h == INVALID_HANDLE_VALUE) return bytes;
    char buf[4096];
    DWORD got = 0;
    while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) bytes.append(buf, got);
    CloseHandle(h);
    return bytes;
  };
  Opened o;
  // The names put the rows in the order BMP, PNG, GIF. The BMP goes first to give the thin picture
  // a size and label that it must replace.
  OpenOver(o, {{L"a.bmp", BmpBytes(40, 30, RGB(0, 0, 200))},
               {L"b.png", fixture(L"thin.png")},
               {L"c.gif", fixture(L"transparent.gif")}});
  ASSERT_NE(o.dialog, nullptr) << "no settings window";
  DialogDriver d(o.dialog);
  ASSERT_TRUE(WaitUntil([&] { return d.ListRows().size() == 3; }, kReacts));
  d.ClickListRow(0);
  ASSERT_TRUE(WaitUntil([&] { return d.ThumbnailSize().cx == 100 && d.ThumbnailSize().cy == 75; }, kReacts));
  const std::vector<COLORREF> size40x30 = SettledLabel(d, kSizeLabel);

  // 20000 x 2: a hundred pixels across and none down, as the size rule gives it.
  d.ClickListRow(1);
  // The width sets the scale, 100 / 20000, which leaves 2 / 200 = 0.01 of a pixel down, cut to 0.
  EXPECT_TRUE(WaitUntil([&] { return d.ThumbnailSize().cx == 100 && d.ThumbnailSize().cy == 0; }, kReacts))
      << d.ThumbnailSize().cx << " x " << d.ThumbnailSize().cy << ": the thin picture's thumbnail";
  // There is no reference for this size, so the check is only that the label no longer matches the
  // one for 40 x 30.
  EXPECT_TRUE(WaitUntil([&] { return LabelPixels(d, kSizeLabel) != size40x30; }, kReacts))
      << "the size label still reads the picture before";

  // 8 x 4: the left half transparent, the right half red above blue.
  d.ClickListRow(2);
  // 8 x 4 is scaled 12.5 times, putting the transparent edge at x = 50 and the change from red to
  // blue at y = 25. The looks below lie clear of both lines.
  EXPECT_TRUE(WaitUntil([&] { return d.ThumbnailSize().cx == 100 && d.ThumbnailSize().cy == 50; }, kReacts))
      << d.ThumbnailSize().cx << " x " << d.ThumbnailSize().cy;
  // A red pixel shows that the GIF has been painted; the background colour could not, as an empty
  // box shows it too.
  EXPECT_TRUE(WaitUntil([&] { return d.ColourInSpot(kThumbnail, 90, 10) == RGB(250, 20, 20); }, kReacts))
      << "the GIF's thumbnail never showed";
  struct Look {
    int dx, dy;
    COLORREF want;
  };
  const Look looks[] = {{5, 10, kBoxBackground},  {40, 40, kBoxBackground}, {75, 10, RGB(250, 20, 20)},
                        {95, 8, RGB(250, 20, 20)}, {75, 40, RGB(20, 20, 250)}, {95, 45, RGB(20, 20, 250)}};
  for (const Look& l : looks)
    EXPECT_EQ(Hex(d.ColourInSpot(kThumbnail, l.dx, l.dy)), Hex(l.want)) << "at " << l.dx << ", " << l.dy;
  PostMessageW(o.dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(o.saver->WaitForExit(kReacts));
}

}  // namespace
