// The settings dialog as the user meets it: the window, its controls and what
// the settings file holds after each way of leaving it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>

#include "e2e/support/dialog_support.h"
#include "e2e/support/saver_process.h"
#include "e2e/support/soak_support.h"
#include "win/stand_in_decoder.h"

using namespace e2e;

namespace {

constexpr DWORD kOpen = kStarts;  // a hanging dialog fails here
constexpr DWORD kQuick = kReacts;

// A spot is a panel, then left, top, width and height in fifteenths of a pixel. This one starts
// 5100 / 15 = 340 and 4980 / 15 = 332 pixels into the background and measures 93 by 17.
const Spot kSet{Panel::Background, 5100, 4980, 1395, 255};
const Spot kCancel{Panel::Background, 6600, 4980, 1395, 255};
const Spot kClear{Panel::Left, 2940, 4140, 1395, 255};
const Spot kRandomLabel{Panel::Right, 600, 900, 480, 195};
const Spot kOwnSizeLabel{Panel::Right, 600, 1740, 630, 195};
const Spot kBmpMark{Panel::Left, 3120, 2880, 180, 180};
const Spot kGifMark{Panel::Left, 3120, 3180, 180, 180};
// The fifth kind's mark and its label are separate spots, so a test can show that both switch the
// kind.
const Spot kImagingMark{Panel::Left, 3120, 4425, 180, 180};
const Spot kImagingLabel{Panel::Left, 3360, 4425, 750, 195};

std::string Key(const wchar_t* name) { return ToCp932(name); }

// The defaults the dialog saves when nothing is changed. The numbers carry a leading blank that
// belongs to the value, because the tests compare the file byte for byte. A test copies this,
// alters the fields it expects to change and passes the result to FileBytes.
struct Stored {
  std::string order = " 0", size = " 1", folder, kinds[4] = {" 1", " 1", " 1", " 1"}, cuts = " 20",
              degree = " 100";
  std::optional<std::string> imaging = " 1";  // the fifth kind's key; none in an older version's file
};

// The file as the settings are written: one section, nine keys, then the fifth
// kind's, code page 932.
std::string FileBytes(const Stored& s) {
  std::string f = "[Section]\r\n";
  f += Key(L"画像ﾁｪﾝｼﾞ") + "=" + s.order + "\r\n";
  f += Key(L"画像のｻｲｽﾞ") + "=" + s.size + "\r\n";
  f += Key(L"画像のﾌｫﾙﾀﾞ") + "=" + s.folder + "\r\n";
  // The four kinds share a key name that ends in their number, 0 to 3.
  for (int k = 0; k < 4; ++k) f += Key(L"画像種類_") + char('0' + k) + "=" + s.kinds[k] + "\r\n";
  f += Key(L"浮き出るｶｯﾄ数") + "=" + s.cuts + "\r\n";
  f += Key(L"浮き出る度合い") + "=" + s.degree + "\r\n";
  // Without a value the line is left out altogether, which is not the same as a key with nothing
  // after the equals sign.
  if (s.imaging) f += Key(L"画像種類_4") + "=" + *s.imaging + "\r\n";
  return f;
}

std::string Narrow(const std::wstring& w) { return ToCp932(w); }

class Dialog : public ::testing::Test {
 protected:
  // A folder of pictures beside the saver: two BMP files and a BMP under a JPEG name.
  std::wstring MakePictures() {
    // The sizes give three different thumbnails: 640 x 480, 30 x 20 and 8 x 8 fit a width of 100
    // as 100 x 75, 100 x 67 and 100 x 100. b.bmp is written before a.bmp, so a list in name order
    // cannot come from the order of creation.
    const std::wstring dir = folder.MakeSubfolder(L"pics");
    folder.WriteFile(L"pics\\b.bmp", BmpBytes(30, 20, RGB(200, 0, 0)));
    folder.WriteFile(L"pics\\a.bmp", BmpBytes(640, 480, RGB(0, 0, 200)));
    folder.WriteFile(L"pics\\c.jpg", BmpBytes(8, 8, RGB(0, 200, 0)));
    return dir;
  }

  // The settings naming that folder, written as the file the dialog opens on.
  Stored StorePictures() {
    Stored s;
    s.folder = Narrow(MakePictures());
    folder.WriteFile(L"Sorvane.ini", FileBytes(s));
    return s;
  }

  // Starts the saver (the dialog's own folder unless told) and waits until the
  // dialog is up and has played its opening; false, with the failure told,
  // when no dialog came. A saver opened before is ended first.
  [[nodiscard]] bool Open(const std::wstring& args = L"/c") { return Open(args, folder); }
  [[nodiscard]] bool Open(const std::wstring& args, const SaverFolder& in) {
    saver.reset();
    saver.emplace(in, args);
    EXPECT_TRUE(saver->started()) << "the saver did not start";
    w = saver->WaitForWindow(kDialogCaption, kOpen);
    d = DialogDriver(w);
    EXPECT_NE(w, nullptr) << "no settings window";
    if (w == nullptr) return false;
    PumpMessages(300);  // the first paint and the opening animation
    return true;
  }

