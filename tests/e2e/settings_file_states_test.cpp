// The settings file in the states real machines put it in: held by another
// program, far larger than its keys, with a wrong UTF-8 mark in front of code
// page 932. After each, the file beside the saver still names the user's
// folder and the show finds its pictures. And two shows started together give
// one show window.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/support/dialog_support.h"
#include "e2e/support/saver_process.h"
#include "e2e/support/show_support.h"
#include "e2e/support/soak_support.h"

using namespace e2e;

namespace {

constexpr DWORD kOpen = kStarts;  // a hanging dialog fails here
constexpr DWORD kQuick = kReacts;
const Spot kSet{Panel::Background, 5100, 4980, 1395, 255};
const Spot kCancel{Panel::Background, 6600, 4980, 1395, 255};
const wchar_t kDialogMessageTitle[] = L"Sorvane";
const wchar_t kShowMessageTitle[] = L"Sorvane(スクリーンセーバー)";

// Holds a file open with no sharing at all, as a backup or a scanner may.
class HeldFile {
 public:
  explicit HeldFile(const std::wstring& path)
      : h_(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr)) {}
  ~HeldFile() { Release(); }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  bool held() const { return h_ != INVALID_HANDLE_VALUE; }
  void Release() {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE h_;
};

// Every text a message box shows, joined.
std::wstring TextOf(HWND box) {
  std::wstring text;
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    text += WindowCaption(child) + L"\n";
  return text;
}

void Dismiss(HWND box) {
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  WaitUntil([&] { return !IsWindow(box); }, kQuick);
}

bool Contains(const std::wstring& text, const std::wstring& part) { return text.find(part) != std::wstring::npos; }

// Ends a show with a key as the user does; a show that has only just come up
// may not have the foreground yet, so the key is pressed again until it ends.
bool EndWithKey(SaverProcess& show, HWND w) {
  for (const DWORD start = GetTickCount(); GetTickCount() - start < kQuick;) {
    SetForegroundWindow(w);
    PressKey(VK_SPACE);
    if (show.WaitForExit(1000)) return true;
  }
  return false;
}

class SettingsFileStates : public ::testing::Test {
 protected:
  void SetUp() override {
    pics = folder.MakeSubfolder(L"pics");
    folder.WriteFile(L"pics\\a.bmp", BmpBytes(64, 48, RGB(0, 0, 200)));
    folder.WriteFile(L"pics\\b.bmp", BmpBytes(48, 64, RGB(200, 0, 0)));
    ShowSettings s;
    s.folder = pics;
    s.emergeCuts = 10;
    s.emergeDegree = 90;
    WriteSettingsFile(folder, s);
    usersFile = folder.ReadFile(L"Sorvane.ini");
  }

  HWND OpenDialog(SaverProcess& saver) const {
    EXPECT_TRUE(saver.started());
    const HWND w = saver.WaitForWindow(kDialogCaption, kOpen);
    EXPECT_NE(w, nullptr) << "no settings window";
    return w;
  }

  static bool ListShows(const DialogDriver& d, const std::vector<std::wstring>& rows) {
    return WaitUntil([&] { return d.ListRows() == rows; }, kStarts);
  }

  // The show as the system starts it: it finds the folder's pictures (no
  // missing-pictures message, its window on the screen) and ends on a key.
  void ExpectTheShowFindsThePictures() {
    SaverProcess show(folder, L"/s");
    ASSERT_TRUE(show.started());
    const HWND w = show.WaitForWindow(kShowCaption, kStarts);
    ASSERT_NE(w, nullptr) << "no show";
    const bool visible = WaitUntil([&] { return IsWindowVisible(w) || WaitForCaption(show.pid(), kShowMessageTitle, 0); },
                                   kStarts);
    EXPECT_TRUE(visible && IsWindowVisible(w)) << "the show found no pictures";
    EXPECT_EQ(WaitForCaption(show.pid(), kShowMessageTitle, 0), nullptr) << "the missing-pictures message";
    EXPECT_TRUE(EndWithKey(show, w)) << "a key did not end the show";
  }

  void ExpectNoPerUserFile() const {
    EXPECT_FALSE(folder.Exists(L"appdata\\Sorvane\\Sorvane.ini")) << "a per-user file would win from now on";
  }

