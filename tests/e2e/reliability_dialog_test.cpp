// The settings dialog opened on a folder nobody curated: every row previewed
// again and again, broken pictures included, and the dialog opened and closed
// round after round. Its objects and memory stay flat, it keeps answering, and
// closing it without the set button leaves the settings file as it was.
// SORVANE_SOAK_ROUNDS makes the runs long (scripts/soak).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "e2e/support/dialog_support.h"
#include "e2e/support/saver_process.h"
#include "e2e/support/show_support.h"
#include "e2e/support/soak_support.h"

using namespace e2e;

namespace {

constexpr DWORD kDialogAppears = kStarts;
constexpr DWORD kEndsAfterClose = kReacts;

HWND ListOf(HWND dialog) { return FindChildOfClass(dialog, L"ListBox"); }

// Selects a row the way a click does: the selection moves, then the list tells
// its parent.
void ClickRow(HWND list, int row) {
  SendMessageW(list, LB_SETCURSEL, WPARAM(row), 0);
  SendMessageW(GetParent(list), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), LBN_SELCHANGE), LPARAM(list));
}

void CloseAndExpectTheEnd(SaverProcess& saver, HWND dialog) {
  PostMessageW(dialog, WM_CLOSE, 0, 0);
  EXPECT_TRUE(saver.WaitForExit(kEndsAfterClose)) << "the dialog did not end the process when closed";
  EXPECT_EQ(saver.ExitCode(), 0u);
}

bool WaitUntilGone(HWND w, DWORD ms) {
  for (const DWORD start = GetTickCount(); IsWindow(w); PumpMessages(50))
    if (GetTickCount() - start > ms) return false;
  return true;
}

double Mb(size_t bytes) { return double(bytes) / (1024.0 * 1024.0); }

// A folder of every fixture plus the runtime cases, and settings that point at it.
struct MixedFolder {
  MixedFolder() : pics(saver.MakeSubfolder(L"pics")) {
    files = CopyFiles(BadPicturesFolder(), pics);
    CopyFileW((pics + L"\\good.jpg").c_str(), (pics + L"\\locked.jpg").c_str(), FALSE);
    CopyFileW((pics + L"\\good.bmp").c_str(), (pics + L"\\vanishes.bmp").c_str(), FALSE);
    files += 2;
    CreateDirectoryW((pics + L"\\x.jpg").c_str(), nullptr);
    ShowSettings settings;
    settings.folder = pics;
    WriteSettingsFile(saver, settings);
    iniBefore = saver.ReadFile(L"Sorvane.ini");
  }
  SaverFolder saver;
  std::wstring pics;
  int files = 0;
  std::string iniBefore;
};

