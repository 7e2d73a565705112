// Start-up as the system sees it: the single-instance guard, the switches that
// only read the settings, and the password change on either family.
#include <gtest/gtest.h>

#include "e2e/support/saver_process.h"

using namespace e2e;

namespace {
constexpr DWORD kQuick = kStarts;  // a hanging saver fails here

TEST(Startup, UnknownSwitchesEndAfterReadingTheSettings) {
  SaverFolder folder;
  for (const wchar_t* args : {L"/x", L"s", L"-q extra"}) {
    SaverProcess saver(folder, args);
    ASSERT_TRUE(saver.started());
    EXPECT_TRUE(saver.WaitForExit(kQuick)) << "still running";
    EXPECT_TRUE(saver.TopLevelWindows().empty());
  }
  // Reading never writes.
  EXPECT_FALSE(folder.Exists(L"Sorvane.ini"));
}

TEST(Startup, AnOpenShowOrDialogMakesEveryStartEndAtOnce) {
  SaverFolder folder;
  for (const std::wstring& mark : {kShowCaption, kDialogCaption}) {
    CaptionedWindow other(mark);
    ASSERT_NE(other.get(), nullptr);
    for (const wchar_t* args : {L"/s", L"/c", L"", L"/a 4660"}) {
      SaverProcess saver(folder, args);
      ASSERT_TRUE(saver.started());
      EXPECT_TRUE(saver.WaitForExit(kQuick)) << "start did not end beside an open instance";
      EXPECT_TRUE(saver.TopLevelWindows().empty());
    }
    // A preview start ends too: the guard comes first.
    CaptionedWindow pane(L"pane");
    SaverProcess preview(folder, L"/p " + std::to_wstring(reinterpret_cast<INT_PTR>(pane.get())));
    EXPECT_TRUE(preview.WaitForExit(kQuick));
  }
}

TEST(Startup, PasswordChangeOnWindows98CallsTheSystemDialog) {
  SaverFolder folder;
  folder.InstallFake(L"mpr.dll");
  {
    Windows98Mode win98;
    SaverProcess saver(folder, L"/a 4660");
    ASSERT_TRUE(saver.started());
    EXPECT_TRUE(saver.WaitForExit(kQuick));
  }
  EXPECT_EQ(folder.ReadFile(L"mpr-calls.txt").substr(0, 13), "SCRSAVE 4660 ");
}

TEST(Startup, PasswordChangeOnWindowsNTDoesNothing) {
  SaverFolder folder;
  folder.InstallFake(L"mpr.dll");
  SaverProcess saver(folder, L"/a 4660");
  ASSERT_TRUE(saver.started());
  EXPECT_TRUE(saver.WaitForExit(kQuick));
  EXPECT_FALSE(folder.Exists(L"mpr-calls.txt"));
}

TEST(Startup, BadHandlesEndCleanly) {
  SaverFolder folder;
  folder.InstallFake(L"mpr.dll");
  Windows98Mode win98;
  for (const wchar_t* args : {L"/a", L"/a x12", L"/a 99999999999", L"/p 99999999999", L"/p -"}) {
    SaverProcess saver(folder, args);
    ASSERT_TRUE(saver.started());
    EXPECT_TRUE(saver.WaitForExit(kQuick)) << "still running";
    EXPECT_EQ(saver.ExitCode(), 0u) << "crashed";
  }
  EXPECT_FALSE(folder.Exists(L"mpr-calls.txt"));
}

}  // namespace
