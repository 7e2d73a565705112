// The settings dialog with a picture folder whose name code page 932 cannot
// hold: the set button stores it, and the saved file's bytes are UTF-16LE with
// its mark, every line that is not the saver's kept.
#include <gtest/gtest.h>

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
constexpr DWORD kListing = kStarts;

const Spot kSet{Panel::Background, 5100, 4980, 1395, 255};
const Spot kRandomLabel{Panel::Right, 600, 900, 480, 195};
const Spot kBrowse{Panel::Left, 180, 660, 1635, 255};  // "ﾌｫﾙﾀﾞで指定..."

// UTF-16LE bytes of a text, mark first.
std::string Utf16File(const std::wstring& text) {
  std::string bytes = "\xFF\xFE";
  for (wchar_t c : text) {
    bytes += char(c & 0xFF);
    bytes += char((c >> 8) & 0xFF);
  }
  return bytes;
}

// The lines a save writes, as text: the nine older keys, then the fifth kind's.
std::wstring SavedLines(const std::wstring& order, const std::wstring& folder) {
  return L"画像ﾁｪﾝｼﾞ=" + order + L"\r\n画像のｻｲｽﾞ= 1\r\n画像のﾌｫﾙﾀﾞ=" + folder +
         L"\r\n画像種類_0= 1\r\n画像種類_1= 1\r\n画像種類_2= 1\r\n画像種類_3= 1\r\n浮き出るｶｯﾄ数= 20\r\n"
         L"浮き出る度合い= 100\r\n画像種類_4= 1\r\n";
}

class SettingsEncoding : public ::testing::Test {
 protected:
  // A folder named in Latin with an accent, holding two pictures.
  std::wstring MakePictures() {
    const std::wstring dir = folder.MakeSubfolder(L"Jos\u00E9");
    folder.WriteFile(L"Jos\u00E9\\b.bmp", BmpBytes(30, 20, RGB(200, 0, 0)));
    folder.WriteFile(L"Jos\u00E9\\a.bmp", BmpBytes(40, 30, RGB(0, 0, 200)));
    return dir;
  }

  HWND Open(SaverProcess& saver) {
    EXPECT_TRUE(saver.started());
    const HWND w = saver.WaitForWindow(kDialogCaption, kOpen);
    EXPECT_NE(w, nullptr) << "no settings window";
    return w;
  }

  // Waits until the list shows the given rows.
  static bool ListShows(const DialogDriver& d, const std::vector<std::wstring>& rows) {
    for (DWORD start = GetTickCount(); GetTickCount() - start < kListing; PumpMessages(50))
      if (d.ListRows() == rows) return true;
    return false;
  }

  SaverFolder folder;
};

// Picks a folder in the system's folder browser, as the browse button opens it.
// The browser takes the path from its own process's memory, so it is written
// there first; a selection sent while its tree still fills is sent again.
bool PickInBrowser(SaverProcess& saver, const DialogDriver& d, const std::wstring& path) {
  HWND browser = nullptr;
  auto findBrowser = [&] {
    for (HWND t : saver.TopLevelWindows())
      if (ClassName(t) == L"#32770" && GetWindow(t, GW_OWNER) == d.hwnd()) browser = t;
    return browser != nullptr;
  };
  // A press the dialog took brings the browser up in time; one it ignored, never.
  for (const DWORD start = GetTickCount(); !browser && GetTickCount() - start < kStarts;) {
    d.Click(kBrowse);
    if (!WaitUntil(findBrowser, 3000)) Responds(d.hwnd(), kReacts);
  }
  if (!browser) return false;
  const HWND tree = FindChildOfClass(browser, L"SysTreeView32");
  auto count = [&] { return tree ? SendMessageW(tree, 0x1100 + 5 /* TVM_GETCOUNT */, 0, 0) : 0; };
  auto caret = [&] { return tree ? SendMessageW(tree, 0x1100 + 10 /* TVM_GETNEXTITEM */, 9 /* TVGN_CARET */, 0) : 0; };
  for (int stable = 0, start = int(GetTickCount()); stable < 6 && int(GetTickCount()) - start < int(kReacts);) {
    const LRESULT before = count();
    PumpMessages(50);
    stable = before > 0 && count() == before ? stable + 1 : 0;
  }
  const size_t bytes = (path.size() + 1) * sizeof(wchar_t);
  void* remote = VirtualAllocEx(saver.handle(), nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (!remote) return false;
  SIZE_T written = 0;
  WriteProcessMemory(saver.handle(), remote, path.c_str(), bytes, &written);
  const LRESULT first = caret();
  for (int i = 0; i < 20; ++i) {
    SendMessageW(browser, WM_USER + 103 /* BFFM_SETSELECTIONW */, TRUE, LPARAM(remote));
    if (!tree || WaitUntil([&] { return caret() != first; }, 1000)) break;
  }
  PostMessageW(browser, WM_COMMAND, IDOK, 0);
  WaitUntil([&] { return !IsWindow(browser); }, kReacts);
  VirtualFreeEx(saver.handle(), remote, 0, MEM_RELEASE);
  return !IsWindow(browser);
}

}  // namespace

