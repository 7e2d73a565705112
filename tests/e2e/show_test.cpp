// The show as the user sees it: started by the system with /s (or with an empty
// command line), over a desktop of known content, read back from the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "e2e/support/saver_process.h"
#include "e2e/support/dialog_support.h"
#include "e2e/support/show_support.h"
#include "e2e/support/soak_support.h"

using namespace e2e;

namespace {

constexpr DWORD kAppears = kStarts;
constexpr DWORD kEnds = kReacts;
constexpr DWORD kFullStrengthWithin = kStarts;
constexpr DWORD kStaysFor = 1500;  // how long a show that must go on is watched

bool ScreenIs1024By768() { return GetSystemMetrics(SM_CXSCREEN) == 1024 && GetSystemMetrics(SM_CYSCREEN) == 768; }

// One picture folder and the settings naming it, beside a copy of the saver.
struct ShowSetup {
  SaverFolder folder;
  std::wstring pics = folder.MakeSubfolder(L"pics");

  void Write(int sizeMode, int cuts = 1, bool olderFile = false) {
    ShowSettings settings;
    if (olderFile) settings.imagingKind.reset();
    settings.folder = pics;
    settings.sizeMode = sizeMode;
    settings.emergeCuts = cuts;  // 1: strengths 0, 100, 100, 0 - the picture stays long enough to read back
    WriteSettingsFile(folder, settings);
  }
};

void EndWithKey(SaverProcess& saver, HWND show) {
  SetForegroundWindow(show);
  PressKey(VK_SPACE);
  EXPECT_TRUE(saver.WaitForExit(kEnds)) << "a key press did not end the show";
  EXPECT_EQ(saver.ExitCode(), 0u);
}

TEST(Show, TheWindowCoversTheScreenTopmostAndStaysOutOfTheTaskBar) {
  DesktopWindow desktop;
  CaptionedWindow alwaysOnTop(L"always on top", WS_POPUP, 0, 0, 200, 150);
  SetWindowPos(alwaysOnTop.get(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  PumpMessages(100);
  ShowSetup setup;
  WriteBmp(setup.pics + L"\\a.bmp", 64, 48, [](int x, int y) { return 0x102030u + uint32_t(x + y); });
  setup.Write(0);
  SaverProcess saver(setup.folder, L"/s");
  const HWND show = saver.WaitForWindow(kShowCaption, kAppears);
  ASSERT_NE(show, nullptr);

  RECT r{};
  GetWindowRect(show, &r);
  EXPECT_EQ(r.left, GetSystemMetrics(SM_XVIRTUALSCREEN));
  EXPECT_EQ(r.top, GetSystemMetrics(SM_YVIRTUALSCREEN));
  EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXVIRTUALSCREEN));
  EXPECT_EQ(r.bottom - r.top, GetSystemMetrics(SM_CYVIRTUALSCREEN));
  const LONG ex = GetWindowLongW(show, GWL_EXSTYLE);
  EXPECT_TRUE(ex & WS_EX_TOPMOST);
  EXPECT_TRUE(ex & WS_EX_TOOLWINDOW);
  const LONG style = GetWindowLongW(show, GWL_STYLE);
  EXPECT_TRUE(style & WS_POPUP);
  EXPECT_FALSE(style & WS_CAPTION);
  // A topmost window that was there first ends up below it too.
  const POINT points[] = {{1, 1}, {512, 384}, {1022, 766}};
  auto onTop = [&](POINT p) { return WindowFromPoint(p) == show; };
  WaitUntil([&] { return std::all_of(std::begin(points), std::end(points), onTop); }, kEnds);
  for (POINT p : points) EXPECT_EQ(WindowFromPoint(p), show);
  EndWithKey(saver, show);
}

struct Placed {
  const char* name;
  int width, height, sizeMode;
  RECT onScreen;  // where the picture lands, possibly reaching off screen
  uint32_t (*colour)(int, int);
  int quadrantMargin;  // > 0: a stretched picture of four flat quadrants; check away from their edges
};

uint32_t Pattern(int x, int y) { return uint32_t((x * 7) & 0xFF) << 16 | uint32_t((y * 11) & 0xFF) << 8 | 0x55; }
// Four flat quadrants of a 160 x 90 and of a 90 x 160 picture.
uint32_t Quadrant(bool left, bool top) { return left ? (top ? 0xE01010u : 0x10E010u) : (top ? 0x1010E0u : 0xE0E010u); }
uint32_t QuadrantsWide(int x, int y) { return Quadrant(x < 80, y < 45); }
uint32_t QuadrantsTall(int x, int y) { return Quadrant(x < 45, y < 80); }

// The colour the screen must show at (x, y) at full strength; false where a
// stretched picture's sampling leaves it open.
bool Expected(const Placed& c, int x, int y, uint32_t& colour) {
  const bool inside = x >= c.onScreen.left && x < c.onScreen.right && y >= c.onScreen.top && y < c.onScreen.bottom;
  if (!inside) {
    colour = DesktopColour(x, y);
    return true;
  }
  if (c.quadrantMargin == 0) {
    colour = c.colour(x - c.onScreen.left, y - c.onScreen.top);
    return true;
  }
  const int w = c.onScreen.right - c.onScreen.left, h = c.onScreen.bottom - c.onScreen.top;
  const int dx = x - c.onScreen.left, dy = y - c.onScreen.top;
  if (std::abs(dx - w / 2) < c.quadrantMargin || std::abs(dy - h / 2) < c.quadrantMargin) return false;
  colour = c.colour(dx * c.width / w, dy * c.height / h);
  return true;
}

int Mismatches(const Placed& c, const Screenshot& shot, bool insideOnly, std::string* first = nullptr) {
  int bad = 0;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x) {
      const bool inside = x >= c.onScreen.left && x < c.onScreen.right && y >= c.onScreen.top && y < c.onScreen.bottom;
      if (insideOnly && !inside) continue;
      uint32_t want = 0;
      if (!Expected(c, x, y, want)) continue;
      if (shot.At(x, y) != want) {
        if (bad++ == 0 && first) {
          char buf[96];
          std::snprintf(buf, sizeof buf, "(%d, %d) is %06x, not %06x", x, y, shot.At(x, y), want);
          *first = buf;
        }
      }
    }
  return bad;
}

