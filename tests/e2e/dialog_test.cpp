// The settings dialog as the user meets it: the window, its controls and what
// the settings file holds after each way of leaving it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "e2e/support/dialog_support.h"
#include "e2e/support/saver_process.h"
#include "e2e/support/soak_support.h"

using namespace e2e;

namespace {

constexpr DWORD kOpen = kStarts;  // a hanging dialog fails here
constexpr DWORD kQuick = kReacts;

const Spot kSet{Panel::Background, 5100, 4980, 1395, 255};
const Spot kCancel{Panel::Background, 6600, 4980, 1395, 255};
const Spot kClear{Panel::Left, 2940, 4140, 1395, 255};
const Spot kRandomLabel{Panel::Right, 600, 900, 480, 195};
const Spot kOwnSizeLabel{Panel::Right, 600, 1740, 630, 195};
const Spot kBmpMark{Panel::Left, 3120, 2880, 180, 180};
const Spot kGifMark{Panel::Left, 3120, 3180, 180, 180};

std::string Key(const wchar_t* name) { return ToCp932(name); }

struct Stored {
  std::string order = " 0", size = " 1", folder, kinds[4] = {" 1", " 1", " 1", " 1"}, cuts = " 20",
              degree = " 100";
};

// The file as the settings are written: one section, nine keys, code page 932.
std::string FileBytes(const Stored& s) {
  std::string f = "[Section]\r\n";
  f += Key(L"画像ﾁｪﾝｼﾞ") + "=" + s.order + "\r\n";
  f += Key(L"画像のｻｲｽﾞ") + "=" + s.size + "\r\n";
  f += Key(L"画像のﾌｫﾙﾀﾞ") + "=" + s.folder + "\r\n";
  for (int k = 0; k < 4; ++k) f += Key(L"画像種類_") + char('0' + k) + "=" + s.kinds[k] + "\r\n";
  f += Key(L"浮き出るｶｯﾄ数") + "=" + s.cuts + "\r\n";
  f += Key(L"浮き出る度合い") + "=" + s.degree + "\r\n";
  return f;
}

std::string Narrow(const std::wstring& w) { return ToCp932(w); }

class Dialog : public ::testing::Test {
 protected:
  // A folder of pictures beside the saver: two BMP files and a BMP under a JPEG name.
  std::wstring MakePictures() {
    const std::wstring dir = folder.MakeSubfolder(L"pics");
    folder.WriteFile(L"pics\\b.bmp", BmpBytes(30, 20, RGB(200, 0, 0)));
    folder.WriteFile(L"pics\\a.bmp", BmpBytes(640, 480, RGB(0, 0, 200)));
    folder.WriteFile(L"pics\\c.jpg", BmpBytes(8, 8, RGB(0, 200, 0)));
    return dir;
  }

  HWND Open(SaverProcess& saver) {
    EXPECT_TRUE(saver.started());
    const HWND w = saver.WaitForWindow(kDialogCaption, kOpen);
    EXPECT_NE(w, nullptr) << "no settings window";
    PumpMessages(300);  // the first paint and the opening animation
    return w;
  }

  SaverFolder folder;
};

TEST_F(Dialog, OpensCentredWithTheBackgroundAsItsClientArea) {
  SaverProcess saver(folder, L"/c");
  const HWND w = Open(saver);
  ASSERT_NE(w, nullptr);
  DialogDriver d(w);
  EXPECT_EQ(d.ClientSize().cx, 549);
  EXPECT_EQ(d.ClientSize().cy, 397);
  RECT r{};
  GetWindowRect(w, &r);
  EXPECT_NEAR((r.left + r.right) / 2.0, GetSystemMetrics(SM_CXSCREEN) / 2.0, 1.0);
  EXPECT_NEAR((r.top + r.bottom) / 2.0, GetSystemMetrics(SM_CYSCREEN) / 2.0, 1.0);
  // The defaults show: the cut bar at 20 and the strength bar at 100, no files.
  EXPECT_EQ(d.ScrollValueAt(0), 20);
  EXPECT_EQ(d.ScrollValueAt(1), 100);
  EXPECT_TRUE(d.ListRows().empty());
  // Not in the task bar: the dialog has an owner.
  EXPECT_NE(GetWindow(w, GW_OWNER), nullptr);
  d.Click(kCancel);
  EXPECT_TRUE(saver.WaitForExit(kQuick));
}

TEST_F(Dialog, CancelAndTheCloseBoxLeaveTheFileAsItWas) {
  const std::string before = FileBytes(Stored{});
  folder.WriteFile(L"Sorvane.ini", before);
  for (int way = 0; way < 2; ++way) {
    SaverProcess saver(folder, L"/c");
    const HWND w = Open(saver);
    ASSERT_NE(w, nullptr);
    DialogDriver d(w);
    d.Click(kRandomLabel);  // a change that must not reach the file
    if (way == 0)
      d.Click(kCancel);
    else
      PostMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(saver.WaitForExit(kQuick)) << "way " << way;
    EXPECT_EQ(saver.ExitCode(), 0u);
    EXPECT_EQ(folder.ReadFile(L"Sorvane.ini"), before) << "way " << way;
  }
}

TEST_F(Dialog, SetWritesTheNineKeysWithTheChosenValues) {
  SaverProcess saver(folder, L"/c");
  const HWND w = Open(saver);
  ASSERT_NE(w, nullptr);
  DialogDriver d(w);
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
  ASSERT_TRUE(saver.WaitForExit(kQuick));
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
  SaverProcess saver(folder, L"/c");
  const HWND w = Open(saver);
  ASSERT_NE(w, nullptr);
  DialogDriver(w).Click(kSet);
  const HWND box = saver.WaitForWindow(L"Sorvane", kQuick);
  ASSERT_NE(box, nullptr) << "no message about the failed save";
  EXPECT_TRUE(saver.Running());
  EXPECT_TRUE(IsWindow(w));
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  WaitUntil([&] { return !IsWindow(box); }, kQuick);
  PumpMessages(300);
  EXPECT_TRUE(saver.Running()) << "the dialog must stay after the message";
  EXPECT_TRUE(IsWindowVisible(w));
  DialogDriver(w).Click(kCancel);
  EXPECT_TRUE(saver.WaitForExit(kQuick));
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
    SaverProcess saver(folder, L"/c");
    const HWND w = Open(saver);
    ASSERT_NE(w, nullptr);
    DialogDriver d(w);
    EXPECT_EQ(d.ListRows(), (std::vector<std::wstring>{L"a.bmp", L"b.bmp", L"c.jpg"}));
    EXPECT_EQ(d.ScrollValueAt(0), c.cutBar);
    EXPECT_EQ(d.ScrollValueAt(1), c.degreeBar);
    d.Click(kCancel);
    EXPECT_TRUE(saver.WaitForExit(kQuick));
  }
}

