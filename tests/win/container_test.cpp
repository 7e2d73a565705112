#include "ui/container_win.h"

#include <gtest/gtest.h>

#include <new>

using namespace sorvane;
using namespace sorvane::ui;

namespace {

// A hidden form to hold the boxes; nothing here is shown.
struct Form {
  Form() { created = form.CreateForm(L"container test", nullptr, nullptr); }
  Container form;
  bool created = false;
};

// Red and blue differ in every case, so a swap of the two shows.
TEST(Container, APictureBoxBackgroundIsItsBackColour) {
  for (COLORREF back : {RGB(0xD4, 0xD0, 0xC8), RGB(0x10, 0x80, 0xF0), RGB(0xFF, 0x00, 0x00)}) {
    Form f;
    ASSERT_TRUE(f.created);
    Container box;
    ASSERT_TRUE(box.CreateBox(f.form.hwnd(), RECT{0, 0, 20, 10}, false, back));
    ASSERT_TRUE(box.image());
    EXPECT_EQ(GetPixel(box.image().dc(), 0, 0), back) << std::hex << back;
    // Placed anew, the image is made again in the same colour.
    box.Place(RECT{2, 2, 32, 14});
    ASSERT_TRUE(box.image());
    EXPECT_EQ(GetPixel(box.image().dc(), 29, 11), back) << std::hex << back;
  }
}

// An event that fails, as an allocation can, ends in the window's default
// handling rather than in std::terminate.
TEST(Container, AThrowingEventFallsBackToTheDefaultHandling) {
  Form f;
  ASSERT_TRUE(f.created);
  const HWND form = f.form.hwnd();
  Container::Events e;
  bool ran = false;
  e.close = [&] {
    ran = true;
    throw std::bad_alloc();
  };
  f.form.set_events(std::move(e));
  SendMessageW(form, WM_CLOSE, 0, 0);
  EXPECT_TRUE(ran);
  // The default handling of the close box destroys the window.
  EXPECT_FALSE(IsWindow(form));
  EXPECT_EQ(f.form.hwnd(), nullptr);
  MSG quit;
  while (PeekMessageW(&quit, nullptr, 0, 0, PM_REMOVE)) {
  }
}

TEST(Container, AThrowingMouseEventLeavesTheBoxWorking) {
  Form f;
  ASSERT_TRUE(f.created);
  Container box;
  ASSERT_TRUE(box.CreateBox(f.form.hwnd(), RECT{0, 0, 40, 40}, false, RGB(1, 2, 3)));
  ImageControl mark;
  mark.id = 7;
  mark.place = RECT{0, 0, 10, 10};
  box.AddImage(mark);
  int downs = 0;
  Container::Events e;
  e.mouse = [&](int id, MouseAction a) {
    if (a == MouseAction::Down && ++downs == 1) throw std::bad_alloc();
  };
  box.set_events(std::move(e));
  for (int i = 0; i < 2; ++i) {
    SendMessageW(box.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageW(box.hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  }
  EXPECT_EQ(downs, 2);
  EXPECT_TRUE(IsWindow(box.hwnd()));
}

}  // namespace
