// Names nobody types on purpose: outside the code page, reserved for devices,
// with trailing dots and spaces, long enough to pass MAX_PATH, and a folder that
// is a drive root. Each is listed and shown, or passed over; nothing hangs.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "e2e/support/saver_process.h"
#include "e2e/support/soak_support.h"

using namespace e2e;

namespace {

constexpr DWORD kWindowAppears = kStarts;
constexpr DWORD kEnds = kReacts;
constexpr DWORD kPictureAppears = kStarts;

std::string Narrow(const std::wstring& w) {
  std::string s;
  for (wchar_t c : w) s += c < 0x80 ? char(c) : '?';
  return s;
}

HWND ListOf(HWND dialog) { return FindChildOfClass(dialog, L"ListBox"); }

void ClickRow(HWND list, int row) {
  SendMessageW(list, LB_SETCURSEL, WPARAM(row), 0);
  SendMessageW(GetParent(list), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), LBN_SELCHANGE), LPARAM(list));
}

std::wstring Extension(const std::wstring& name) {
  const size_t dot = name.find_last_of(L'.', name.find_last_not_of(L". "));
  return dot == std::wstring::npos ? L"" : name.substr(dot, 4);
}

// A copy of the good fixture of the same kind, under a name the shell would
// not let a user type; \\?\ keeps the system from reading the name as a device.
void CopyAs(const std::wstring& folder, const std::wstring& name) {
  const std::wstring from = BadPicturesFolder() + L"\\good" + Extension(name);
  const std::wstring to = L"\\\\?\\" + folder + L"\\" + name;
  EXPECT_TRUE(CopyFileW(from.c_str(), to.c_str(), FALSE)) << Narrow(name) << ": " << GetLastError();
}

// Watches the middle of the screen; true once it has shown more than one image.
bool ScreenChangesWithin(DWORD ms) {
  const RECT middle{512 - 64, 384 - 48, 512 + 64, 384 + 48};
  std::set<uint64_t> seen;
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < ms) {
    seen.insert(ScreenHash(middle));
    if (seen.size() > 1) return true;
    PumpMessages(40);
  }
  return false;
}

void EndShow(SaverProcess& saver, HWND show) {
  SetForegroundWindow(show);
  PressKey(VK_SPACE);
  EXPECT_TRUE(saver.WaitForExit(kEnds)) << "a key press did not end the show";
  EXPECT_EQ(saver.ExitCode(), 0u);
}

// 244 bytes in UTF-8, under the host's 255 for one name; inside kDeepFolder the
// path passes MAX_PATH.
const std::wstring kLongName = std::wstring(40, L'長') + std::wstring(120, L'x') + L".jpg";
const std::wstring kDeepFolder = std::wstring(70, L'd');