TEST_F(Dialog, AKindSwitchRescansTheFolder) {
  Stored s;
  s.folder = Narrow(MakePictures());
  folder.WriteFile(L"Sorvane.ini", FileBytes(s));
  SaverProcess saver(folder, L"/c");
  const HWND w = Open(saver);
  ASSERT_NE(w, nullptr);
  DialogDriver d(w);
  d.Click(kBmpMark);
  WaitUntil([&] { return d.ListRows() == std::vector<std::wstring>{L"c.jpg"}; }, kQuick);
  EXPECT_EQ(d.ListRows(), (std::vector<std::wstring>{L"c.jpg"}));
  d.Click(kBmpMark);
  WaitUntil([&] { return d.ListRows().size() == 3; }, kQuick);
  EXPECT_EQ(d.ListRows().size(), 3u);
  d.Click(kCancel);
  EXPECT_TRUE(saver.WaitForExit(kQuick));
}

TEST_F(Dialog, ClickingARowShowsItsThumbnail) {
  Stored s;
  s.folder = Narrow(MakePictures());
  folder.WriteFile(L"Sorvane.ini", FileBytes(s));
  SaverProcess saver(folder, L"/c");
  const HWND w = Open(saver);
  ASSERT_NE(w, nullptr);
  DialogDriver d(w);
  EXPECT_EQ(d.ThumbnailSize().cx, 100);
  EXPECT_EQ(d.ThumbnailSize().cy, 100);
  struct Case { int row; LONG w, h; };
  for (const Case c : {Case{0, 100, 75}, Case{1, 100, 67}, Case{2, 100, 100}}) {
    d.ClickListRow(c.row);
    WaitUntil([&] { return d.ThumbnailSize().cx == c.w && d.ThumbnailSize().cy == c.h; }, kQuick);
    EXPECT_EQ(d.ThumbnailSize().cx, c.w) << "row " << c.row;
    EXPECT_EQ(d.ThumbnailSize().cy, c.h) << "row " << c.row;
  }
  d.Click(kCancel);
  EXPECT_TRUE(saver.WaitForExit(kQuick));
}

TEST_F(Dialog, ClearThenSetStoresAnEmptyFolder) {
  Stored s;
  s.folder = Narrow(MakePictures());
  folder.WriteFile(L"Sorvane.ini", FileBytes(s));
  SaverProcess saver(folder, L"/c");
  const HWND w = Open(saver);
  ASSERT_NE(w, nullptr);
  DialogDriver d(w);
  d.Click(kClear);
  WaitUntil([&] { return d.ListRows().empty(); }, kQuick);
  EXPECT_TRUE(d.ListRows().empty());
  d.Click(kSet);
  ASSERT_TRUE(saver.WaitForExit(kQuick));
  Stored want = s;
  want.folder.clear();
  EXPECT_EQ(folder.ReadFile(L"Sorvane.ini"), FileBytes(want));
}

// The skin as drawn at 96 DPI, read back from the screen.
std::wstring SkinFile(const wchar_t* name) {
  return WinPath(SORVANE_TEST_FIXTURES) + L"\\..\\..\\resources\\" + name;
}