  void Cancel() {
    d.Click(kCancel);
    EXPECT_TRUE(saver->WaitForExit(kQuick)) << "cancel did not end the dialog";
  }

  // Centred on the screen, with the background as its client area.
  void ExpectPlacedAsDesigned() const {
    EXPECT_EQ(d.ClientSize().cx, 549);
    EXPECT_EQ(d.ClientSize().cy, 397);
    RECT r{};
    GetWindowRect(w, &r);
    EXPECT_NEAR((r.left + r.right) / 2.0, GetSystemMetrics(SM_CXSCREEN) / 2.0, 1.0);
    EXPECT_NEAR((r.top + r.bottom) / 2.0, GetSystemMetrics(SM_CYSCREEN) / 2.0, 1.0);
  }

  SaverFolder folder;
  std::optional<SaverProcess> saver;  // ends before the folder goes
  HWND w = nullptr;                   // the dialog
  DialogDriver d{nullptr};
};

TEST_F(Dialog, OpensCentredWithTheBackgroundAsItsClientArea) {
  ASSERT_TRUE(Open());
  ExpectPlacedAsDesigned();
  // The defaults show: the cut bar at 20 and the strength bar at 100, no files.
  EXPECT_EQ(d.ScrollValueAt(0), 20);
  EXPECT_EQ(d.ScrollValueAt(1), 100);
  EXPECT_TRUE(d.ListRows().empty());
  // Not in the task bar: the dialog has an owner.
  EXPECT_NE(GetWindow(w, GW_OWNER), nullptr);
  Cancel();
}

TEST_F(Dialog, CancelAndTheCloseBoxLeaveTheFileAsItWas) {
  const std::string before = FileBytes(Stored{});
  folder.WriteFile(L"Sorvane.ini", before);
  for (int way = 0; way < 2; ++way) {
    ASSERT_TRUE(Open());
    d.Click(kRandomLabel);  // a change that must not reach the file
    if (way == 0)
      d.Click(kCancel);
    else
      PostMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(saver->WaitForExit(kQuick)) << "way " << way;
    EXPECT_EQ(saver->ExitCode(), 0u);
    EXPECT_EQ(folder.ReadFile(L"Sorvane.ini"), before) << "way " << way;
  }
}

TEST_F(Dialog, SetWritesTheNineKeysWithTheChosenValues) {
  ASSERT_TRUE(Open());
  d.Click(kRandomLabel);
  d.Click(kOwnSizeLabel);
  d.Click(kGifMark);
  // One page right on the cut bar, one page left on the strength bar, as the
  // bars report a click beside their thumbs.
  d.ScrollBy(0, SB_PAGERIGHT);
  d.ScrollBy(1, SB_PAGELEFT);
  WaitUntil([&] { return d.ScrollValueAt(0) == 22 && d.ScrollValueAt(1) == 90; }, kQuick);
  EXPECT_EQ(d.ScrollValueAt(0), 22);
  EXPECT_EQ(d.ScrollValueAt(1), 90);
  d.Click(kSet);
  ASSERT_TRUE(saver->WaitForExit(kQuick));
  Stored want;
  want.order = " 1";
  want.size = " 0";
  want.kinds[1] = " 0";
  want.cuts = " 22";
  want.degree = " 90";
  EXPECT_EQ(folder.ReadFile(L"Sorvane.ini"), FileBytes(want));
}

TEST_F(Dialog, AFailedSaveIsToldAndTheDialogStaysOpen) {
  // Neither the file beside the saver nor the per-user one can be written.
  folder.MakeSubfolder(L"Sorvane.ini");
  folder.WriteFile(L"appdata\\Sorvane", "not a folder");
  const AppDataRedirect appData(folder.appData());
  ASSERT_TRUE(Open());
  d.Click(kSet);
  const HWND box = saver->WaitForWindow(L"Sorvane", kQuick);
  ASSERT_NE(box, nullptr) << "no message about the failed save";
  EXPECT_TRUE(saver->Running());
  EXPECT_TRUE(IsWindow(w));
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  WaitUntil([&] { return !IsWindow(box); }, kQuick);
  PumpMessages(300);
  EXPECT_TRUE(saver->Running()) << "the dialog must stay after the message";
  EXPECT_TRUE(IsWindowVisible(w));
  Cancel();
}

// The texts a message box shows.
std::vector<std::wstring> TextsOf(HWND box) {
  std::vector<std::wstring> texts;
  // Walks the direct children, among them the button, so a caller has to search the texts instead
  // of relying on a position.
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    texts.push_back(WindowCaption(child));
  return texts;
}

TEST_F(Dialog, ASaveIntoThePerUserFileSaysWhereAndCloses) {
  folder.MakeSubfolder(L"Sorvane.ini");  // the file beside the saver cannot be written
  folder.MakeSubfolder(L"appdata");
  const AppDataRedirect appData(folder.appData());
  ASSERT_TRUE(Open());
  d.Click(kSet);
  const HWND box = saver->WaitForWindow(L"Sorvane", kQuick);
  ASSERT_NE(box, nullptr) << "the dialog closed without saying where the settings went";
  const std::vector<std::wstring> texts = TextsOf(box);
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::wstring& t) {
    return t.find(L"appdata\\Sorvane\\Sorvane.ini") != std::wstring::npos;
  })) << "the message names the per-user file";
  EXPECT_TRUE(saver->Running());
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(saver->WaitForExit(kQuick)) << "the dialog closes once the message is read";
  EXPECT_EQ(folder.ReadFile(L"appdata\\Sorvane\\Sorvane.ini"), FileBytes(Stored{}));
}