TEST(ReliabilityDialog, PreviewingEveryRowAgainAndAgainKeepsObjectsFlat) {
  MixedFolder folder;
  HANDLE lock = CreateFileW((folder.pics + L"\\locked.jpg").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                            nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  const int rounds = int(SecondsFromEnvironment(L"SORVANE_SOAK_ROUNDS", 8));

  SaverProcess saver(folder.saver, L"/c");
  ASSERT_TRUE(saver.started());
  const HWND dialog = saver.WaitForWindow(kDialogCaption, kDialogAppears);
  ASSERT_NE(dialog, nullptr) << "the dialog did not open";
  const HWND list = ListOf(dialog);
  ASSERT_NE(list, nullptr) << "no list box in the dialog";
  const int rows = int(SendMessageW(list, LB_GETCOUNT, 0, 0));
  EXPECT_EQ(rows, folder.files) << "every matching file is a row; the directory x.jpg is not";
  ASSERT_TRUE(DeleteFileW((folder.pics + L"\\vanishes.bmp").c_str()));

  std::printf("dialog: %d rows previewed %d times; %s\n", rows, rounds, GuiObjectsMethod().c_str());
  GuiObjects base{};
  MemoryFigures baseMemory{};
  GuiObjects top{};
  size_t topWorkingSet = 0;
  for (int round = 0; round < rounds; ++round) {
    for (int row = 0; row < rows; ++row) {
      ClickRow(list, row);
      ASSERT_TRUE(saver.Running()) << "the dialog died previewing row " << row << ", exit code " << std::hex
                                   << saver.ExitCode();
    }
    ASSERT_TRUE(Responds(dialog, kReacts)) << "the dialog stopped answering in round " << round;
    const GuiObjects now = CountGuiObjects(saver.handle(), saver.pid());
    const MemoryFigures memory = ProcessMemory(saver.handle());
    if (round == 1) {
      // The first round may set up decoders and the thumbnail for good.
      base = top = now;
      baseMemory = memory;
      topWorkingSet = memory.workingSet;
    } else if (round > 1) {
      top.gdi = std::max(top.gdi, now.gdi);
      top.user = std::max(top.user, now.user);
      topWorkingSet = std::max(topWorkingSet, memory.workingSet);
      if (base.gdi >= 0) { EXPECT_LE(now.gdi, base.gdi + 3) << "GDI objects grow, round " << round; }
      EXPECT_LE(now.user, base.user + 3) << "USER objects grow, round " << round;
      EXPECT_LE(memory.workingSet, baseMemory.workingSet + (12u << 20)) << "memory grows, round " << round;
    }
    if (round < 3 || round % 10 == 0 || round == rounds - 1)
      std::printf("  round %3d  gdi %5ld  user %4ld  working set %7.1f MB\n", round, now.gdi, now.user,
                  Mb(memory.workingSet));
  }
  std::printf("dialog after round 1: gdi %ld, user %ld, working set %.1f MB; highest later: gdi %ld, user %ld, "
              "working set %.1f MB\n",
              base.gdi, base.user, Mb(baseMemory.workingSet), top.gdi, top.user, Mb(topWorkingSet));
  CloseAndExpectTheEnd(saver, dialog);
  CloseHandle(lock);
  EXPECT_EQ(folder.saver.ReadFile(L"Sorvane.ini"), folder.iniBefore) << "closing without setting wrote the file";
}

TEST(ReliabilityDialog, OpeningAndClosingRoundAfterRoundLeavesNothingBehind) {
  MixedFolder folder;
  const int rounds = int(SecondsFromEnvironment(L"SORVANE_SOAK_ROUNDS", 10));
  const int saversBefore = ProcessesNamed(L"Sorvane.scr");
  long firstGdi = -1, lowest = -1, highest = -1;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    SaverProcess saver(folder.saver, L"/c");
    ASSERT_TRUE(saver.started());
    const HWND dialog = saver.WaitForWindow(kDialogCaption, kDialogAppears);
    ASSERT_NE(dialog, nullptr) << "the dialog did not open";
    ASSERT_TRUE(Responds(dialog, kReacts));
    // Counted once the opening is done: on a loaded machine the dialog may
    // still be drawing its thumbnail when it first answers.
    long gdi = CountGuiObjects(saver.handle(), saver.pid()).gdi;
    WaitUntil(
        [&] {
          PumpMessages(300);
          const long again = CountGuiObjects(saver.handle(), saver.pid()).gdi;
          return std::exchange(gdi, again) == again;
        },
        kReacts);
    if (round == 0) firstGdi = lowest = highest = gdi;
    lowest = std::min(lowest, gdi);
    highest = std::max(highest, gdi);
    CloseAndExpectTheEnd(saver, dialog);
  }
  PumpMessages(200);
  EXPECT_EQ(ProcessesNamed(L"Sorvane.scr"), saversBefore) << "a dialog process is left behind";
  EXPECT_EQ(folder.saver.ReadFile(L"Sorvane.ini"), folder.iniBefore) << "closing without setting wrote the file";
  // Every opening does the same work, so it ends up with the same objects.
  if (firstGdi >= 0) { EXPECT_LE(highest - lowest, 3) << "GDI objects at opening vary from round to round"; }
  std::printf("dialog: %d openings, GDI objects once open %ld..%ld\n", rounds, lowest, highest);
}