std::string Hex(COLORREF c) {
  char b[16];
  snprintf(b, sizeof b, "%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
  return b;
}

TEST_F(Dialog, TheSkinIsDrawnPixelForPixel) {
  const Bitmap24 texture = ReadBmp(SkinFile(L"skin_texture.bmp"));
  const Bitmap24 raised = ReadBmp(SkinFile(L"skin_plate_raised.bmp"));
  const Bitmap24 pressed = ReadBmp(SkinFile(L"skin_plate_pressed.bmp"));
  const Bitmap24 on = ReadBmp(SkinFile(L"skin_option_on.bmp"));
  const Bitmap24 off = ReadBmp(SkinFile(L"skin_option_off.bmp"));
  ASSERT_EQ(texture.width, 555);
  ASSERT_EQ(texture.height, 20);
  ASSERT_EQ(raised.width, 95);
  ASSERT_EQ(on.width, 13);

  SaverProcess saver(folder, L"/c");
  const HWND w = Open(saver);
  ASSERT_NE(w, nullptr);
  DialogDriver d(w);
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
  EXPECT_TRUE(saver.WaitForExit(kQuick));
  EXPECT_FALSE(folder.Exists(L"Sorvane.ini"));
}

TEST_F(Dialog, TheThumbnailShowsThePicture) {
  Stored s;
  s.folder = Narrow(MakePictures());
  folder.WriteFile(L"Sorvane.ini", FileBytes(s));
  SaverProcess saver(folder, L"/c");
  const HWND w = Open(saver);
  ASSERT_NE(w, nullptr);
  DialogDriver d(w);
  d.ClickListRow(0);  // a.bmp, 640 x 480 of one blue
  const Spot thumbnail{Panel::Left, 2880, 780, 1500, 1125};
  WaitUntil([&] { return d.ColourInSpot(thumbnail, 97, 37) == RGB(0, 0, 200); }, kQuick);
  EXPECT_EQ(Hex(d.ColourInSpot(thumbnail, 50, 37)), Hex(RGB(0, 0, 200)));
  EXPECT_EQ(Hex(d.ColourInSpot(thumbnail, 97, 37)), Hex(RGB(0, 0, 200))) << "inside the raised edge";
  EXPECT_NE(Hex(d.ColourInSpot(thumbnail, 99, 37)), Hex(RGB(0, 0, 200))) << "the raised edge";
  d.Click(kCancel);
  EXPECT_TRUE(saver.WaitForExit(kQuick));
}

TEST_F(Dialog, TheLinkWandersThroughColoursOnTheGrid) {
  SaverProcess saver(folder, L"/c");
  const HWND w = Open(saver);
  ASSERT_NE(w, nullptr);
  DialogDriver d(w);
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
  d.Click(kCancel);
  EXPECT_TRUE(saver.WaitForExit(kQuick));
}

// The pointer the system shows now.
HCURSOR ShownPointer() {
  CURSORINFO info{};
  info.cbSize = sizeof info;
  return GetCursorInfo(&info) ? info.hCursor : nullptr;
}

TEST_F(Dialog, TheHandShowsOverWhatReactsAndOnlyThere) {
  SaverProcess saver(folder, L"/c");
  const HWND w = Open(saver);
  ASSERT_NE(w, nullptr);
  DialogDriver d(w);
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
  d.Click(kCancel);
  EXPECT_TRUE(saver.WaitForExit(kQuick));
}

TEST_F(Dialog, ACancelledBrowseEmptiesTheFolderAndTheList) {
  Stored s;
  s.folder = Narrow(MakePictures());
  folder.WriteFile(L"Sorvane.ini", FileBytes(s));
  SaverProcess saver(folder, L"/c");
  const HWND w = Open(saver);
  ASSERT_NE(w, nullptr);
  DialogDriver d(w);
  ASSERT_EQ(d.ListRows().size(), 3u);
  d.Click(Spot{Panel::Left, 180, 660, 1635, 255});  // "ﾌｫﾙﾀﾞで指定..."
  HWND browser = nullptr;
  WaitUntil(
      [&] {
        for (HWND t : saver.TopLevelWindows())
          if (ClassName(t) == L"#32770" && GetWindow(t, GW_OWNER) == w) browser = t;
        return browser != nullptr;
      },
      kOpen);
  ASSERT_NE(browser, nullptr) << "no folder browser";
  EXPECT_FALSE(IsWindowEnabled(w)) << "the browser is modal";
  PostMessageW(browser, WM_COMMAND, IDCANCEL, 0);
  WaitUntil([&] { return !IsWindow(browser) && d.ListRows().empty(); }, kQuick);
  EXPECT_TRUE(d.ListRows().empty());
  d.Click(kSet);
  ASSERT_TRUE(saver.WaitForExit(kQuick));
  Stored want = s;
  want.folder.clear();
  EXPECT_EQ(folder.ReadFile(L"Sorvane.ini"), FileBytes(want));
}

}  // namespace