TEST_F(Dialog, StoredValuesShowInTheControls) {
  const std::wstring pics = MakePictures();
  struct Case { const char* cuts; const char* degree; int cutBar, degreeBar; };
  const Case cases[] = {{" 33", " 70", 33, 70}, {" 5", " 120", 10, 100}};  // outside: the nearer end
  for (const auto& c : cases) {
    Stored s;
    s.folder = Narrow(pics);
    s.cuts = c.cuts;
    s.degree = c.degree;
    folder.WriteFile(L"Sorvane.ini", FileBytes(s));
    ASSERT_TRUE(Open());
    EXPECT_EQ(d.ListRows(), (std::vector<std::wstring>{L"a.bmp", L"b.bmp", L"c.jpg"}));
    EXPECT_EQ(d.ScrollValueAt(0), c.cutBar);
    EXPECT_EQ(d.ScrollValueAt(1), c.degreeBar);
    Cancel();
  }
}

TEST_F(Dialog, AKindSwitchRescansTheFolder) {
  StorePictures();
  ASSERT_TRUE(Open());
  d.Click(kBmpMark);
  WaitUntil([&] { return d.ListRows() == std::vector<std::wstring>{L"c.jpg"}; }, kQuick);
  EXPECT_EQ(d.ListRows(), (std::vector<std::wstring>{L"c.jpg"}));
  d.Click(kBmpMark);
  WaitUntil([&] { return d.ListRows().size() == 3; }, kQuick);
  EXPECT_EQ(d.ListRows().size(), 3u);
  Cancel();
}

// Formats Wine has no decoder for stand in through decoders that exist only in
// the registry: they are listed by the extensions they declare.
TEST_F(Dialog, TheFifthKindListsPngTiffAndWhatDecodersDeclareAndItsKeyFollowsTheNine) {
  const sorvane::testing::StandInDecoder heif(L"{5D4A7C4E-5A0B-4C1D-9E2F-000000000020}", L"Stand-in HEIF Decoder",
                                              L".heic,.heif");
  const sorvane::testing::StandInDecoder webp(L"{5D4A7C4E-5A0B-4C1D-9E2F-000000000021}", L"Stand-in WebP Decoder",
                                              L".webp");
  ASSERT_TRUE(heif.ok() && webp.ok());
  const std::wstring dir = folder.MakeSubfolder(L"modern");
  folder.WriteFile(L"modern\\a.png", PngBytes(40, 30, RGB(0, 200, 0)));
  folder.WriteFile(L"modern\\b.tif", TiffBytes(30, 40, RGB(200, 0, 0)));
  folder.WriteFile(L"modern\\c.tiff", TiffBytes(8, 8, RGB(0, 0, 200)));
  folder.WriteFile(L"modern\\d.heic", "stand-in");
  folder.WriteFile(L"modern\\e.webp", "stand-in");
  folder.WriteFile(L"modern\\f.bmp", BmpBytes(8, 8, RGB(0, 200, 0)));
  folder.WriteFile(L"modern\\g.txt", "not a picture");
  Stored s;
  s.folder = Narrow(dir);
  s.imaging.reset();  // an older version's file: the nine keys and no more
  folder.WriteFile(L"Sorvane.ini", FileBytes(s));
  ASSERT_TRUE(Open());
  const std::vector<std::wstring> all = {L"a.png", L"b.tif", L"c.tiff", L"d.heic", L"e.webp", L"f.bmp"};
  WaitUntil([&] { return d.ListRows() == all; }, kQuick);
  EXPECT_EQ(d.ListRows(), all) << "the missing key means on";
  d.Click(kImagingMark);
  WaitUntil([&] { return d.ListRows() == std::vector<std::wstring>{L"f.bmp"}; }, kQuick);
  EXPECT_EQ(d.ListRows(), (std::vector<std::wstring>{L"f.bmp"}));
  d.Click(kImagingLabel);  // the label does what the mark does
  WaitUntil([&] { return d.ListRows() == all; }, kQuick);
  EXPECT_EQ(d.ListRows(), all);
  d.Click(kImagingMark);
  WaitUntil([&] { return d.ListRows().size() == 1; }, kQuick);
  d.Click(kSet);
  ASSERT_TRUE(saver->WaitForExit(kQuick));
  Stored want = s;
  want.imaging = " 0";
  EXPECT_EQ(folder.ReadFile(L"Sorvane.ini"), FileBytes(want)) << "the nine keys as before, then the new one";
}