TEST(Show, AtFullStrengthThePictureSitsWherePlacementPutsItOverTheUnchangedDesktop) {
  if (!ScreenIs1024By768()) GTEST_SKIP() << "placements below are for a 1024 x 768 screen";
  const Placed cases[] = {
      {"own size, halves to even", 333, 333, 0, {346, 218, 679, 551}, Pattern, 0},
      {"own size, larger than the screen", 2000, 1500, 0, {-488, -366, 1512, 1134}, Pattern, 0},
      {"fitted, wider than tall", 160, 90, 1, {0, 96, 1024, 672}, QuadrantsWide, 8},
      {"fitted, taller than wide", 90, 160, 1, {296, 0, 728, 768}, QuadrantsTall, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DesktopWindow desktop;
    ShowSetup setup;
    WriteBmp(setup.pics + L"\\p.bmp", c.width, c.height, c.colour);
    setup.Write(c.sizeMode);
    SaverProcess saver(setup.folder, L"/s");
    const HWND show = saver.WaitForWindow(kShowCaption, kAppears);
    ASSERT_NE(show, nullptr);

    Screenshot shot;
    bool full = false;
    const DWORD start = GetTickCount();
    while (!full && GetTickCount() - start < kFullStrengthWithin) {
      shot = TakeScreenshot();
      full = Mismatches(c, shot, true) == 0;
      if (!full) PumpMessages(20);
    }
    std::string where;
    Mismatches(c, shot, true, &where);
    ASSERT_TRUE(full) << "the picture never showed exactly; last look: " << where;
    EXPECT_EQ(Mismatches(c, shot, false, &where), 0) << "outside the picture: " << where;
    EndWithKey(saver, show);
  }
}

TEST(Show, ABrokenLastPictureStillEndsThePass) {
  if (!ScreenIs1024By768()) GTEST_SKIP() << "placements below are for a 1024 x 768 screen";
  DesktopWindow desktop;
  ShowSetup setup;
  // In list order a.bmp comes first and the broken z.jpg last.
  const Placed a{"a", 333, 333, 0, {346, 218, 679, 551}, Pattern, 0};
  WriteBmp(setup.pics + L"\\a.bmp", a.width, a.height, a.colour);
  setup.folder.WriteFile(L"pics\\z.jpg", "not a picture at all");
  setup.Write(0);
  SaverProcess saver(setup.folder, L"/s");
  const HWND show = saver.WaitForWindow(kShowCaption, kAppears);
  ASSERT_NE(show, nullptr);
  // a.bmp at full strength, the plain desktop, then a.bmp at full strength again,
  // which only a new pass can bring once z.jpg has failed as the last picture.
  const char* stages[] = {"a.bmp shown", "the plain desktop after it", "a.bmp shown again"};
  for (int stage = 0; stage < 3; ++stage) {
    const bool wantPicture = stage != 1;
    bool seen = false;
    const DWORD start = GetTickCount();
    while (!seen && GetTickCount() - start < kFullStrengthWithin) {
      const Screenshot shot = TakeScreenshot();
      seen = wantPicture ? Mismatches(a, shot, true) == 0
                         : shot.At(346, 218) == DesktopColour(346, 218) && shot.At(678, 550) == DesktopColour(678, 550) &&
                               shot.At(512, 384) == DesktopColour(512, 384);
      if (!seen) PumpMessages(20);
    }
    ASSERT_TRUE(seen) << "never saw: " << stages[stage];
  }
  EndWithKey(saver, show);
}

TEST(Show, KeysClicksAndMovementEndTheShowAsTheSwitchSays) {
  struct Case {
    const wchar_t* args;
    const char* action;
    bool ends;
  };
  const Case cases[] = {
      {L"/s", "key", true},           {L"/s", "click", true},
      {L"/s", "column moves", false}, {L"/s", "diagonal move", true},
      {L"", "key", true},             {L"", "click", true},
      {L"", "column moves", false},   {L"", "diagonal move", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.args[0] ? "/s, " : "empty command line, ") + c.action);
    DesktopWindow desktop;
    ShowSetup setup;
    WriteBmp(setup.pics + L"\\a.bmp", 200, 100, Pattern);
    setup.Write(1, 20);
    SetCursorPos(100, 100);  // whichever movement the show records, it has x 100
    PumpMessages(100);
    SaverProcess saver(setup.folder, c.args);
    const HWND show = saver.WaitForWindow(kShowCaption, kAppears);
    ASSERT_NE(show, nullptr);
    ASSERT_TRUE(Responds(show, kReacts)) << "the show does not take messages";
    PumpMessages(500);
    const std::string action = c.action;
    if (action == "key") {
      SetForegroundWindow(show);
      PressKey('A');
    } else if (action == "click") {
      ClickAt(600, 400);
    } else {
      // Each movement is taken before the next, so none merges into a later one.
      for (int y : {300, 500, 700}) {
        MoveMouseTo(100, y);  // never leaves the recorded column
        ASSERT_TRUE(Responds(show, kReacts));
      }
      if (action == "diagonal move") MoveMouseTo(400, 600);
    }
    if (c.ends) {
      EXPECT_TRUE(saver.WaitForExit(kEnds)) << "the show went on";
      EXPECT_EQ(saver.ExitCode(), 0u);
    } else {
      EXPECT_FALSE(saver.WaitForExit(kStaysFor)) << "the show ended";
      EndWithKey(saver, show);
    }
  }
}

