// Command lines nobody should send: overlong, odd Unicode, junk after the switch,
// paths after it. The saver reads only its switch (and the handle for the
// preview), runs that mode or ends, and starts or opens nothing else.
#include <gtest/gtest.h>

#include <string>

#include "e2e/support/saver_process.h"
#include "e2e/support/soak_support.h"

using namespace e2e;

namespace {

constexpr DWORD kEnds = kStarts;  // a start that reads the settings and ends
constexpr DWORD kWindowAppears = kStarts;

enum class Expect { Ends, Show, Dialog, Preview };

const char* Name(Expect e) {
  switch (e) {
    case Expect::Ends: return "ends";
    case Expect::Show: return "show";
    case Expect::Dialog: return "dialog";
    case Expect::Preview: return "preview";
  }
  return "?";
}

std::string Printable(const std::wstring& args) {
  std::string out;
  for (wchar_t c : args) {
    if (out.size() > 70) {
      out += "... (" + std::to_string(args.size()) + " chars)";
      break;
    }
    if (c >= 0x20 && c < 0x7F) {
      out += char(c);
    } else {
      char buf[10];
      snprintf(buf, sizeof buf, "\\u%04X", unsigned(c));
      out += buf;
    }
  }
  return out;
}

// A folder whose saver has pictures to show and a script that leaves a mark if
// anything ever runs it.
class Sandbox {
 public:
  Sandbox() {
    const std::wstring pics = saver.MakeSubfolder(L"pics");
    CopyFiles(BadPicturesFolder(), pics, {L"good.bmp", L"good.gif", L"good.jpg", L"good.wmf"});
    ShowSettings settings;
    settings.folder = pics;
    WriteSettingsFile(saver, settings);
    saver.WriteFile(L"canary.cmd", "@echo off\r\necho ran> \"%~dp0canary-ran.txt\"\r\n");
    saver.WriteFile(L"canary.txt", "opened\r\n");
  }
  std::wstring Path(const std::wstring& name) const { return saver.dir() + L"\\" + name; }
  bool CanaryRan() const { return saver.Exists(L"canary-ran.txt"); }

