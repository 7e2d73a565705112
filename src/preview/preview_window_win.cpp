// The preview window C_Tovel_R: a borderless child filling the Display settings'
// preview pane, showing the still picture at its own size, black elsewhere.
#include "preview/preview_window_win.h"

#include "art_ids.h"
#include "base/window_captions.h"
#include "platform/handles_win.h"
#include "platform/message_pump_win.h"
#include "platform/text_win.h"
#include "ui/resource_picture_win.h"
#include "ui/base_window_win.h"
#include "preview/preview_layout.h"

namespace sorvane {
namespace {

constexpr wchar_t kClassName[] = L"C_Tovel_R";
constexpr UINT kPaneWatchMs = 500;

class PreviewWindow : public ui::BaseWindow<PreviewWindow> {
 public:
  PreviewWindow(LoadedPicture picture, PixelSize image) : picture_(std::move(picture)), image_(image) {}

  // Created straight into the pane rather than made a child afterwards: the window
  // is never a top-level one, even for a moment, and WS_EX_NOPARENTNOTIFY keeps the
  // creation from waiting on the pane's thread in the other process.
  bool Create(HWND pane, PixelSize size) {
    if (!RegisterClassOnce(kClassName) || !CreateAs(kClassName, WS_EX_NOPARENTNOTIFY, WS_CHILD | WS_CLIPSIBLINGS,
                                                    AsWide(kPreviewCaption), 0, 0, size.width, size.height, pane))
      return false;
    ShowWindow(hwnd(), SW_SHOWNA);
    return true;
  }

  bool Alive() const { return hwnd() && IsWindow(hwnd()); }

 private:
  friend class ui::BaseWindow<PreviewWindow>;
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
      case WM_ERASEBKGND:
        return 1;  // WM_PAINT covers every pixel
      case WM_PAINT:
        Paint(hwnd());
        return 0;
      case WM_DESTROY:
        // Also when the system destroys the pane with us inside: the process ends with its window.
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd(), msg, wp, lp);
  }

  void Paint(HWND wnd) {
    PaintDc paint(wnd);
    RECT client{};
    GetClientRect(wnd, &client);
    const PixelSize shown =
        picture_ ? VisiblePicture(image_, {picture_.width, picture_.height}) : PixelSize{};
    if (shown.width > 0 && shown.height > 0) {
      UniqueMemoryDc source(CreateCompatibleDC(paint.get()));
      SelectObjectScope select(source.get(), picture_.bitmap.get());
      BitBlt(paint.get(), 0, 0, shown.width, shown.height, source.get(), 0, 0, SRCCOPY);
      ExcludeClipRect(paint.get(), 0, 0, shown.width, shown.height);
    }
    FillRect(paint.get(), &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  }

  LoadedPicture picture_;
  PixelSize image_;  // the image control Img_Prev, at (0, 0)
};

PreviewLayout MeasurePane(HWND pane) {
  // The pane's whole window, border included: the system's pane has none, and a
  // bordered one simply clips the preview's far edges.
  RECT r{};
  GetWindowRect(pane, &r);
  WindowDc screen(nullptr);
  const int dpiX = screen ? GetDeviceCaps(screen.get(), LOGPIXELSX) : 96;
  const int dpiY = screen ? GetDeviceCaps(screen.get(), LOGPIXELSY) : 96;
  return LayoutPreview({r.right - r.left, r.bottom - r.top}, TwipsPerPixel(dpiX), TwipsPerPixel(dpiY));
}

}  // namespace

int RunPreview(HWND pane) { return RunPreview(pane, GetModuleHandleW(nullptr)); }

int RunPreview(HWND pane, HMODULE art) {
  // A handle that names no window would leave an invisible window that nothing ends.
  if (!pane || !IsWindow(pane)) return 0;

  const PreviewLayout layout = MeasurePane(pane);

  PreviewWindow preview(LoadResourcePicture(art, ART_PICTURE_PREVIEW), layout.image);
  if (!preview.Create(pane, layout.window)) return 0;

  // The system destroys the pane with our window in it, which normally ends the
  // loop through WM_DESTROY. Across processes that message is not always
  // delivered (Wine), so a slow look at the pane makes sure the process still ends.
  const UINT_PTR watch = SetTimer(nullptr, 0, kPaneWatchMs, nullptr);
  bool gone = false;
  RunMessageLoop([&gone] { return gone; },
                 [&](const MSG& msg) {
                   if (msg.message != WM_TIMER || msg.hwnd != nullptr || msg.wParam != watch) return false;
                   gone = !IsWindow(pane) || !preview.Alive();
                   return true;
                 });
  if (watch) KillTimer(nullptr, watch);
  return 0;
}

}  // namespace sorvane