TEST(Show, WithoutPicturesAMessageSaysSoAndOkEndsTheProcess) {
  for (const wchar_t* args : {L"/s", L""}) {
    SCOPED_TRACE(args[0] ? "/s" : "empty command line");
    ShowSetup setup;
    setup.Write(0);  // the folder exists but holds no picture
    SaverProcess saver(setup.folder, args);
    const HWND box = WaitForCaption(saver.pid(), L"Sorvane(スクリーンセーバー)", kAppears);
    ASSERT_NE(box, nullptr) << "no message";
    const auto texts = ChildTexts(box, L"Static");
    EXPECT_NE(std::find(texts.begin(), texts.end(), std::wstring(L"画像ﾌｧｲﾙを設定して下さい ！")), texts.end());
    const auto buttons = ChildTexts(box, L"Button");
    ASSERT_EQ(buttons.size(), 1u) << "OK only";
    EXPECT_TRUE(saver.TopLevelWindows().size() == 1) << "the show window must not be up behind the message";
    EXPECT_TRUE(CursorShowing()) << "the cursor must be visible for the message";
    const HWND ok = FindWindowExW(box, nullptr, L"Button", nullptr);
    SendMessageW(ok, BM_CLICK, 0, 0);
    EXPECT_TRUE(saver.WaitForExit(kEnds)) << "OK did not end the process";
    EXPECT_EQ(saver.ExitCode(), 0u);
  }
}

