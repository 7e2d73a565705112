#include "ui/base_window_win.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

using namespace sorvane;

namespace {

constexpr wchar_t kClass[] = L"SorvaneBaseWindowTest";

// Throws on the messages it is told to; everything else takes the default way.
class Throwing : public ui::BaseWindow<Throwing> {
 public:
  bool Create() { return RegisterClassOnce(kClass) && CreateAs(kClass, 0, WS_POPUP, L"before", 0, 0, 10, 10, nullptr); }
  UINT throwOn = 0;
  int thrown = 0;

 private:
  friend class ui::BaseWindow<Throwing>;
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == throwOn) {
      ++thrown;
      if (thrown % 2) throw std::bad_alloc();
      throw std::runtime_error("any other failure");
    }
    return DefWindowProcW(hwnd(), msg, wp, lp);
  }
};

std::wstring TextOf(HWND w) {
  wchar_t text[32] = {};
  GetWindowTextW(w, text, 32);
  return text;
}

TEST(BaseWindow, AHandlerThatThrowsGetsTheDefaultHandling) {
  Throwing w;
  ASSERT_TRUE(w.Create());
  w.throwOn = WM_SETTEXT;
  // The default handling of WM_SETTEXT is what sets the text.
  EXPECT_TRUE(SetWindowTextW(w.hwnd(), L"after"));
  EXPECT_EQ(w.thrown, 1);
  EXPECT_EQ(TextOf(w.hwnd()), L"after");
  EXPECT_TRUE(SetWindowTextW(w.hwnd(), L"again"));
  EXPECT_EQ(w.thrown, 2);
  EXPECT_EQ(TextOf(w.hwnd()), L"again");
  // The window goes on answering afterwards.
  w.throwOn = 0;
  EXPECT_TRUE(SetWindowTextW(w.hwnd(), L"last"));
  EXPECT_EQ(TextOf(w.hwnd()), L"last");
}

}  // namespace