TEST_F(Dialog, ClickingARowShowsItsThumbnail) {
  StorePictures();
  ASSERT_TRUE(Open());
  EXPECT_EQ(d.ThumbnailSize().cx, 100);
  EXPECT_EQ(d.ThumbnailSize().cy, 100);
  struct Case { int row; LONG w, h; };
  for (const Case c : {Case{0, 100, 75}, Case{1, 100, 67}, Case{2, 100, 100}}) {
    d.ClickListRow(c.row);
    WaitUntil([&] { return d.ThumbnailSize().cx == c.w && d.ThumbnailSize().cy == c.h; }, kQuick);
    EXPECT_EQ(d.ThumbnailSize().cx, c.w) << "row " << c.row;
    EXPECT_EQ(d.ThumbnailSize().cy, c.h) << "row " << c.row;
  }
  Cancel();
}

TEST_F(Dialog, ClearThenSetStoresAnEmptyFolder) {
  const Stored s = StorePictures();
  ASSERT_TRUE(Open());
  d.Click(kClear);
  WaitUntil([&] { return d.ListRows().empty(); }, kQuick);
  EXPECT_TRUE(d.ListRows().empty());
  d.Click(kSet);
  ASSERT_TRUE(saver->WaitForExit(kQuick));
  Stored want = s;
  want.folder.clear();
  EXPECT_EQ(folder.ReadFile(L"Sorvane.ini"), FileBytes(want));
}

// The skin as drawn at 96 DPI, read back from the screen.
std::wstring SkinFile(const wchar_t* name) {
  // The fixtures folder lies two levels below the one that holds resources, so the expected pixels
  // come from the skin's own bitmaps.
  return WinPath(SORVANE_TEST_FIXTURES) + L"\\..\\..\\resources\\" + name;
}