  SaverFolder saver;
};

HWND FindPreviewIn(HWND pane, DWORD pid) {
  for (HWND child = GetWindow(pane, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(child, &owner);
    if (owner == pid) return child;
  }
  return nullptr;
}

// Watches one start until it has shown what it should (or ended), checking on
// every round that it has started no other process.
void RunCase(const Sandbox& box, const std::wstring& args, Expect expect, HWND pane) {
  SCOPED_TRACE(std::string(Name(expect)) + " for: " + Printable(args));
  SaverProcess saver(box.saver, args);
  ASSERT_TRUE(saver.started());
  const DWORD bound = expect == Expect::Ends ? kEnds : kWindowAppears;
  const DWORD start = GetTickCount();
  bool seen = false;
  std::vector<DWORD> children;
  while (!seen && GetTickCount() - start < bound) {
    for (DWORD c : ChildProcesses(saver.pid())) children.push_back(c);
    if (!saver.Running()) break;
    switch (expect) {
      case Expect::Ends: break;
      case Expect::Show: seen = saver.WaitForWindow(kShowCaption, 0) != nullptr; break;
      case Expect::Dialog: seen = saver.WaitForWindow(kDialogCaption, 0) != nullptr; break;
      case Expect::Preview: seen = FindPreviewIn(pane, saver.pid()) != nullptr; break;
    }
    if (!seen) PumpMessages(50);
  }
  EXPECT_TRUE(children.empty()) << "the saver started another process";
  if (expect == Expect::Ends) {
    EXPECT_FALSE(saver.Running()) << "still running after " << bound << " ms";
    EXPECT_EQ(saver.ExitCode(), 0u) << "ended abnormally";
    return;
  }
  EXPECT_TRUE(seen) << (saver.Running() ? "its window did not appear within " + std::to_string(bound) + " ms"
                                         : std::string("it ended without showing its window"));
  if (!saver.Running()) { EXPECT_EQ(saver.ExitCode(), 0u) << "ended abnormally"; }
  // Past the window's appearance the mode runs; it is ended here, not by it.
}

std::wstring Repeat(const std::wstring& unit, size_t chars) {
  std::wstring s;
  while (s.size() + unit.size() <= chars) s += unit;
  return s;
}

const std::wstring kLong = Repeat(L"A", 30000);
const std::wstring kLongDigits = Repeat(L"9", 30000);
const std::wstring kEmojis = Repeat(L"\U0001F600", 30000);

TEST(ReliabilityCmdline, OnlyTheSecondCharacterChoosesTheMode) {
  Sandbox box;
  struct Case {
    std::wstring args;
    Expect expect;
  };
  const Case cases[] = {
      // Overlong text after the switch is ignored.
      {L"/s " + kLong, Expect::Show},
      {L"/s" + kEmojis, Expect::Show},
      {L"/x" + kLong, Expect::Ends},
      {L"/a " + kLongDigits, Expect::Ends},
      {L"/p " + kLongDigits, Expect::Ends},
      {L"/p " + kLong, Expect::Ends},
      {kEmojis, Expect::Ends},
      // Odd Unicode in and around the switch.
      {L"\xDC00s", Expect::Show},           // lone low surrogate first: the first character is never examined
      {L"/s\xD800", Expect::Show},          // lone high surrogate after the switch
      {L"/\xD800", Expect::Ends},
      {L"/\U0001F600s", Expect::Ends},      // the second character is half an emoji
      {L"/\u0301s", Expect::Ends},          // combining mark
      {L"/s\u0301\u0301\u0301", Expect::Show},
      {L"/\u200Fs", Expect::Ends},          // right-to-left mark
      {L"/\u202Es", Expect::Ends},          // right-to-left override
      {L"\u202E/s", Expect::Ends},
      {L"/s\u202E\u200F\uFEFF", Expect::Show},
      {L"/\uFF53", Expect::Ends},           // full-width s is not s
      {L"/\uFF43", Expect::Ends},
      {L"/\uFF50 1", Expect::Ends},
      {L"/\t s", Expect::Ends},
      // A path after the show or another switch is neither run nor opened.
      {L"/s " + box.Path(L"canary.cmd"), Expect::Show},
      {L"/s \"" + box.Path(L"canary.cmd") + L"\"", Expect::Show},
      {L"/s" + box.Path(L"canary.txt"), Expect::Show},
      {L"/x " + box.Path(L"canary.cmd"), Expect::Ends},
      {L"/a " + box.Path(L"canary.cmd"), Expect::Ends},
      {L"/p " + box.Path(L"canary.cmd"), Expect::Ends},
      {L"/p \"" + box.Path(L"canary.txt") + L"\"", Expect::Ends},
  };
  for (const auto& c : cases) RunCase(box, c.args, c.expect, nullptr);
  EXPECT_FALSE(box.CanaryRan()) << "a path from the command line was executed";
}

TEST(ReliabilityCmdline, SettingsSwitchIgnoresEverythingAfterIt) {
  Sandbox box;
  const std::wstring cases[] = {
      L"/c",
      L"/C:4660",
      L"/c " + kLong,
      L"/c" + kEmojis,
      L"/c\u0301\u200F\xD800",
      L"/c " + box.Path(L"canary.cmd"),
      L"/c \"" + box.Path(L"canary.txt") + L"\"",
  };
  for (const auto& args : cases) RunCase(box, args, Expect::Dialog, nullptr);
  EXPECT_FALSE(box.CanaryRan()) << "a path from the command line was executed";
}

TEST(ReliabilityCmdline, PreviewReadsTheHandleAndNothingAfterIt) {
  Sandbox box;
  for (const wchar_t* tail : {L"junk", L" " /* replaced below */, L"\U0001F600\xD800", L".0e", L"x/s"}) {
    CaptionedWindow pane(L"preview pane", WS_OVERLAPPEDWINDOW, 10, 10, 200, 180);
    ASSERT_NE(pane.get(), nullptr);
    const std::wstring handle = std::to_wstring(reinterpret_cast<INT_PTR>(pane.get()));
    const std::wstring rest = std::wstring(tail) == L" " ? L" " + kLong : std::wstring(tail);
    RunCase(box, L"/p " + handle + rest, Expect::Preview, pane.get());
  }
  EXPECT_FALSE(box.CanaryRan());
}

}  // namespace
