// The preview as the Display settings see it: a pane window of ours, the saver
// started with "/p" and the pane's handle, judged by its windows and the screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/support/saver_process.h"
#include "e2e/support/screen_capture.h"
#include "platform/handles_win.h"

using namespace e2e;

namespace {

constexpr DWORD kQuick = kStarts;  // a hanging saver fails here

// A window standing in for the system's preview pane (borderless unless asked), in
// a colour the preview never draws.
class Pane {
 public:
  Pane(int width, int height, int x = 40, int y = 40, DWORD border = 0) {
    static const wchar_t kClass[] = L"SorvaneE2EPreviewPane";
    static bool registered = false;
    if (!registered) {
      WNDCLASSW wc{};
      wc.lpfnWndProc = DefWindowProcW;
      wc.hInstance = GetModuleHandleW(nullptr);
      static const sorvane::UniqueBrush magenta(CreateSolidBrush(RGB(255, 0, 255)));
      wc.hbrBackground = magenta.get();
      wc.lpszClassName = kClass;
      RegisterClassW(&wc);
      registered = true;
    }
    wnd_.reset(CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kClass, L"pane",
                               WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | border, x, y, width, height, nullptr,
                               nullptr, GetModuleHandleW(nullptr), nullptr));
    PumpMessages(50);
  }
  HWND get() const { return wnd_.get(); }
  std::wstring Argument() const { return L"/p " + std::to_wstring(reinterpret_cast<INT_PTR>(wnd_.get())); }
  void Destroy() { wnd_.reset(); }

 private:
  sorvane::UniqueWindow wnd_;
};

// The saver's child captioned "Preview Window" inside the pane, or null after ms.
HWND WaitForPreview(HWND pane, DWORD pid, DWORD ms) {
  const DWORD start = GetTickCount();
  for (;;) {
    for (HWND w = FindWindowExW(pane, nullptr, nullptr, kPreviewCaption.c_str()); w;
         w = FindWindowExW(pane, w, nullptr, kPreviewCaption.c_str())) {
      DWORD owner = 0;
      GetWindowThreadProcessId(w, &owner);
      if (owner == pid) return w;
    }
    if (GetTickCount() - start > ms) return nullptr;
    PumpMessages(50);
  }
}

std::wstring ResourcePath(const char* name) {
  return WinPath(std::string(SORVANE_TEST_FIXTURES) + "/../../resources/" + name);
}

bool Near(uint32_t a, uint32_t b, int tolerance) {
  return std::abs(Red(a) - Red(b)) <= tolerance && std::abs(Green(a) - Green(b)) <= tolerance &&
         std::abs(Blue(a) - Blue(b)) <= tolerance;
}

struct Judgement {
  int wrongPicture = 0;  // pixels of the picture area that differ from the picture
  int notBlack = 0;      // pixels beyond the picture that are not black
  uint32_t firstWrong = 0;
};

Judgement Judge(const Pixels& screen, const Pixels& picture) {
  Judgement j;
  for (int y = 0; y < screen.height; ++y)
    for (int x = 0; x < screen.width; ++x) {
      const uint32_t got = screen.rgb(x, y);
      if (x < picture.width && y < picture.height) {
        if (!Near(got, picture.rgb(x, y), 2) && j.wrongPicture++ == 0) j.firstWrong = got;
      } else if (got != 0) {
        ++j.notBlack;
      }
    }
  return j;
}

struct PaneCase {
  int width, height;
};

// Wine (8.0) keeps a child window of another process off the screen: its drawing
// has no X drawable to go to. The same pixels are judged in-process by
// tests/win/preview_window_test.cpp; here they are read only where the system shows them.
bool ScreenShowsOtherProcessesChildren() {
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") == nullptr;
}