// Writes a colour as red, green, blue, so that a failed comparison can be read: RGB(0, 0, 200)
// becomes 0000C8. A COLORREF printed as a number would have its red in the lowest byte.
std::string Hex(COLORREF c) {
  char b[16];
  snprintf(b, sizeof b, "%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
  return b;
}

TEST_F(Dialog, TheSkinShowsItsBitmapsUnchangedWhereverSampled) {
  const Bitmap24 texture = ReadBmp(SkinFile(L"skin_texture.bmp"));
  const Bitmap24 raised = ReadBmp(SkinFile(L"skin_plate_raised.bmp"));
  const Bitmap24 pressed = ReadBmp(SkinFile(L"skin_plate_pressed.bmp"));
  const Bitmap24 on = ReadBmp(SkinFile(L"skin_option_on.bmp"));
  const Bitmap24 off = ReadBmp(SkinFile(L"skin_option_off.bmp"));
  ASSERT_EQ(texture.width, 555);
  ASSERT_EQ(texture.height, 20);
  ASSERT_EQ(raised.width, 95);
  ASSERT_EQ(on.width, 13);

  ASSERT_TRUE(Open());
  // Painting happens on the dialog's own time: a few of the pixels below are
  // awaited first.
  WaitUntil(
      [&] {
        return d.ScreenColour({2, 2}) == texture.At(0, 0) && d.ScreenColour({16, 16}) == texture.At(0, 0) &&
               d.ScreenColour({546, 320}) == texture.At(544 % 555, 318 % 20);
      },
      kQuick);
  // The background's texture, tiled from the top-left of its inner area, where
  // no control covers it: beside the link, and between the panels.
  for (POINT p : {POINT{2, 2}, POINT{3, 394}, POINT{330, 100}, POINT{546, 320}, POINT{200, 380}}) {
    const POINT inner{p.x - 2, p.y - 2};
    EXPECT_EQ(Hex(d.ScreenColour(p)), Hex(texture.At(inner.x % 555, inner.y % 20))) << p.x << "," << p.y;
  }
  // The panels are tiled from their own corners.
  EXPECT_EQ(Hex(d.ScreenColour({16, 16})), Hex(texture.At(0, 0)));
  EXPECT_EQ(Hex(d.ScreenColour({340 + 190, 16 + 270})), Hex(texture.At(190, 270 % 20)));

  // The set button's plate, raised, along its top two rows (above the label).
  const Spot setPlate{Panel::Background, 5100, 4920, 1425, 330};
  WaitUntil([&] { return d.ColourInSpot(setPlate, 50, 1) == raised.At(50, 1); }, kQuick);
  for (int x : {1, 50, 93})
    for (int y : {0, 1}) EXPECT_EQ(Hex(d.ColourInSpot(setPlate, x, y)), Hex(raised.At(x, y))) << x << "," << y;

  // The order marks: sequential selected, random not; a click on the label swaps them.
  const Spot sequential{Panel::Right, 360, 600, 195, 195};
  const Spot random{Panel::Right, 360, 900, 195, 195};
  for (int x = 0; x < 13; x += 3) {
    EXPECT_EQ(Hex(d.ColourInSpot(sequential, x, 6)), Hex(on.At(x, 6))) << x;
    EXPECT_EQ(Hex(d.ColourInSpot(random, x, 6)), Hex(off.At(x, 6))) << x;
  }
  d.Click(kRandomLabel);
  WaitUntil(
      [&] { return d.ColourInSpot(sequential, 6, 6) == off.At(6, 6) && d.ColourInSpot(random, 6, 6) == on.At(6, 6); },
      kQuick);
  EXPECT_EQ(Hex(d.ColourInSpot(sequential, 6, 6)), Hex(off.At(6, 6)));
  EXPECT_EQ(Hex(d.ColourInSpot(random, 6, 6)), Hex(on.At(6, 6)));

  // Pressing the cancel label shows the pressed plate; the release cancels.
  const Spot cancelPlate{Panel::Background, 6600, 4920, 1425, 330};
  d.Press(kCancel, true);
  WaitUntil([&] { return d.ColourInSpot(cancelPlate, 50, 1) == pressed.At(50, 1); }, kQuick);
  for (int x : {1, 50, 93}) EXPECT_EQ(Hex(d.ColourInSpot(cancelPlate, x, 1)), Hex(pressed.At(x, 1))) << x;
  d.Press(kCancel, false);
  EXPECT_TRUE(saver->WaitForExit(kQuick));
  EXPECT_FALSE(folder.Exists(L"Sorvane.ini"));
}

TEST_F(Dialog, TheThumbnailShowsThePicture) {
  StorePictures();
  ASSERT_TRUE(Open());
  d.ClickListRow(0);  // a.bmp, 640 x 480 of one blue
  const Spot thumbnail{Panel::Left, 2880, 780, 1500, 1125};
  WaitUntil([&] { return d.ColourInSpot(thumbnail, 97, 37) == RGB(0, 0, 200); }, kQuick);
  EXPECT_EQ(Hex(d.ColourInSpot(thumbnail, 50, 37)), Hex(RGB(0, 0, 200)));
  EXPECT_EQ(Hex(d.ColourInSpot(thumbnail, 97, 37)), Hex(RGB(0, 0, 200))) << "inside the raised edge";
  EXPECT_NE(Hex(d.ColourInSpot(thumbnail, 99, 37)), Hex(RGB(0, 0, 200))) << "the raised edge";
  Cancel();
}

TEST_F(Dialog, TheLinkWandersThroughColoursOnTheGrid) {
  ASSERT_TRUE(Open());
  // The link's underline: the row under its text where nearly every pixel is ink.
  const Bitmap24 texture = ReadBmp(SkinFile(L"skin_texture.bmp"));
  ASSERT_EQ(texture.width, 555);
  const int left = 2 + 2880 / 15, top = 2 + 5460 / 15;
  auto differs = [&](int x, int y) {
    const COLORREF a = d.ScreenColour({x, y}), b = texture.At((x - 2) % 555, (y - 2) % 20);
    return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
               std::abs(GetBValue(a) - GetBValue(b)) > 12;
  };
  int underline = -1;
  // The colour may stand near the texture's grey for a while.
  WaitUntil(
      [&] {
        for (int y = top + 6; y < top + 20 && underline < 0; ++y) {
          int ink = 0;
          for (int x = left + 2; x < left + 150; x += 4) ink += differs(x, y);
          if (ink >= 34) underline = y;
        }
        return underline >= 0;
      },
      kQuick);
  ASSERT_GE(underline, 0) << "no underline found under the link";
  std::vector<COLORREF> seen;
  // A dozen looks at least, and on until the colour has changed.
  for (int i = 0; i < 12 || (seen.size() < 2 && i < 12 + int(kQuick / 120)); ++i) {
    const COLORREF c = d.ScreenColour({left + 40, underline});
    for (int v : {int(GetRValue(c)), int(GetGValue(c)), int(GetBValue(c))})
      EXPECT_TRUE(v % 10 == 0 && v <= 250) << Hex(c);
    if (std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
    PumpMessages(120);
  }
  EXPECT_GE(seen.size(), 2u) << "the link's colour does not change";
  Cancel();
}

// The pointer the system shows now.
HCURSOR ShownPointer() {
  CURSORINFO info{};
  // The call fails unless the size is filled in. It is used because it reports the pointer on the
  // screen even when another process has set it.
  info.cbSize = sizeof info;
  return GetCursorInfo(&info) ? info.hCursor : nullptr;
}

TEST_F(Dialog, TheHandShowsOverWhatReactsAndOnlyThere) {
  ASSERT_TRUE(Open());
  struct Case { POINT client; bool hand; };
  const Case cases[] = {
      {{2 + (5100 + 700) / 15, 2 + (4980 + 120) / 15}, true},   // the set label
      {{2 + (5100 + 30) / 15, 2 + (4920 + 30) / 15}, false},    // its plate's margin
      {{340 + (600 + 200) / 15, 16 + (900 + 90) / 15}, true},   // the random label
      {{340 + (180 + 800) / 15, 16 + (180 + 120) / 15}, false}, // a heading
      {{16 + (180 + 1200) / 15, 16 + (1020 + 1500) / 15}, true}, // the file list
      {{330, 100}, false},                                      // the background
  };
  // One pointer over everything that reacts, another wherever nothing does.
  HCURSOR hand = nullptr;
  std::vector<HCURSOR> plain;
  // The cases take turns, so each one's pointer differs from the one before: that
  // is what a move that has been taken looks like.
  auto moveTo = [&](POINT client) {
    ClientToScreen(w, &client);
    SetCursorPos(client.x, client.y);
    Responds(w, kQuick);
  };
  moveTo(cases[std::size(cases) - 1].client);
  PumpMessages(200);
  HCURSOR before = ShownPointer();
  for (const auto& c : cases) {
    moveTo(c.client);
    WaitUntil([&] { return ShownPointer() != before; }, 5000);
    PumpMessages(200);
    const HCURSOR shown = ShownPointer();
    before = shown;
    ASSERT_NE(shown, nullptr);
    if (!c.hand) {
      plain.push_back(shown);
    } else if (!hand) {
      hand = shown;
    } else {
      EXPECT_EQ(shown, hand) << c.client.x << "," << c.client.y;
    }
  }
  for (HCURSOR p : plain) EXPECT_NE(p, hand);
  Cancel();
}

TEST_F(Dialog, ACancelledBrowseChangesNothing) {
  const Stored s = StorePictures();
  ASSERT_TRUE(Open());
  ASSERT_EQ(d.ListRows().size(), 3u);
  d.Click(Spot{Panel::Left, 180, 660, 1635, 255});  // "ﾌｫﾙﾀﾞで指定..."
  HWND browser = nullptr;
  WaitUntil(
      [&] {
        for (HWND t : saver->TopLevelWindows())
          if (ClassName(t) == L"#32770" && GetWindow(t, GW_OWNER) == w) browser = t;
        return browser != nullptr;
      },
      kOpen);
  ASSERT_NE(browser, nullptr) << "no folder browser";
  EXPECT_FALSE(IsWindowEnabled(w)) << "the browser is modal";
  PostMessageW(browser, WM_COMMAND, IDCANCEL, 0);
  WaitUntil([&] { return !IsWindow(browser) && IsWindowEnabled(w); }, kQuick);
  PumpMessages(300);
  EXPECT_EQ(d.ListRows().size(), 3u) << "the list stays";
  d.Click(kSet);
  ASSERT_TRUE(saver->WaitForExit(kQuick));
  EXPECT_EQ(folder.ReadFile(L"Sorvane.ini"), FileBytes(s)) << "the folder stays";
}

// A drive letter that names no drive here, as an unplugged disk's does.
wchar_t MissingDrive() {
  const DWORD drives = GetLogicalDrives();
  for (wchar_t letter = L'Q'; letter <= L'Y'; ++letter)
    if (!(drives & (1u << (letter - L'A')))) return letter;
  return 0;
}

TEST_F(Dialog, AFolderOnAMissingDriveIsToldAndSavedBackAsStored) {
  const wchar_t drive = MissingDrive();
  ASSERT_NE(drive, 0) << "every drive letter is taken";
  Stored s;
  s.folder = Narrow(std::wstring(1, drive) + L":\\写真");
  const std::string bytes = FileBytes(s);
  folder.WriteFile(L"Sorvane.ini", bytes);
  ASSERT_TRUE(Open());
  const HWND box = saver->WaitForWindow(L"Sorvane", kOpen);
  ASSERT_NE(box, nullptr) << "nothing says that the folder cannot be reached";
  const std::vector<std::wstring> texts = TextsOf(box);
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const std::wstring& t) {
    return t.find(std::wstring(1, drive) + L":\\写真") != std::wstring::npos;
  })) << "the message names the folder";
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  WaitUntil([&] { return !IsWindow(box); }, kQuick);
  EXPECT_TRUE(d.ListRows().empty());
  d.Click(kSet);
  ASSERT_TRUE(saver->WaitForExit(kQuick));
  EXPECT_EQ(folder.ReadFile(L"Sorvane.ini"), bytes) << "the folder survives, byte for byte";
}

