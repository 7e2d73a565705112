// The preview window painting into a pane of this process. The saver's real pane
// lives in another process, but Wine does not put a child window of another
// process on the screen, so the pixels are judged here, with the preview on a
// thread of its own as it would be in its own process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "art_ids.h"
#include "platform/handles_win.h"
#include "ui/resource_picture_win.h"
#include "preview/preview_window_win.h"

using namespace sorvane;

namespace {

// A limit in milliseconds, not a delay: the loops that wait for a thread, a window or the right
// pixels leave as soon as they have their answer.
constexpr DWORD kQuick = 5000;

// The pane belongs to the test's thread, so its messages need this loop. The body runs once even
// for Pump(0), which empties the queue and then waits up to 10 ms. The unsigned difference stays
// right when the tick count wraps round.
void Pump(DWORD ms) {
  const DWORD start = GetTickCount();
  do {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  } while (GetTickCount() - start < ms);
}

std::wstring BesideThisProgram(const wchar_t* name) {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring p = path;
  return p.substr(0, p.find_last_of(L"\\/") + 1) + name;
}

// The built saver, for its resources only.
UniqueModule SaverArt() {
  return UniqueModule(LoadLibraryExW(BesideThisProgram(L"Sorvane.scr").c_str(), nullptr,
                                     LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
}

// Rows run from the top without padding, so (3, 2) in a screen 152 wide is px[307]. at() drops the
// top byte, which carries no colour, and does not check its range.
struct Screen {
  int width = 0, height = 0;
  std::vector<uint32_t> px;
  uint32_t at(int x, int y) const { return px[size_t(y) * width + x] & 0xffffff; }
};

Screen ReadPixels(HDC from, int x, int y, int w, int h) {
  Screen s;
  BITMAPINFO bi{};
  // The negative height puts the top row first in memory, as at() expects; a positive one would
  // turn the picture upside down.
  bi.bmiHeader = {sizeof bi.bmiHeader, w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  UniqueBitmap dib(CreateDIBSection(from, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
  UniqueMemoryDc mem(CreateCompatibleDC(from));
  if (!dib || !mem) return s;
  {
    SelectObjectScope select(mem.get(), dib.get());
    BitBlt(mem.get(), 0, 0, w, h, from, x, y, SRCCOPY);
  }
  // GDI may hold drawing calls back in a batch, so they are flushed before the bits are read
  // directly.
  GdiFlush();
  s.width = w;
  s.height = h;
  s.px.assign(static_cast<uint32_t*>(bits), static_cast<uint32_t*>(bits) + size_t(w) * h);
  return s;
}

Screen ReadPicture(const LoadedPicture& p) {
  WindowDc screen(nullptr);
  UniqueMemoryDc dc(CreateCompatibleDC(screen.get()));
  SelectObjectScope select(dc.get(), p.bitmap.get());
  return ReadPixels(dc.get(), 0, 0, p.width, p.height);
}

// A pane in a colour the preview never draws, borderless unless asked.
class Pane {
 public:
  Pane(int w, int h, DWORD border = 0) {
    static bool registered = false;
    if (!registered) {
      WNDCLASSW wc{};
      wc.lpfnWndProc = DefWindowProcW;
      wc.hInstance = GetModuleHandleW(nullptr);
      // The window class keeps this brush handle, so the brush is static and outlives every pane.
      static const UniqueBrush magenta(CreateSolidBrush(RGB(255, 0, 255)));
      wc.hbrBackground = magenta.get();
      wc.lpszClassName = L"SorvaneTestPane";
      RegisterClassW(&wc);
      registered = true;
    }
    // The tests read the screen at 40, 40, so the position must match. Topmost keeps ordinary
    // windows off the pane, and WS_CLIPCHILDREN stops its magenta background from being painted
    // over the preview.
    wnd_.reset(CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"SorvaneTestPane", L"pane",
                               WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | border, 40, 40, w, h, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr));
    Pump(50);
  }
  HWND get() const { return wnd_.get(); }
  // Windows destroys child windows with their parent, which is how the tests make the preview end.
  // Call it on the thread that made the pane.
  void Destroy() { wnd_.reset(); }

 private:
  UniqueWindow wnd_;
};

// RunPreview on its own thread, as the saver's process would run it.
class PreviewThread {
 public:
  // The thread gets this object's address and starts last, when the other members are set. The
  // object must outlive the thread, which is why the destructor waits.
  PreviewThread(HWND pane, HMODULE art) : pane_(pane), art_(art) {
    thread_.reset(CreateThread(nullptr, 0, &PreviewThread::Main, this, 0, nullptr));
  }
  ~PreviewThread() {
    if (thread_ && !Ended(kQuick)) ADD_FAILURE() << "the preview thread did not end";
  }
  // Waits for the thread while still handling messages. Windows sends messages to the pane's
  // thread when a child is made or destroyed on another thread, and a plain wait could leave both
  // threads waiting for each other.
  bool Ended(DWORD ms) {
    const DWORD start = GetTickCount();
    for (;;) {
      HANDLE h = thread_.get();
      const DWORD r = MsgWaitForMultipleObjects(1, &h, FALSE, 20, QS_ALLINPUT);
      if (r == WAIT_OBJECT_0) return true;
      Pump(0);
      if (GetTickCount() - start > ms) return false;
    }
  }
  // Holds -1 until RunPreview returns, so read it only after Ended has returned true.
  int result() const { return result_; }

 private:
  static DWORD WINAPI Main(void* self) {
    auto* t = static_cast<PreviewThread*>(self);
    t->result_ = RunPreview(t->pane_, t->art_);
    return 0;
  }
  HWND pane_;
  HMODULE art_;
  int result_ = -1;
  UniqueKernelHandle thread_;
};

HWND WaitForChild(HWND pane) {
  for (DWORD start = GetTickCount(); GetTickCount() - start < kQuick; Pump(20))
    if (HWND w = FindWindowExW(pane, nullptr, nullptr, L"Preview Window")) return w;
  return nullptr;
}

// Allows each colour channel a difference of 2: 0x102030 matches 0x122030 but not 0x132030.
bool Near(uint32_t a, uint32_t b) {
  for (int shift : {0, 8, 16})
    if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > 2) return false;
  return true;
}

struct Fault {
  int picture = 0, black = 0;
};

// Splits the pane at the picture's edges. For a 152x112 picture in a 200x150 pane, 17024 pixels
// are compared with the picture and the other 12976 must be exactly black.
Fault Judge(const Screen& s, const Screen& picture) {
  Fault f;
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) {
      if (x < picture.width && y < picture.height)
        f.picture += !Near(s.at(x, y), picture.at(x, y));
      else
        f.black += s.at(x, y) != 0;
    }
  return f;
}

TEST(PreviewWindow, PaintsThePictureAtItsOwnSizeFromTheTopLeftAndBlackBeyond) {
  UniqueModule art = SaverArt();
  ASSERT_TRUE(art) << "build the saver first: Sorvane.scr beside the test";
  const LoadedPicture loaded = LoadResourcePicture(art.get(), ART_PICTURE_PREVIEW);
  ASSERT_TRUE(loaded);
  const Screen picture = ReadPicture(loaded);

  struct Case {
    int w, h;
  };
  // Exactly the picture; the Display settings' larger pane (bands of 48 and 38);
  // a smaller pane that shows the top-left part.
  for (const Case c : {Case{152, 112}, Case{200, 150}, Case{120, 90}}) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    Pane pane(c.w, c.h);
    PreviewThread preview(pane.get(), art.get());
    const HWND child = WaitForChild(pane.get());
    ASSERT_NE(child, nullptr);
    RECT r{};
    GetWindowRect(child, &r);
    EXPECT_EQ(r.right - r.left, c.w);
    EXPECT_EQ(r.bottom - r.top, c.h);

    // The window can exist before it is painted, so the pixels are read again until they are right
    // or the time is up.
    Fault f{-1, -1};
    for (DWORD start = GetTickCount(); GetTickCount() - start < kQuick;) {
      Pump(50);
      WindowDc screen(nullptr);
      f = Judge(ReadPixels(screen.get(), 40, 40, c.w, c.h), picture);
      if (f.picture == 0 && f.black == 0) break;
    }
    EXPECT_EQ(f.picture, 0) << "pixels of the picture area differ from the picture";
    EXPECT_EQ(f.black, 0) << "pixels beyond the picture are not black";

    pane.Destroy();
    EXPECT_TRUE(preview.Ended(kQuick)) << "the preview outlived its pane";
    EXPECT_EQ(preview.result(), 0);
  }
}

TEST(PreviewWindow, TakesThePanesWholeWindowSizeBorderIncluded) {
  // The pane is measured by its window rectangle; its border narrows only the client area.
  struct Case { DWORD border; int w, h; };
  for (const Case c : {Case{WS_BORDER, 152, 112}, Case{WS_THICKFRAME, 200, 150}, Case{0, 152, 112}}) {
    SCOPED_TRACE(testing::Message() << std::hex << c.border << std::dec << " " << c.w << "x" << c.h);
    Pane pane(c.w, c.h, c.border);
    RECT outer{}, client{};
    GetWindowRect(pane.get(), &outer);
    GetClientRect(pane.get(), &client);
    ASSERT_EQ(outer.right - outer.left, c.w);
    if (c.border) { ASSERT_LT(client.right, c.w) << "the frame should narrow the client area"; }
    PreviewThread preview(pane.get(), GetModuleHandleW(nullptr));
    const HWND child = WaitForChild(pane.get());
    ASSERT_NE(child, nullptr);
    RECT r{};
    GetWindowRect(child, &r);
    EXPECT_EQ(r.right - r.left, c.w);
    EXPECT_EQ(r.bottom - r.top, c.h);
    POINT origin{0, 0};
    // Maps the child's corner into the pane's client area. At 0, 0 with the full outer size, the
    // child of a bordered pane reaches past the client area on the right and at the bottom.
    MapWindowPoints(child, pane.get(), &origin, 1);
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, 0);
    pane.Destroy();
    EXPECT_TRUE(preview.Ended(kQuick));
  }
}

TEST(PreviewWindow, NoPaneMeansNoWindowAndAnImmediateReturn) {
  HWND stale;
  {
    Pane gone(10, 10);
    // Kept past the pane's life, the handle is not null but names no window, which a check for
    // null alone would miss.
    stale = gone.get();
  }
  for (HWND pane : {HWND(nullptr), stale}) {
    PreviewThread preview(pane, GetModuleHandleW(nullptr));
    EXPECT_TRUE(preview.Ended(kQuick));
    EXPECT_EQ(preview.result(), 0);
  }
}

TEST(PreviewWindow, WithoutItsPictureThePaneIsAllBlack) {
  // A module without the picture (this test program): nothing crashes, nothing shows through.
  Pane pane(60, 40);
  PreviewThread preview(pane.get(), GetModuleHandleW(nullptr));
  ASSERT_NE(WaitForChild(pane.get()), nullptr);
  int notBlack = -1;
  for (DWORD start = GetTickCount(); GetTickCount() - start < kQuick && notBlack != 0;) {
    Pump(50);
    WindowDc screen(nullptr);
    const Screen s = ReadPixels(screen.get(), 40, 40, 60, 40);
    notBlack = 0;
    // Magenta from an unpainted pane counts here as well, so zero means that the preview has
    // covered the pane with black.
    for (uint32_t p : s.px) notBlack += (p & 0xffffff) != 0;
  }
  EXPECT_EQ(notBlack, 0);
  pane.Destroy();
  EXPECT_TRUE(preview.Ended(kQuick));
}

}  // namespace