TEST(Preview, FillsThePaneWithThePictureAtItsOwnSizeAndBlackBeyond) {
  const Pixels picture = DecodePictureFile(ResourcePath("preview.jpg"));
  ASSERT_EQ(picture.width, 152);
  ASSERT_EQ(picture.height, 112);

  SaverFolder folder;
  for (const PaneCase c : {PaneCase{152, 112}, PaneCase{200, 150}, PaneCase{120, 90}}) {
    SCOPED_TRACE(testing::Message() << "pane " << c.width << "x" << c.height);
    Pane pane(c.width, c.height);
    ASSERT_NE(pane.get(), nullptr);
    SaverProcess saver(folder, pane.Argument());
    ASSERT_TRUE(saver.started());

    const HWND preview = WaitForPreview(pane.get(), saver.pid(), kQuick);
    ASSERT_NE(preview, nullptr) << "no child captioned \"Preview Window\" in the pane";
    EXPECT_EQ(GetParent(preview), pane.get());
    const LONG style = GetWindowLongW(preview, GWL_STYLE);
    EXPECT_TRUE(style & WS_CHILD);
    EXPECT_TRUE(IsWindowVisible(preview));
    EXPECT_EQ(style & (WS_CAPTION | WS_BORDER | WS_THICKFRAME | WS_DLGFRAME), 0) << "it has a frame";
    RECT outer{};
    GetWindowRect(preview, &outer);
    const RECT area = ClientRectOnScreen(pane.get());
    EXPECT_TRUE(EqualRect(&outer, &area)) << "does not fill the pane: " << outer.left << "," << outer.top
                                          << " " << outer.right - outer.left << "x"
                                          << outer.bottom - outer.top;
    EXPECT_TRUE(saver.TopLevelWindows().empty()) << "the preview shows a window of its own";
    if (!ScreenShowsOtherProcessesChildren()) continue;

    // Painting happens on the saver's own time: look until it is right or time is up.
    Judgement j;
    Pixels screen;
    for (DWORD start = GetTickCount(); GetTickCount() - start < kQuick;) {
      PumpMessages(100);
      screen = CaptureScreen(area);
      ASSERT_FALSE(screen.empty());
      j = Judge(screen, picture);
      if (j.wrongPicture == 0 && j.notBlack == 0) break;
    }
    EXPECT_EQ(j.wrongPicture, 0) << "picture pixels differ, e.g. " << std::hex << j.firstWrong;
    EXPECT_EQ(j.notBlack, 0) << "beyond the picture should be black";
    EXPECT_TRUE(saver.Running());
  }
}

TEST(Preview, TheBandsBeyondThePictureInALargerPaneAreBlack) {
  // The Display settings' own example: 48 pixels on the right, 38 at the bottom.
  if (!ScreenShowsOtherProcessesChildren())
    GTEST_SKIP() << "this system does not show another process's child windows on the screen";
  SaverFolder folder;
  Pane pane(200, 150);
  SaverProcess saver(folder, pane.Argument());
  ASSERT_NE(WaitForPreview(pane.get(), saver.pid(), kQuick), nullptr);
  const RECT area = ClientRectOnScreen(pane.get());
  int right = -1, bottom = -1, brightSun = 0;
  for (DWORD start = GetTickCount(); GetTickCount() - start < kQuick;) {
    PumpMessages(100);
    const Pixels s = CaptureScreen(area);
    ASSERT_EQ(s.width, 200);
    right = bottom = brightSun = 0;
    for (int y = 0; y < 150; ++y)
      for (int x = 0; x < 200; ++x) {
        const uint32_t p = s.rgb(x, y);
        if (x >= 152 && p != 0) ++right;
        if (y >= 112 && p != 0) ++bottom;
        // The sun at the bottom middle of the picture: bright yellow.
        if (x >= 56 && x < 96 && y >= 96 && y < 112 && Red(p) > 230 && Green(p) > 190 && Blue(p) < 150)
          ++brightSun;
      }
    if (right == 0 && bottom == 0 && brightSun > 0) break;
  }
  EXPECT_EQ(right, 0) << "right band of 48 pixels not black";
  EXPECT_EQ(bottom, 0) << "bottom band of 38 pixels not black";
  EXPECT_GT(brightSun, 0) << "the picture's sun does not show";
}

TEST(Preview, EndsWhenThePaneIsDestroyed) {
  SaverFolder folder;
  Pane pane(152, 112);
  SaverProcess saver(folder, pane.Argument());
  ASSERT_NE(WaitForPreview(pane.get(), saver.pid(), kQuick), nullptr);
  pane.Destroy();
  EXPECT_TRUE(saver.WaitForExit(kQuick)) << "the preview outlived its pane";
  EXPECT_EQ(saver.ExitCode(), 0u);
}

TEST(Preview, AHandleThatNamesNoWindowEndsAtOnce) {
  SaverFolder folder;
  std::wstring stale;
  {
    Pane gone(152, 112);
    stale = gone.Argument();
  }
  for (const std::wstring& args : {std::wstring(L"/p"), std::wstring(L"/p 12345"), stale}) {
    SCOPED_TRACE(std::string(args.begin(), args.end()));
    SaverProcess saver(folder, args);
    ASSERT_TRUE(saver.started());
    EXPECT_TRUE(saver.WaitForExit(kQuick)) << "still running with nowhere to show";
    EXPECT_EQ(saver.ExitCode(), 0u);
  }
}

// Windows writes a handle as the unsigned decimal of its 32 bits; on 64-bit Windows
// these are 2^31 or more for many windows. Wine hands out small handles only, but
// it takes a handle whose upper 16 bits are all ones as the window of the lower
// 16 (as 16-bit code's sign-extended handles): that spelling of the pane is such a
// large value and still names it.
std::wstring UpperHalfOnesSpelling(HWND pane) {
  const uint32_t value = 0xffff0000u | (static_cast<uint32_t>(reinterpret_cast<UINT_PTR>(pane)) & 0xffffu);
  return std::to_wstring(value);
}