// A file in code page 932 with lines of its own; the folder is picked in the
// browser, since code page 932 cannot name it.
TEST_F(SettingsEncoding, AFolderCodePage932CannotHoldIsSavedAsUtf16) {
  const std::wstring pics = MakePictures();
  const std::string before =
      "; " + ToCp932(L"日本語のメモ") + "\r\n[Mine]\r\nkeep=1\r\n\r\n[Section]\r\n" + ToCp932(L"画像ﾁｪﾝｼﾞ") +
      "= 0\r\nunknown=stays\r\n";
  folder.WriteFile(L"Sorvane.ini", before);
  SaverProcess saver(folder, L"/c");
  const HWND w = Open(saver);
  ASSERT_NE(w, nullptr);
  DialogDriver d(w);
  ASSERT_TRUE(PickInBrowser(saver, d, pics)) << "the folder browser did not take the folder";
  ASSERT_TRUE(ListShows(d, {L"a.bmp", L"b.bmp"})) << "the browsed folder was not listed";
  d.Click(kSet);
  ASSERT_TRUE(saver.WaitForExit(kQuick)) << "the dialog stayed: the save failed";

  const std::wstring after = L"; 日本語のメモ\r\n[Mine]\r\nkeep=1\r\n\r\n[Section]\r\n画像ﾁｪﾝｼﾞ= 0\r\nunknown=stays\r\n" +
                             SavedLines(L" 0", pics).substr(std::wstring(L"画像ﾁｪﾝｼﾞ= 0\r\n").size());
  EXPECT_EQ(folder.ReadFile(L"Sorvane.ini"), Utf16File(after));
}

// A file in UTF-16LE that already names the folder: the dialog lists its
// pictures, and a save keeps the file UTF-16LE with its other lines.
TEST_F(SettingsEncoding, AUtf16FileNamingTheFolderStaysUtf16) {
  const std::wstring pics = MakePictures();
  const std::wstring own = L"; Notepad \u00AB\u00C9t\u00E9\u00BB \U0001F600\r\n[Mine]\r\nkeep=\u0424\u03A6\r\n\r\n[Section]\r\n";
  folder.WriteFile(L"Sorvane.ini", Utf16File(own + SavedLines(L" 0", pics) + L"unknown=stays\r\n"));
  SaverProcess saver(folder, L"/c");
  const HWND w = Open(saver);
  ASSERT_NE(w, nullptr);
  DialogDriver d(w);
  ASSERT_TRUE(ListShows(d, {L"a.bmp", L"b.bmp"})) << "the stored folder was not read";
  d.Click(kRandomLabel);
  d.Click(kSet);
  ASSERT_TRUE(saver.WaitForExit(kQuick)) << "the dialog stayed: the save failed";
  EXPECT_EQ(folder.ReadFile(L"Sorvane.ini"), Utf16File(own + SavedLines(L" 1", pics) + L"unknown=stays\r\n"));
}