TEST(ReliabilityNames, OddNamesNeverHangTheDialogOrTheShow) {
  SaverFolder folder;
  // The folder itself has a form in code page 932, so the settings file can hold it.
  const std::wstring pics = folder.MakeSubfolder(L"写真と画像") + L"\\" + kDeepFolder;
  CreateDirectoryW(pics.c_str(), nullptr);
  // The folder's own clean-up does not reach past MAX_PATH.
  struct Cleanup {
    std::wstring dir;
    ~Cleanup() { RemoveTree(dir); }
  } cleanup{pics};
  const std::vector<std::wstring> listed = {
      L"日本語の写真.jpg", L"Café Noël.bmp", L"\U0001F600 smile.gif", L"Ωμέγα.wmf", L"ﾊﾟﾉﾗﾏ.jpg",
      L"naïve résumé.jpg", L"%s%n%x.bmp", L"[brackets] & ;semi.gif", L"GOOD~1.JPG", L"\u202Egpj.exe.jpg",
      L"e\u0301\u0301.wmf", kLongName,
  };
  // Reserved device names, and names Windows trims: listed or passed over, as the
  // system decides, but never a wait on a device.
  const std::vector<std::wstring> odd = {L"con.jpg", L"nul.bmp", L"aux.gif", L"com1.wmf", L"lpt1.jpg",
                                         L"prn.bmp", L"conin$.gif", L"dot.jpg.", L"space.bmp "};
  for (const auto& n : listed) CopyAs(pics, n);
  for (const auto& n : odd) CopyAs(pics, n);
  ASSERT_GT(pics.size() + 1 + kLongName.size(), size_t(MAX_PATH));
  ShowSettings settings;
  settings.folder = pics;
  settings.emergeCuts = 1;
  WriteSettingsFile(folder, settings);

  {
    SaverProcess saver(folder, L"/c");
    ASSERT_TRUE(saver.started());
    const HWND dialog = saver.WaitForWindow(kDialogCaption, kWindowAppears);
    ASSERT_NE(dialog, nullptr) << "the dialog did not open";
    const HWND list = ListOf(dialog);
    ASSERT_NE(list, nullptr);
    for (const auto& n : listed)
      EXPECT_NE(SendMessageW(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(n.c_str())), LB_ERR)
          << Narrow(n) << " is not listed";
    const int rows = int(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int row = 0; row < rows; ++row) {
      wchar_t text[512] = {};
      if (SendMessageW(list, LB_GETTEXTLEN, WPARAM(row), 0) < 512) SendMessageW(list, LB_GETTEXT, WPARAM(row), LPARAM(text));
      ClickRow(list, row);
      ASSERT_TRUE(Responds(dialog, kReacts)) << "the dialog hangs previewing " << Narrow(text);
    }
    std::printf("dialog listed %d of %zu names\n", rows, listed.size() + odd.size());
    PostMessageW(dialog, WM_CLOSE, 0, 0);
    EXPECT_TRUE(saver.WaitForExit(kEnds));
  }
  {
    SaverProcess saver(folder, L"/s");
    ASSERT_TRUE(saver.started());
    const HWND show = saver.WaitForWindow(kShowCaption, kWindowAppears);
    ASSERT_NE(show, nullptr) << "the show did not start";
    // One cut: a cycle is four frames, so this covers every file more than once.
    for (int i = 0; i < 40; ++i) {
      ASSERT_TRUE(saver.Running()) << "the show died, exit code " << std::hex << saver.ExitCode();
      ASSERT_TRUE(Responds(show, kReacts)) << "the show hangs";
      PumpMessages(250);
    }
    EndShow(saver, show);
  }
}

// The lister hands out paths beyond MAX_PATH, so whoever opens them must too.
TEST(ReliabilityNames, APictureBeyondMaxPathIsShown) {
  SaverFolder folder;
  const std::wstring pics = folder.MakeSubfolder(kDeepFolder);
  struct Cleanup {
    std::wstring dir;
    ~Cleanup() { RemoveTree(dir); }
  } cleanup{pics};
  CopyAs(pics, kLongName);
  ShowSettings settings;
  settings.folder = pics;
  settings.emergeCuts = 1;
  WriteSettingsFile(folder, settings);
  SaverProcess saver(folder, L"/s");
  ASSERT_TRUE(saver.started());
  const HWND show = saver.WaitForWindow(kShowCaption, kWindowAppears);
  ASSERT_NE(show, nullptr);
  EXPECT_TRUE(ScreenChangesWithin(kPictureAppears)) << "the picture never appeared";
  EndShow(saver, show);
}

// C:\ as the folder: every stored path has a doubled backslash after the drive.
TEST(ReliabilityNames, ADriveRootFolderIsListedAndShown) {
  SaverFolder folder;
  const std::wstring name = L"sorvane-root-" + std::to_wstring(GetCurrentProcessId()) + L".bmp";
  const std::wstring at = L"C:\\" + name;
  ASSERT_TRUE(CopyFileW((BadPicturesFolder() + L"\\good.bmp").c_str(), at.c_str(), FALSE));
  struct Cleanup {
    std::wstring path;
    ~Cleanup() { DeleteFileW(path.c_str()); }
  } cleanup{at};
  ShowSettings settings;
  settings.folder = L"C:\\";
  settings.emergeCuts = 1;
  WriteSettingsFile(folder, settings);
  {
    SaverProcess saver(folder, L"/c");
    ASSERT_TRUE(saver.started());
    const HWND dialog = saver.WaitForWindow(kDialogCaption, kWindowAppears);
    ASSERT_NE(dialog, nullptr);
    const HWND list = ListOf(dialog);
    ASSERT_NE(list, nullptr);
    EXPECT_NE(SendMessageW(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(name.c_str())), LB_ERR);
    PostMessageW(dialog, WM_CLOSE, 0, 0);
    EXPECT_TRUE(saver.WaitForExit(kEnds));
  }
  SaverProcess saver(folder, L"/s");
  ASSERT_TRUE(saver.started());
  const HWND show = saver.WaitForWindow(kShowCaption, kWindowAppears);
  ASSERT_NE(show, nullptr);
  EXPECT_TRUE(ScreenChangesWithin(kPictureAppears)) << "the picture never appeared";
  EndShow(saver, show);
}

}  // namespace