// The counter's box, 1 pixel of border each side, holds five of the dialog
// font's widest digits: 11128 and 32767 are shown whole.
TEST(DialogCounter, HoldsFiveDigitsOfTheDialogFont) {
  constexpr int kBoxPixels = 630 / 15;  // the counter's width at 96 dots per inch
  HDC screen = GetDC(nullptr);
  HFONT font = CreateFontW(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"ＭＳ Ｐゴシック");
  ASSERT_NE(font, nullptr);
  HGDIOBJ old = SelectObject(screen, font);
  int widest = 0;
  for (wchar_t digit = L'0'; digit <= L'9'; ++digit) {
    SIZE size{};
    GetTextExtentPoint32W(screen, std::wstring(5, digit).c_str(), 5, &size);
    widest = std::max(widest, int(size.cx));
  }
  SelectObject(screen, old);
  DeleteObject(font);
  ReleaseDC(nullptr, screen);
  EXPECT_GT(widest, 0);
  EXPECT_LE(widest, kBoxPixels - 2) << "five digits take " << widest << " pixels";
  EXPECT_GT(widest, 495 / 15 - 2) << "the old box would have held them: the test shows nothing";
}

// --- by keyboard --------------------------------------------------------

// Keys go to the foreground window: the dialog makes itself so, and the test
// waits for it.
bool InFront(HWND w) {
  // Windows may refuse or delay the change of the foreground window, so the answer comes from
  // looking at which window is in front.
  SetForegroundWindow(w);
  return WaitUntil([&] { return GetForegroundWindow() == w; }, kOpen);
}