// Presses the browse button and picks a folder in the system's folder browser.
// The dialog ignores its buttons while a listing still runs, so a press that
// brings up no browser is made again. The browser takes the path from its own
// process's memory, so it is written there first.
bool PickInBrowser(SaverProcess& saver, HWND dialog, const std::wstring& path,
                   const std::function<void()>& beforeOk = {}) {
  HWND browser = nullptr;
  auto findBrowser = [&] {
    for (HWND t : saver.TopLevelWindows())
      if (ClassName(t) == L"#32770" && GetWindow(t, GW_OWNER) == dialog) browser = t;
    return browser != nullptr;
  };
  for (const DWORD start = GetTickCount(); !browser && GetTickCount() - start < kStarts;) {
    // The browse button "ﾌｫﾙﾀﾞで指定...", clicked as the user does.
    POINT button{16 + (180 + 1635 / 2) / 15, 16 + (660 + 255 / 2) / 15};
    ClientToScreen(dialog, &button);
    SetForegroundWindow(dialog);
    ClickAt(button.x, button.y);
    // A press the dialog took brings the browser up in time; one it ignored, never.
    WaitUntil(findBrowser, 3000);
    if (!browser) Responds(dialog, kReacts);
  }
  if (!browser) {
    ADD_FAILURE() << "no folder browser came up";
    return false;
  }
  // A selection sent while the tree is still filling is lost: wait for it to
  // settle, and send again until the selected item moves.
  const HWND tree = FindChildOfClass(browser, L"SysTreeView32");
  auto count = [&] { return tree ? SendMessageW(tree, 0x1100 + 5 /* TVM_GETCOUNT */, 0, 0) : 0; };
  auto caret = [&] { return tree ? SendMessageW(tree, 0x1100 + 10 /* TVM_GETNEXTITEM */, 9 /* TVGN_CARET */, 0) : 0; };
  for (int stable = 0, start = int(GetTickCount()); stable < 6 && int(GetTickCount()) - start < int(kReacts);) {
    const LRESULT before = count();
    PumpMessages(50);
    stable = before > 0 && count() == before ? stable + 1 : 0;
    if (!tree) break;
  }
  const size_t bytes = (path.size() + 1) * sizeof(wchar_t);
  void* remote = VirtualAllocEx(saver.handle(), nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (!remote) return false;
  SIZE_T written = 0;
  WriteProcessMemory(saver.handle(), remote, path.c_str(), bytes, &written);
  const LRESULT first = caret();
  // When it already stands there the caret never moves: a few tries are enough.
  for (int i = 0; i < 10; ++i) {
    SendMessageW(browser, WM_USER + 103 /* BFFM_SETSELECTIONW */, TRUE, LPARAM(remote));
    if (!tree || WaitUntil([&] { return caret() != first; }, 1000)) break;
  }
  if (beforeOk) beforeOk();
  PostMessageW(browser, WM_COMMAND, IDOK, 0);
  WaitUntil([&] { return !IsWindow(browser); }, kReacts);
  VirtualFreeEx(saver.handle(), remote, 0, MEM_RELEASE);
  if (IsWindow(browser)) ADD_FAILURE() << "the folder browser did not close on OK";
  return !IsWindow(browser);
}

TEST(ReliabilityDialog, BrowsingAndPreviewingAgainAndAgainKeepsObjectsFlat) {
  MixedFolder folder;
  ShowSettings none;  // no folder yet: each browse fills the list
  WriteSettingsFile(folder.saver, none);
  const std::string iniBefore = folder.saver.ReadFile(L"Sorvane.ini");
  // The browser is slow to come up, so the long run opens fewer dialogs than rounds.
  const int sessions = std::max(1, int(SecondsFromEnvironment(L"SORVANE_SOAK_ROUNDS", 4)) / 20);
  constexpr int kBrowses = 5;
  for (int session = 0; session < sessions; ++session) {
    SaverProcess saver(folder.saver, L"/c");
    ASSERT_TRUE(saver.started());
    const HWND dialog = saver.WaitForWindow(kDialogCaption, kDialogAppears);
    ASSERT_NE(dialog, nullptr) << "the dialog did not open";
    const HWND list = ListOf(dialog);
    ASSERT_NE(list, nullptr);
    long settled = -1, highest = -1;
    for (int browse = 0; browse < kBrowses; ++browse) {
      SCOPED_TRACE("dialog " + std::to_string(session) + ", browse " + std::to_string(browse));
      ASSERT_TRUE(PickInBrowser(saver, dialog, folder.pics)) << "the folder browser did not take the folder";
      // The listing goes on after the browser has closed.
      int rows = 0;
      for (DWORD start = GetTickCount(); GetTickCount() - start < kStarts; PumpMessages(50))
        if ((rows = int(SendMessageW(list, LB_GETCOUNT, 0, 0))) == folder.files) break;
      ASSERT_EQ(rows, folder.files) << "the browsed folder was not listed";
      for (int row = 0; row < rows; ++row) ClickRow(list, row);
      ASSERT_TRUE(Responds(dialog, kReacts));
      const long gdi = CountGuiObjects(saver.handle(), saver.pid()).gdi;
      std::printf("  dialog %d, browse %d: gdi %ld, working set %.1f MB\n", session, browse, gdi,
                  Mb(ProcessMemory(saver.handle()).workingSet));
      // The first browse loads the shell's parts for good.
      if (browse == 1) settled = gdi;
      if (browse > 1) highest = std::max(highest, gdi);
    }
    if (settled >= 0) { EXPECT_LE(highest, settled + 3) << "GDI objects grow with every browse"; }
    CloseAndExpectTheEnd(saver, dialog);
  }
  EXPECT_EQ(folder.saver.ReadFile(L"Sorvane.ini"), iniBefore) << "closing without setting wrote the file";
}

// A picture that cannot be loaded leaves the thumbnail with the one it had; a
// broken file that came back as a picture would change its shape.
TEST(ReliabilityDialog, TheThumbnailKeepsTheLastGoodPictureOverEveryBrokenOne) {
  MixedFolder folder;
  SaverProcess saver(folder.saver, L"/c");
  ASSERT_TRUE(saver.started());
  const HWND dialog = saver.WaitForWindow(kDialogCaption, kDialogAppears);
  ASSERT_NE(dialog, nullptr) << "the dialog did not open";
  DialogDriver driver(dialog);
  const HWND list = ListOf(dialog);
  ASSERT_NE(list, nullptr);
  const int good = int(SendMessageW(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(L"good.bmp")));
  ASSERT_NE(good, LB_ERR);
  ClickRow(list, good);
  const SIZE shape = driver.ThumbnailSize();  // 40 x 30: wider than tall
  ASSERT_GT(shape.cx, shape.cy);
  // The metafile has another shape: the thumbnail follows a picture that loads.
  ClickRow(list, int(SendMessageW(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(L"good.wmf"))));
  ASSERT_NE(driver.ThumbnailSize().cy, shape.cy) << "the thumbnail does not follow the rows";
  const int rows = int(SendMessageW(list, LB_GETCOUNT, 0, 0));
  for (int row = 0; row < rows; ++row) {
    wchar_t name[MAX_PATH] = {};
    SendMessageW(list, LB_GETTEXT, WPARAM(row), LPARAM(name));
    if (std::wstring(name).rfind(L"good.", 0) == 0 || std::wstring(name) == L"locked.jpg" ||
        std::wstring(name) == L"vanishes.bmp")
      continue;
    ClickRow(list, good);
    ClickRow(list, row);
    ASSERT_TRUE(saver.Running());
    const SIZE now = driver.ThumbnailSize();
    std::string narrow;
    for (wchar_t c : std::wstring(name)) narrow += char(c);
    EXPECT_TRUE(now.cx == shape.cx && now.cy == shape.cy)
        << narrow << " changed the thumbnail to " << now.cx << " x " << now.cy;
  }
  CloseAndExpectTheEnd(saver, dialog);
}

// The listing's own error, met by a browsed folder that is gone before it is
// listed: a plain message with OK only, titled "Sorvane", without an icon (and
// so without the warning's sound); the dialog goes on afterwards.
TEST(ReliabilityDialog, AListingErrorIsAPlainMessageWithOkOnly) {
  SaverFolder folder;
  const std::wstring gone = folder.MakeSubfolder(L"gone");
  SaverProcess saver(folder, L"/c");
  ASSERT_TRUE(saver.started());
  const HWND dialog = saver.WaitForWindow(kDialogCaption, kDialogAppears);
  ASSERT_NE(dialog, nullptr) << "the dialog did not open";
  ASSERT_TRUE(PickInBrowser(saver, dialog, gone, [&] { RemoveDirectoryW(gone.c_str()); }));
  const HWND box = saver.WaitForWindow(L"Sorvane", kEndsAfterClose);
  ASSERT_NE(box, nullptr) << "no message about the folder that could not be listed";
  std::vector<int> buttons;
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowVisible(child)) continue;
    if (ClassName(child) == L"Button") buttons.push_back(GetDlgCtrlID(child));
    if (_wcsicmp(ClassName(child).c_str(), L"Static") == 0) {
      EXPECT_EQ(SendMessageW(child, STM_GETICON, 0, 0), 0) << "the message shows an icon";
    }
  }
  EXPECT_EQ(buttons, std::vector<int>{IDOK}) << "OK only";
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(WaitUntilGone(box, kEndsAfterClose));
  ASSERT_TRUE(Responds(dialog, kReacts));
  EXPECT_TRUE(saver.Running());
  CloseAndExpectTheEnd(saver, dialog);
}

}  // namespace