HWND AsSignExtendedHandle(const std::wstring& decimal) {
  return reinterpret_cast<HWND>(static_cast<INT_PTR>(static_cast<int32_t>(std::stoul(decimal))));
}

TEST(Preview, AHandleAtOrAbove2To31StartsThePreviewInThatPane) {
  SaverFolder folder;
  Pane pane(152, 112);
  const std::wstring normal = std::to_wstring(reinterpret_cast<UINT_PTR>(pane.get()));
  const std::wstring large = UpperHalfOnesSpelling(pane.get());
  ASSERT_GE(std::stoull(large), 2147483648ull);
  struct Case { const wchar_t* name; std::wstring value; };
  for (const Case& c : {Case{L"normal", normal}, Case{L"at or above 2^31", large}}) {
    SCOPED_TRACE(testing::Message() << std::string(c.name, c.name + wcslen(c.name)) << " "
                                    << std::string(c.value.begin(), c.value.end()));
    if (c.value == large && !IsWindow(AsSignExtendedHandle(large)))
      GTEST_SKIP() << "this system does not take the upper-half spelling of a window handle";
    SaverProcess saver(folder, L"/p " + c.value);
    ASSERT_TRUE(saver.started());
    const HWND preview = WaitForPreview(pane.get(), saver.pid(), kQuick);
    ASSERT_NE(preview, nullptr) << "no preview in the pane";
    EXPECT_EQ(GetParent(preview), pane.get());
    RECT outer{};
    GetWindowRect(preview, &outer);
    const RECT area = ClientRectOnScreen(pane.get());
    EXPECT_TRUE(EqualRect(&outer, &area));
    EXPECT_TRUE(saver.Running());
    saver.Kill();
    EXPECT_TRUE(saver.WaitForExit(kQuick));
  }
}

TEST(Preview, TakesTheWholeWindowOfABorderedPane) {
  // Measured by the pane's window rectangle: the preview is as large as the pane
  // with its border, placed at the client area's corner and clipped by the pane.
  SaverFolder folder;
  Pane pane(152, 112, 40, 40, WS_BORDER);
  RECT whole{};
  GetWindowRect(pane.get(), &whole);
  const RECT area = ClientRectOnScreen(pane.get());
  ASSERT_LT(area.right - area.left, 152) << "the border should narrow the client area";
  SaverProcess saver(folder, pane.Argument());
  const HWND preview = WaitForPreview(pane.get(), saver.pid(), kQuick);
  ASSERT_NE(preview, nullptr);
  RECT outer{};
  GetWindowRect(preview, &outer);
  EXPECT_EQ(outer.left, area.left);
  EXPECT_EQ(outer.top, area.top);
  EXPECT_EQ(outer.right - outer.left, whole.right - whole.left);
  EXPECT_EQ(outer.bottom - outer.top, whole.bottom - whole.top);
}

TEST(Preview, APaneBeyondSixteenBitTwipsIsShown) {
  // 2300 pixels are 34500 twips at 15 per pixel: more than a 16-bit form can hold.
  SaverFolder folder;
  Pane pane(2300, 60, 0, 0);
  RECT area = ClientRectOnScreen(pane.get());
  ASSERT_EQ(area.right - area.left, 2300) << "this display cannot make so wide a window";
  SaverProcess saver(folder, pane.Argument());
  const HWND preview = WaitForPreview(pane.get(), saver.pid(), kQuick);
  ASSERT_NE(preview, nullptr);
  RECT outer{};
  GetWindowRect(preview, &outer);
  EXPECT_TRUE(EqualRect(&outer, &area));
  EXPECT_TRUE(saver.Running());
}

TEST(Preview, ARunningShowOrDialogStopsItButAnotherPreviewDoesNot) {
  SaverFolder folder;
  for (const std::wstring& mark : {kShowCaption, kDialogCaption}) {
    SCOPED_TRACE(std::string("beside ") + (mark[7] == L'_' ? "the show" : "the dialog"));
    CaptionedWindow other(mark);
    Pane pane(152, 112);
    SaverProcess saver(folder, pane.Argument());
    ASSERT_TRUE(saver.started());
    EXPECT_TRUE(saver.WaitForExit(kQuick));
    EXPECT_EQ(FindWindowExW(pane.get(), nullptr, nullptr, kPreviewCaption.c_str()), nullptr);
  }

  // Neither a running preview nor a top-level window with its caption counts.
  CaptionedWindow lookalike(kPreviewCaption);
  Pane first(152, 112, 40, 40), second(152, 112, 240, 40);
  SaverProcess a(folder, first.Argument());
  ASSERT_NE(WaitForPreview(first.get(), a.pid(), kQuick), nullptr);
  SaverProcess b(folder, second.Argument());
  EXPECT_NE(WaitForPreview(second.get(), b.pid(), kQuick), nullptr) << "the second preview did not start";
  EXPECT_TRUE(a.Running());
  EXPECT_TRUE(b.Running());
}

}  // namespace