constexpr COLORREF kFocusMark = RGB(78, 112, 147);
const Spot kSetPlate{Panel::Background, 5100, 4920, 1425, 330};

TEST_F(Dialog, KeysAloneMoveTheBarsAndSave) {
  ASSERT_TRUE(Open());
  ASSERT_TRUE(InFront(w));
  EXPECT_NE(Hex(d.ColourInSpot(kSetPlate, -2, 10)), Hex(kFocusMark)) << "no mark before a key";
  TypeKeys(Repeat(VK_TAB, 3) + Repeat(VK_RIGHT, 2));  // the cut bar, two steps right
  EXPECT_TRUE(WaitUntil([&] { return d.ScrollValueAt(0) == 22; }, kQuick)) << d.ScrollValueAt(0);
  TypeKeys(Repeat(VK_TAB, 1) + Repeat(VK_PRIOR, 1));  // the strength bar, a page left
  EXPECT_TRUE(WaitUntil([&] { return d.ScrollValueAt(1) == 90; }, kQuick)) << d.ScrollValueAt(1);
  TypeKeys(Repeat(VK_TAB, 9));  // past the folder button, the list, four kinds, clear and the fifth kind: set
  EXPECT_TRUE(WaitUntil([&] { return d.ColourInSpot(kSetPlate, -2, 10) == kFocusMark; }, kQuick))
      << "the focus mark round the set button: " << Hex(d.ColourInSpot(kSetPlate, -2, 10));
  EXPECT_EQ(Hex(d.ColourInSpot(kSetPlate, 95 + 1, 10)), Hex(kFocusMark)) << "its right side";
  TypeKeys({{VK_RETURN}});
  ASSERT_TRUE(saver->WaitForExit(kQuick)) << "Enter on the set button did not close the dialog";
  Stored want;
  want.cuts = " 22";
  want.degree = " 90";
  EXPECT_EQ(folder.ReadFile(L"Sorvane.ini"), FileBytes(want));
}

TEST_F(Dialog, ArrowsInTheListPreviewTheRowsAndSpaceSwitchesAKind) {
  const Stored s = StorePictures();
  ASSERT_TRUE(Open());
  ASSERT_TRUE(InFront(w));
  TypeKeys(Repeat(VK_TAB, 6));  // the list
  struct Case { WORD key; LONG w, h; };
  for (const Case c : {Case{VK_DOWN, 100, 75}, Case{VK_DOWN, 100, 67}, Case{VK_END, 100, 100},
                       Case{VK_HOME, 100, 75}}) {
    TypeKeys({{c.key}});
    EXPECT_TRUE(WaitUntil([&] { return d.ThumbnailSize().cx == c.w && d.ThumbnailSize().cy == c.h; }, kQuick))
        << "key " << c.key << ": " << d.ThumbnailSize().cx << " x " << d.ThumbnailSize().cy;
  }
  TypeKeys({{VK_TAB}, {VK_SPACE}});  // BMP off
  EXPECT_TRUE(WaitUntil([&] { return d.ListRows() == std::vector<std::wstring>{L"c.jpg"}; }, kQuick));
  TypeKeys({{VK_ESCAPE}});
  ASSERT_TRUE(saver->WaitForExit(kQuick));
  EXPECT_EQ(folder.ReadFile(L"Sorvane.ini"), FileBytes(s)) << "Esc wrote the file";
}

TEST_F(Dialog, AfterAClickOnARowTheArrowsGoOnInTheList) {
  StorePictures();
  ASSERT_TRUE(Open());
  ASSERT_TRUE(InFront(w));
  d.ClickListRow(0);
  ASSERT_TRUE(WaitUntil([&] { return d.ThumbnailSize().cy == 75; }, kQuick));
  TypeKeys({{VK_DOWN}});
  EXPECT_TRUE(WaitUntil([&] { return d.ThumbnailSize().cy == 67; }, kQuick)) << d.ThumbnailSize().cy;
  TypeKeys({{VK_ESCAPE}});
  EXPECT_TRUE(saver->WaitForExit(kQuick));
}

