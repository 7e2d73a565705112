// Folders at and beyond the list's cap of 32,767 pictures: the scan stops there,
// the show starts within a bound and keeps answering, and the dialog's list fills
// without freezing the dialog.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "e2e/support/saver_process.h"
#include "e2e/support/soak_support.h"

using namespace e2e;

namespace {

constexpr DWORD kWindowAppears = 3 * kStarts;  // a bound against hangs, not a speed goal
constexpr DWORD kEnds = kReacts;

struct Opened {
  HWND window = nullptr;
  DWORD ms = 0;
};

// start: when the process was asked for, so that its start-up counts too.
Opened Open(SaverProcess& saver, const std::wstring& caption, DWORD start) {
  Opened o;
  o.window = saver.WaitForWindow(caption, kWindowAppears);
  o.ms = GetTickCount() - start;
  return o;
}

HWND ListOf(HWND dialog) { return FindChildOfClass(dialog, L"ListBox"); }

TEST(ReliabilityBigFolder, TheScanStopsAtTheCapAndEveryModeStillStarts) {
  SaverFolder folder;
  const std::wstring big = folder.dir() + L"\\big";
  ShowSettings settings;
  settings.folder = big;
  settings.emergeCuts = 1;
  WriteSettingsFile(folder, settings);

  struct Case {
    int bitmaps;
  };
  int made = 0;
  // The first case is the baseline for the figures.
  for (const Case c : {Case{0}, Case{32767}, Case{40000}}) {
    SCOPED_TRACE(std::to_string(c.bitmaps) + " bitmaps and one JPEG");
    const DWORD makeStart = GetTickCount();
    if (c.bitmaps > made) {
      ASSERT_TRUE(MakeEmptyFiles(big, c.bitmaps - made, L"p" + std::to_wstring(made) + L"_", L".bmp"));
    }
    made = c.bitmaps;
    // Kinds are taken in order within a pass, so the JPEG comes after the cap.
    ASSERT_TRUE(CopyFiles(BadPicturesFolder(), big, {L"good.jpg"}) == 1);
    std::printf("%d files made in %.1f s\n", c.bitmaps + 1, (GetTickCount() - makeStart) / 1000.0);

    {
      const DWORD start = GetTickCount();
      SaverProcess saver(folder, L"/c");
      ASSERT_TRUE(saver.started());
      const Opened dialog = Open(saver, kDialogCaption, start);
      ASSERT_NE(dialog.window, nullptr) << "the dialog did not open";
      EXPECT_TRUE(Responds(dialog.window, kReacts)) << "the dialog froze";
      const HWND list = ListOf(dialog.window);
      ASSERT_NE(list, nullptr);
      const bool pastTheCap = c.bitmaps + 1 > 32767;
      EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), pastTheCap ? 32767 : c.bitmaps + 1);
      EXPECT_EQ(SendMessageW(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(L"good.jpg")) == LB_ERR, pastTheCap)
          << (pastTheCap ? "a file past the cap was listed" : "the JPEG is missing");
      std::printf("  dialog open with its list after %.1f s\n", dialog.ms / 1000.0);
      PostMessageW(dialog.window, WM_CLOSE, 0, 0);
      EXPECT_TRUE(saver.WaitForExit(kEnds));
    }
    {
      const DWORD start = GetTickCount();
      SaverProcess saver(folder, L"/s");
      ASSERT_TRUE(saver.started());
      const Opened show = Open(saver, kShowCaption, start);
      ASSERT_NE(show.window, nullptr) << "the show did not start";
      std::printf("  show window after %.1f s\n", show.ms / 1000.0);
      PumpMessages(2000);
      ASSERT_TRUE(saver.Running());
      EXPECT_TRUE(Responds(show.window, kReacts)) << "the show froze";
      SetForegroundWindow(show.window);
      PressKey(VK_SPACE);
      EXPECT_TRUE(saver.WaitForExit(kEnds)) << "a key press did not end the show";
      EXPECT_EQ(saver.ExitCode(), 0u);
    }
  }
  RemoveTreeQuickly(big);
}

}  // namespace
