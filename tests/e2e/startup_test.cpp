// Start-up as the system sees it: the single-instance guard, the switches that
// only read the settings, and the password change on either family.
#include <gtest/gtest.h>

#include "e2e/support/saver_process.h"

using namespace e2e;

namespace {
constexpr DWORD kQuick = kStarts;  // a hanging saver fails here

TEST(Startup, UnknownSwitchesEndAfterReadingTheSettings) {
  SaverFolder folder;
  // These cover an unknown letter, a known letter without its slash, and an unknown switch with an
  // extra argument after it.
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
    // A bare window with the right caption plays the open instance, so the guard is tested without
    // a second saver running.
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
    // The pane is a real window and its handle goes over as decimal text, so a bad handle cannot
    // be the reason this start ends.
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
  // The 13 characters take in the space after the number, so a longer one such as 46601 would not
  // match.
  EXPECT_EQ(folder.ReadFile(L"mpr-calls.txt").substr(0, 13), "SCRSAVE 4660 ");
}

TEST(Startup, PasswordChangeOnWindowsNTDoesNothing) {
  SaverFolder folder;
  // The fake is in place even though no call is expected. Without it, a missing log would not show
  // that the saver stayed quiet.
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

TEST(Startup, PasswordChangeTakesEveryUnsigned32BitOwnerHandle) {
  // Windows writes handles unsigned; the owner gets the same 32 bits, sign-extended.
  struct Case { const wchar_t* args; const char* logged; };
  // The cases sit around the sign bit: 2147483647 stays positive, 2147483648 is 0x80000000 and
  // reads as the lowest negative number, and 4294967295 has all 32 bits set, which gives -1.
  const Case cases[] = {
      {L"/a 2147483647", "SCRSAVE 2147483647 "},
      {L"/a 2147483648", "SCRSAVE -2147483648 "},
      {L"/a 4294967295", "SCRSAVE -1 "},
  };
  Windows98Mode win98;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    // A new folder for each case keeps an earlier case's call out of the log read below.
    SaverFolder folder;
    folder.InstallFake(L"mpr.dll");
    SaverProcess saver(folder, c.args);
    ASSERT_TRUE(saver.started());
    EXPECT_TRUE(saver.WaitForExit(kQuick));
    EXPECT_EQ(saver.ExitCode(), 0u);
    const std::string log = folder.ReadFile(L"mpr-calls.txt");
    EXPECT_EQ(log.substr(0, std::string(c.logged).size()), c.logged);
  }
}

TEST(Startup, HandlesPast32BitsStillEndCleanly) {
  SaverFolder folder;
  folder.InstallFake(L"mpr.dll");
  Windows98Mode win98;
  // The values lie just outside the range: 4294967296 is 2^32, and -2147483649 is one below the
  // lowest signed 32-bit number. Cut to 32 bits, the last would become 2147483647, a plausible
  // owner, so the missing log also shows that no cut-down handle reached the dialog call.
  for (const wchar_t* args : {L"/a 4294967296", L"/p 4294967296", L"/a -2147483649"}) {
    SaverProcess saver(folder, args);
    ASSERT_TRUE(saver.started());
    EXPECT_TRUE(saver.WaitForExit(kQuick)) << "still running";
    EXPECT_EQ(saver.ExitCode(), 0u) << "crashed";
  }
  EXPECT_FALSE(folder.Exists(L"mpr-calls.txt"));
}

}  // namespace