TEST_F(Dialog, EscAltF4AndCancelByKeyLeaveTheFileAsItWas) {
  const Bitmap24 on = ReadBmp(SkinFile(L"skin_option_on.bmp"));
  ASSERT_EQ(on.width, 13);
  const Spot random{Panel::Right, 360, 900, 195, 195};
  const std::string before = FileBytes(Stored{});
  folder.WriteFile(L"Sorvane.ini", before);
  struct Way { const char* what; std::vector<Keystroke> keys; };
  const Way ways[] = {
      {"Esc", {{VK_ESCAPE}}},
      {"Alt+F4", {{VK_F4, false, true}}},
      {"Shift+Tab to cancel, Space", {{VK_TAB, true}, {VK_TAB, true}, {VK_SPACE}}},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    ASSERT_TRUE(Open());
    ASSERT_TRUE(InFront(w));
    TypeKeys({{VK_TAB}, {VK_RIGHT}});  // random: a change that must not reach the file
    EXPECT_TRUE(WaitUntil([&] { return d.ColourInSpot(random, 6, 6) == on.At(6, 6); }, kQuick));
    TypeKeys(way.keys);
    EXPECT_TRUE(saver->WaitForExit(kQuick));
    EXPECT_EQ(saver->ExitCode(), 0u);
    EXPECT_EQ(folder.ReadFile(L"Sorvane.ini"), before);
  }
}

// --- owned by the Screen Saver settings ----------------------------------

// "/c:HWND", the window's handle as the unsigned decimal Windows writes.
std::wstring OwnedBy(HWND owner) {
  // Window handles have 32 significant bits even in a 64-bit process, so the cut loses nothing.
  // The handle 0x000A0B2C, for example, becomes /c:658220.
  return L"/c:" + std::to_wstring(uint32_t(reinterpret_cast<uintptr_t>(owner)));
}

TEST_F(Dialog, TheGivenWindowOwnsTheDialogAndIsDisabledUntilEveryWayOut) {
  CaptionedWindow settingsWindow(L"Screen Saver settings", WS_OVERLAPPEDWINDOW, 10, 10, 400, 300);
  const HWND owner = settingsWindow.get();
  ASSERT_NE(owner, nullptr);
  ASSERT_TRUE(IsWindowEnabled(owner));
  struct Way { const char* what; bool failingSave; std::function<void(SaverProcess&, HWND)> close; };
  const Way ways[] = {
      {"set", false, [](SaverProcess&, HWND w) { DialogDriver(w).Click(kSet); }},
      {"cancel", false, [](SaverProcess&, HWND w) { DialogDriver(w).Click(kCancel); }},
      {"close box", false, [](SaverProcess&, HWND w) { PostMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0); }},
      {"Esc", false, [](SaverProcess&, HWND w) {
         ASSERT_TRUE(InFront(w));
         TypeKeys({{VK_ESCAPE}});
       }},
      {"a failed save, then the close box", true, [&](SaverProcess& saver, HWND w) {
         DialogDriver(w).Click(kSet);
         const HWND box = saver.WaitForWindow(L"Sorvane", kQuick);
         ASSERT_NE(box, nullptr) << "no message about the failed save";
         EXPECT_FALSE(IsWindowEnabled(owner)) << "while the message is up";
         PostMessageW(box, WM_COMMAND, IDOK, 0);
         EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box); }, kQuick));
         EXPECT_FALSE(IsWindowEnabled(owner)) << "the dialog is still open";
         PostMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0);
       }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    SaverFolder here;
    if (way.failingSave) {
      here.MakeSubfolder(L"Sorvane.ini");
      here.WriteFile(L"appdata\\Sorvane", "not a folder");
    }
    std::optional<AppDataRedirect> appData;
    if (way.failingSave) appData.emplace(here.appData());
    ASSERT_TRUE(Open(OwnedBy(owner), here));
    EXPECT_EQ(GetWindow(w, GW_OWNER), owner);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowEnabled(owner); }, kQuick)) << "the owner takes input";
    ExpectPlacedAsDesigned();  // as without an owner
    way.close(*saver, w);
    EXPECT_TRUE(saver->WaitForExit(kOpen));
    EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(owner) != FALSE; }, kQuick)) << "the owner stays disabled";
    EnableWindow(owner, TRUE);  // the next way starts from an enabled owner whatever happened
    saver.reset();              // ended before its folder goes
  }
}

TEST_F(Dialog, AHandleThatIsNoWindowOpensTheDialogAlone) {
  for (const wchar_t* args : {L"/c:0", L"/c:4294967295", L"/c:4294967296", L"/c:abc"}) {
    SCOPED_TRACE(std::string(args, args + wcslen(args)));
    ASSERT_TRUE(Open(args));
    const HWND owner = GetWindow(w, GW_OWNER);
    ASSERT_NE(owner, nullptr) << "still kept out of the task bar";
    EXPECT_FALSE(IsWindowVisible(owner));
    Cancel();
  }
}

}  // namespace