TEST(Show, AFolderOfOnlyPngAndTiffFilesIsShownWithAnOlderVersionsSettings) {
  ShowSetup setup;
  setup.folder.WriteFile(L"pics\\a.png", PngBytes(64, 48, RGB(0, 200, 0)));
  setup.folder.WriteFile(L"pics\\b.tiff", TiffBytes(48, 64, RGB(200, 0, 0)));
  setup.Write(0, 1, true);  // the nine keys only: the fifth kind's is missing, so on
  SaverProcess saver(setup.folder, L"/s");
  const HWND show = saver.WaitForWindow(kShowCaption, kAppears);
  ASSERT_NE(show, nullptr) << "no show";
  // Without pictures the window stays hidden behind the missing-pictures message.
  EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(show) != FALSE; }, kAppears)) << "the show never came up";
  EXPECT_EQ(WaitForCaption(saver.pid(), L"Sorvane(スクリーンセーバー)", 0), nullptr)
      << "the missing-pictures message came up";
  EndWithKey(saver, show);
}

size_t Lines(const std::string& text) { return size_t(std::count(text.begin(), text.end(), '\n')); }

bool WaitForLines(const SaverFolder& folder, const std::wstring& name, size_t lines, DWORD ms) {
  const DWORD start = GetTickCount();
  while (Lines(folder.ReadFile(name)) < lines) {
    if (GetTickCount() - start > ms) return false;
    PumpMessages(50);
  }
  return true;
}

TEST(Show, OnWindows98ARefusedPasswordKeepsTheShowWithTheCursorHiddenAndAnAcceptedOneEndsIt) {
  DesktopWindow desktop;
  ShowSetup setup;
  WriteBmp(setup.pics + L"\\a.bmp", 200, 100, Pattern);
  setup.Write(1, 20);
  setup.folder.InstallFake(L"password.cpl");
  setup.folder.WriteFile(L"password-answer.txt", "0");
  Windows98Mode win98;
  SaverProcess saver(setup.folder, L"/s");
  const HWND show = saver.WaitForWindow(kShowCaption, kAppears);
  ASSERT_NE(show, nullptr);
  WaitUntil([] { return !CursorShowing(); }, kReacts);
  EXPECT_FALSE(CursorShowing()) << "the show hides the cursor";

  SetForegroundWindow(show);
  PressKey(VK_SPACE);
  ASSERT_TRUE(WaitForLines(setup.folder, L"password-calls.txt", 1, kEnds)) << "the password was not asked for";
  EXPECT_FALSE(saver.WaitForExit(kStaysFor)) << "a refused password ended the show";
  WaitUntil([] { return !CursorShowing(); }, kReacts);
  EXPECT_FALSE(CursorShowing()) << "the cursor must be hidden again after a refusal";

  setup.folder.WriteFile(L"password-answer.txt", "1");
  SetForegroundWindow(show);
  PressKey(VK_SPACE);
  EXPECT_TRUE(saver.WaitForExit(kEnds)) << "an accepted password did not end the show";
  EXPECT_EQ(saver.ExitCode(), 0u);
  EXPECT_EQ(Lines(setup.folder.ReadFile(L"password-calls.txt")), 2u);
}

TEST(Show, OnWindowsNTNoPasswordIsAskedFor) {
  DesktopWindow desktop;
  ShowSetup setup;
  WriteBmp(setup.pics + L"\\a.bmp", 200, 100, Pattern);
  setup.Write(1, 20);
  setup.folder.InstallFake(L"password.cpl");
  setup.folder.WriteFile(L"password-answer.txt", "0");
  SaverProcess saver(setup.folder, L"/s");
  const HWND show = saver.WaitForWindow(kShowCaption, kAppears);
  ASSERT_NE(show, nullptr);
  WaitUntil([] { return !CursorShowing(); }, kReacts);
  EndWithKey(saver, show);
  EXPECT_FALSE(setup.folder.Exists(L"password-calls.txt"));
  WaitUntil([] { return CursorShowing(); }, kReacts);
  EXPECT_TRUE(CursorShowing()) << "the cursor is shown again on leaving";
}

}  // namespace

namespace {

// Sets an environment variable of the test process (and so of the saver it starts) while it lives.
class EnvironmentVariable {
 public:
  EnvironmentVariable(const wchar_t* name, const std::wstring& value) : name_(name) {
    SetEnvironmentVariableW(name, value.c_str());
  }
  ~EnvironmentVariable() { SetEnvironmentVariableW(name_, nullptr); }
  EnvironmentVariable(const EnvironmentVariable&) = delete;
  EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

 private:
  const wchar_t* name_;
};

}  // namespace