  SaverFolder folder;
  AppDataRedirect appData{folder.appData()};
  std::wstring pics;
  std::string usersFile;
};

// Held while the dialog opens and while 設定 is pressed: both say so, naming
// the file and the cause, and nothing is written anywhere.
TEST_F(SettingsFileStates, AHeldFileIsToldAndLeftAsItWas) {
  HeldFile hold(folder.ini());
  ASSERT_TRUE(hold.held());
  {
    SaverProcess saver(folder, L"/c");
    const HWND w = OpenDialog(saver);
    ASSERT_NE(w, nullptr);
    const HWND told = saver.WaitForWindow(kDialogMessageTitle, kQuick);
    ASSERT_NE(told, nullptr) << "the dialog did not say that the file could not be read";
    const std::wstring text = TextOf(told);
    EXPECT_TRUE(Contains(text, folder.ini())) << "names the file";
    EXPECT_TRUE(Contains(text, L"使用中")) << "names the cause";
    Dismiss(told);
    DialogDriver d(w);
    d.Click(kSet);
    const HWND refused = saver.WaitForWindow(kDialogMessageTitle, kQuick);
    ASSERT_NE(refused, nullptr) << "a save over the unread file said nothing";
    const std::wstring refusal = TextOf(refused);
    EXPECT_TRUE(Contains(refusal, L"保存されていません"));
    EXPECT_TRUE(Contains(refusal, L"使用中"));
    EXPECT_FALSE(Contains(refusal, L"ｽｸﾘｰﾝｾｰﾊﾞｰと同じﾌｫﾙﾀﾞ")) << "not the folder's fault";
    Dismiss(refused);
    EXPECT_TRUE(saver.Running()) << "the dialog stays";
    d.Click(kCancel);
    EXPECT_TRUE(saver.WaitForExit(kQuick));
  }
  // The show's own reading: it tries again for a while, then runs on what it
  // could read, and writes nothing.
  {
    SaverProcess show(folder, L"/s");
    const HWND box = WaitForCaption(show.pid(), kShowMessageTitle, kStarts);
    ASSERT_NE(box, nullptr) << "the show without its settings did not say so";
    SendMessageW(FindWindowExW(box, nullptr, L"Button", nullptr), BM_CLICK, 0, 0);
    EXPECT_TRUE(show.WaitForExit(kQuick));
  }
  hold.Release();
  EXPECT_EQ(folder.ReadFile(L"Sorvane.ini"), usersFile);
  ExpectNoPerUserFile();
  ExpectTheShowFindsThePictures();

  // Once the hold is gone the dialog shows the user's settings again and saves them.
  SaverProcess saver(folder, L"/c");
  const HWND w = OpenDialog(saver);
  ASSERT_NE(w, nullptr);
  DialogDriver d(w);
  EXPECT_TRUE(ListShows(d, {L"a.bmp", L"b.bmp"}));
  d.Click(kSet);
  EXPECT_TRUE(saver.WaitForExit(kQuick)) << "the save failed";
  EXPECT_EQ(folder.ReadFile(L"Sorvane.ini"), usersFile);
  ExpectNoPerUserFile();
}

// The keys at the top, 50 MB of comment lines after them.
TEST_F(SettingsFileStates, A50MegabyteFileIsReadAndSavedWhole) {
  std::string big = usersFile;
  const std::string line = "; " + std::string(78, 'x') + "\r\n";
  while (big.size() < (50u << 20)) big += line;
  folder.WriteFile(L"Sorvane.ini", big);
  {
    SaverProcess saver(folder, L"/c");
    const HWND w = OpenDialog(saver);
    ASSERT_NE(w, nullptr);
    DialogDriver d(w);
    EXPECT_TRUE(ListShows(d, {L"a.bmp", L"b.bmp"})) << "the folder was not read";
    EXPECT_EQ(saver.WaitForWindow(kDialogMessageTitle, 0), nullptr);
    d.Click(kSet);
    EXPECT_TRUE(saver.WaitForExit(kStarts)) << "the save failed";
  }
  const std::string after = folder.ReadFile(L"Sorvane.ini");
  EXPECT_EQ(after.size(), big.size());
  EXPECT_TRUE(after == big) << "a byte changed";
  ExpectNoPerUserFile();
  ExpectTheShowFindsThePictures();
}

// An editor put a UTF-8 mark in front of the code page 932 file: it is read
// as code page 932, and a save writes code page 932 throughout, without the mark.
TEST_F(SettingsFileStates, AWrongUtf8MarkIsReadAsCodePage932AndDropped) {
  const std::string marked = "\xEF\xBB\xBF" + usersFile + "; " + ToCp932(L"メモ") + "\r\n";
  folder.WriteFile(L"Sorvane.ini", marked);
  {
    SaverProcess saver(folder, L"/c");
    const HWND w = OpenDialog(saver);
    ASSERT_NE(w, nullptr);
    DialogDriver d(w);
    EXPECT_TRUE(ListShows(d, {L"a.bmp", L"b.bmp"})) << "the folder was not read";
    d.Click(kSet);
    EXPECT_TRUE(saver.WaitForExit(kQuick)) << "the save failed";
  }
  EXPECT_EQ(folder.ReadFile(L"Sorvane.ini"), marked.substr(3));
  ExpectNoPerUserFile();
  ExpectTheShowFindsThePictures();
}

// The system starts the saver while a scheduled task does too.
TEST_F(SettingsFileStates, TwoShowsStartedTogetherGiveOneShowWindow) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round + 1));
    SaverProcess first(folder, L"/s", SaverProcess::Start::Suspended);
    SaverProcess second(folder, L"/s", SaverProcess::Start::Suspended);
    ASSERT_TRUE(first.started() && second.started());
    first.Resume();
    second.Resume();
    // One of them ends at once; the other shows.
    ASSERT_TRUE(WaitUntil([&] { return !first.Running() || !second.Running(); }, kStarts))
        << "neither start ended";
    SaverProcess& shown = first.Running() ? first : second;
    const HWND w = shown.WaitForWindow(kShowCaption, kStarts);
    ASSERT_NE(w, nullptr) << "no show at all";
    SaverProcess& ended = &shown == &first ? second : first;
    EXPECT_EQ(ended.ExitCode(), 0u) << "the second start did not end cleanly";
    int windows = 0;
    for (SaverProcess* p : {&first, &second})
      for (HWND t : p->TopLevelWindows()) windows += WindowCaption(t) == kShowCaption;
    EXPECT_EQ(windows, 1);
    EXPECT_EQ(first.Running() + second.Running(), 1);
    EXPECT_TRUE(EndWithKey(shown, w)) << "a key did not end the show";
  }
}

}  // namespace