TEST(Show, AKeyEndsTheShowAtOnceAlsoWhileABigPhotoDecodes) {
  constexpr int kTries = 20;
  // The goal is a tenth of a second (the figure printed below); the bound only
  // catches a show that waits for a decode, and leaves room for a loaded machine.
  constexpr int64_t kWithinMicroseconds = 1'000'000;
  ShowSetup setup;
  // 48 megapixels each, as today's phones take them.
  for (uint32_t i = 0; i < 3; ++i)
    ASSERT_TRUE(WriteDetailedJpeg(setup.pics + L"\\photo" + std::to_wstring(i) + L".jpg", 8000, 6000, i))
        << "could not write the test photo";
  // One cut: four frames a picture, so most of the show is spent staging.
  setup.Write(1, 1);
  const std::wstring tracePath = setup.folder.dir() + L"\\trace.txt";
  EnvironmentVariable trace(L"SORVANE_SHOW_TRACE", tracePath);
  std::mt19937 rng(20261220);
  std::uniform_int_distribution<int> delay(0, 4000);
  int64_t worst = 0, longestStaging = 0;
  int duringStaging = 0;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    SCOPED_TRACE("try " + std::to_string(attempt + 1));
    DeleteFileW(tracePath.c_str());
    SaverProcess saver(setup.folder, L"/s");
    const HWND show = saver.WaitForWindow(kShowCaption, kAppears);
    ASSERT_NE(show, nullptr);
    PumpMessages(DWORD(delay(rng)));
    SetForegroundWindow(show);
    const int64_t pressed = NowMicroseconds();
    PressKey(VK_SPACE);
    ASSERT_TRUE(saver.WaitForExit(kEnds * 3)) << "a key press did not end the show";
    EXPECT_EQ(saver.ExitCode(), 0u);
    const ShowTraceFile t = ReadShowTrace(tracePath);
    ASSERT_GT(t.destroyed, 0) << "the show wrote no trace";
    ASSERT_GT(t.ending, 0) << "the show never began to end";
    EXPECT_GE(t.input, pressed);
    // Without a window manager Wine takes about 2 s more to take the window off
    // the screen; the show has begun to end once it lets the window go.
    const int64_t took = t.ending - pressed;
    EXPECT_LE(took, kWithinMicroseconds) << "the show began to end " << took / 1000 << " ms after the key";
    worst = std::max(worst, took);
    for (const auto& [begun, ended] : t.stagings) longestStaging = std::max(longestStaging, ended - begun);
    duringStaging += t.stagingAtEnd;
  }
  // A key that came while a picture was decoding ended the show before the decode
  // did: the thread that watches input never waited for it.
  EXPECT_GT(duringStaging, 0) << "no key came while a picture was decoding";
  std::printf("worst time from the key to the show beginning to end: %.1f ms over %d tries, %d of them while a "
              "picture was staged (the longest staging took %.0f ms)\n",
              double(worst) / 1000.0, kTries, duringStaging, double(longestStaging) / 1000.0);
  std::fflush(stdout);
}

TEST(Show, WhileTheMissingPicturesMessageIsUpTheShowWindowExistsAndASecondStartEndsAtOnce) {
  ShowSetup setup;
  setup.Write(0);  // the folder exists but holds no picture
  SaverProcess first(setup.folder, L"/s");
  const HWND box = WaitForCaption(first.pid(), L"Sorvane(スクリーンセーバー)", kAppears);
  ASSERT_NE(box, nullptr) << "no message";
  const HWND mark = FindWindowW(nullptr, kShowCaption.c_str());
  ASSERT_NE(mark, nullptr) << "no window captioned Sorvane_Main behind the message";
  DWORD owner = 0;
  GetWindowThreadProcessId(mark, &owner);
  EXPECT_EQ(owner, first.pid());
  EXPECT_FALSE(IsWindowVisible(mark)) << "the show window stays hidden behind the message";

  SaverProcess second(setup.folder, L"/s");
  EXPECT_TRUE(second.WaitForExit(kEnds)) << "a second start opened beside the first";
  EXPECT_EQ(second.ExitCode(), 0u);

  SendMessageW(FindWindowExW(box, nullptr, L"Button", nullptr), BM_CLICK, 0, 0);
  EXPECT_TRUE(first.WaitForExit(kEnds)) << "OK did not end the process";
  EXPECT_EQ(FindWindowW(nullptr, kShowCaption.c_str()), nullptr) << "the window went with the process";
}
