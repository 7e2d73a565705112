// The full-screen show: one topmost popup over the virtual screen, painted from
// a frame DIB that the emergence loop updates in place, only where the staged
// picture lies.
#include "show/show_window_win.h"

#include "base/window_captions.h"

#include <windows.h>
#include <windowsx.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "pictures/show_order.h"
#include "platform/file_lister_win.h"
#include "show/desktop_capture_win.h"
#include "platform/dib_section_win.h"
#include "platform/handles_win.h"
#include "pictures/picture_loader_win.h"
#include "platform/saver_services_win.h"
#include "platform/text_win.h"
#include "ui/base_window_win.h"
#include "show/dismissal.h"
#include "show/emergence.h"
#include "show/emergence_schedule.h"
#include "show/frame_pacing.h"
#include "show/staging.h"

namespace sorvane {
namespace {

constexpr wchar_t kClassName[] = L"Sorvane_Show";
constexpr wchar_t kNoPicturesText[] = L"画像ﾌｧｲﾙを設定して下さい ！";
constexpr wchar_t kNoPicturesTitle[] = L"Sorvane(スクリーンセーバー)";
constexpr UINT kNoPicturesStyle = 48;  // MB_ICONEXCLAMATION, OK only
// The longest a frame's computation goes without asking the queue for input: a
// few columns' worth of double arithmetic per channel, far below what anyone notices.
constexpr int64_t kInputLookMicroseconds = 250;

void BecomeDpiAware() {
  // The manifest asks for this already; a loader that ignored it gets it here.
  const HMODULE user32 = GetModuleHandleW(L"user32.dll");
  if (!user32) return;
  using ContextFn = BOOL(WINAPI*)(HANDLE);
  if (const auto setContext = reinterpret_cast<ContextFn>(
          reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")))) {
    if (setContext(reinterpret_cast<HANDLE>(static_cast<intptr_t>(-4))))  // per monitor v2
      return;
  }
  using AwareFn = BOOL(WINAPI*)();
  if (const auto setAware =
          reinterpret_cast<AwareFn>(reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDPIAware"))))
    setAware();
}

class SystemProtocol final : public SaverProtocol {
 public:
  explicit SystemProtocol(HWND owner) : owner_(owner) {}
  int32_t ShowCursor(int32_t flag) override { return ::ShowCursor(flag != 0); }
  bool VerifyPassword() override { return VerifyScreenSaverPassword(owner_); }
  void SetSaverRunning(int16_t flag) override { sorvane::SetSaverRunning(flag); }
  void SetScreenSaveActive() override { sorvane::SetScreenSaveActive(); }

 private:
  HWND owner_;
};

RECT ToRect(const PixelRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

PixelRect Union(const PixelRect& a, const PixelRect& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return PixelRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                   std::max(a.bottom, b.bottom)};
}

class ShowWindow : public ui::BaseWindow<ShowWindow> {
 public:
  ShowWindow(const Settings& settings, const PictureList& pictures, bool saverSwitch)
      : settings_(settings), pictures_(pictures), saverSwitch_(saverSwitch), windowsNT_(IsWindowsNT()),
        movement_(saverSwitch) {}
  ShowWindow(const ShowWindow&) = delete;
  ShowWindow& operator=(const ShowWindow&) = delete;

  int Run() noexcept;

 private:
  friend class ui::BaseWindow<ShowWindow>;
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) noexcept;
  void OnPaint(HWND wnd) noexcept;
  void OnMouseMove(int x, int y) noexcept;
  // Runs the protocol for leaving; false when the show goes on.
  bool RequestEnd() noexcept;

  bool Prepare() noexcept;
  bool CreateShowWindow() noexcept;
  void RunEmergence() noexcept;
  void RestoreDesktop(const PixelRect& rect) noexcept;
  PixelRect StageNextPicture() noexcept;
  // Loads the picture at an order position and pastes it onto the staged copy;
  // the pasted rectangle on the stage, empty when nothing could be pasted.
  PixelRect PastePicture(int16_t position);
  void ProduceFrame(const PixelRect& rect, int k) noexcept;
  // Handles pending input; false once the show is over.
  bool LookAtInput() noexcept;
  void Present(const PixelRect& rect) noexcept;
  // Processes every pending message; false once the show is over.
  bool PumpPending() noexcept;
  // Waits, handling input at once, until the frame shown at shownAt has had its time.
  void HoldFrom(int64_t shownAt) noexcept;
  int64_t NowMs() const noexcept;

  const Settings& settings_;
  const PictureList& pictures_;
  std::vector<int16_t> showOrder_;  // positions 1..pictures_.count; 0 unused
  std::optional<int32_t> cursorCount_;  // what ShowCursor last returned, once hidden
  const bool saverSwitch_;
  const bool windowsNT_;
  MovementRule movement_;
  bool over_ = false;
  bool ending_ = false;  // inside EndShow: the password dialog may pump our messages

  ScreenLayout screens_;
  StageGeometry stage_;
  DibSection desktop_;  // the captured desktop
  DibSection picture_;  // the desktop with the staged picture pasted on
  DibSection frame_;    // what the window shows
  int16_t showPosition_ = 0;
  LARGE_INTEGER frequency_{};
  int64_t lastLook_ = 0;
  int64_t lookInterval_ = 0;  // counter ticks between two looks at the queue
};

int64_t ShowWindow::NowMs() const noexcept {
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  return frequency_.QuadPart > 0 ? now.QuadPart * 1000 / frequency_.QuadPart : int64_t(GetTickCount64());
}

LRESULT ShowWindow::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) noexcept {
  const HWND wnd = hwnd();
  switch (msg) {
    case WM_PAINT:
      OnPaint(wnd);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // every pixel is painted from the frame
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
      RequestEnd();
      return msg == WM_XBUTTONDOWN ? TRUE : 0;
    case WM_MOUSEMOVE:
      OnMouseMove(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
      return 0;
    case WM_SYSCOMMAND:
      if ((wp & 0xFFF0) == SC_SCREENSAVE) return 0;  // we are the screen saver
      break;
    case WM_DESTROY:
      over_ = true;
      return 0;
    default:
      break;
  }
  return DefWindowProcW(wnd, msg, wp, lp);
}

void ShowWindow::OnPaint(HWND wnd) noexcept {
  PaintDc paint(wnd);
  if (!paint.get() || !frame_) return;
  const RECT& r = paint.dirty();
  BitBlt(paint.get(), r.left, r.top, r.right - r.left, r.bottom - r.top, frame_.dc(), r.left, r.top, SRCCOPY);
}

void ShowWindow::OnMouseMove(int x, int y) noexcept {
  if (over_ || ending_) return;
  if (!movement_.OnMove(static_cast<float>(x), static_cast<float>(y))) return;
  if (!RequestEnd()) movement_.Forget();
}

bool ShowWindow::RequestEnd() noexcept {
  if (over_) return true;
  if (ending_) return false;
  ending_ = true;
  SystemProtocol os(hwnd());
  const EndShowOutcome outcome = EndShow(saverSwitch_, windowsNT_, cursorCount_, os);
  ending_ = false;
  if (outcome == EndShowOutcome::GoesOn) return false;
  over_ = true;
  DestroyWindow(hwnd());  // the loop sees over_ and unwinds
  return true;
}

bool ShowWindow::PumpPending() noexcept {
  MSG msg;
  while (!over_ && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      over_ = true;
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return !over_;
}

void ShowWindow::HoldFrom(int64_t shownAt) noexcept {
  while (!over_) {
    const int wait = FrameWaitMilliseconds(NowMs(), shownAt);
    if (wait <= 0) break;
    const DWORD r = MsgWaitForMultipleObjectsEx(0, nullptr, DWORD(wait), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (r == WAIT_OBJECT_0) PumpPending();
    else if (r == WAIT_FAILED) Sleep(DWORD(wait));
  }
}

bool ShowWindow::Prepare() noexcept {
  BecomeDpiAware();
  QueryPerformanceFrequency(&frequency_);
  lookInterval_ = frequency_.QuadPart * kInputLookMicroseconds / 1'000'000;
  screens_ = MeasureScreens();
  const int w = screens_.Width(), h = screens_.Height();
  const RECT& p = screens_.primary;
  const LONG ox = screens_.virtualScreen.left, oy = screens_.virtualScreen.top;
  stage_ = StageGeometry{w, h, PixelRect{int(p.left - ox), int(p.top - oy), int(p.right - ox), int(p.bottom - oy)}};
  desktop_ = DibSection::Create(w, h);
  picture_ = DibSection::Create(w, h);
  frame_ = DibSection::Create(w, h);
  if (!desktop_ || !picture_ || !frame_) return false;
  // Before the window exists, so the copy shows the screen as the user left it.
  CaptureDesktop(desktop_, screens_);
  return frame_.CopyFrom(desktop_) && picture_.CopyFrom(desktop_);
}

bool ShowWindow::CreateShowWindow() noexcept {
  if (!RegisterClassOnce(kClassName) ||
      !CreateAs(kClassName, WS_EX_TOOLWINDOW | WS_EX_TOPMOST, WS_POPUP, AsWide(kShowCaption), screens_.virtualScreen.left,
                screens_.virtualScreen.top, screens_.Width(), screens_.Height(), nullptr))
    return false;
  const HWND wnd = hwnd();
  ::ShowWindow(wnd, SW_SHOWNORMAL);
  SetWindowPos(wnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
  SetForegroundWindow(wnd);
  UpdateWindow(wnd);
  return PumpPending();
}

PixelRect ShowWindow::StageNextPicture() noexcept {
  const int16_t count = pictures_.count;
  const ShowCursorStep step = AdvanceShowPosition(showPosition_, count);
  PixelRect pasted;
  (void)picture_.CopyFrom(desktop_);
  try {
    pasted = PastePicture(step.position);
  } catch (...) {
    // Out of memory for a path or a decoder: this cycle shows the plain desktop.
    (void)picture_.CopyFrom(desktop_);
    pasted = PixelRect{};
  }
  if (step.rebuildOrder) BuildShowOrder(settings_.RandomOrder, count, showOrder_);
  return pasted;
}

PixelRect ShowWindow::PastePicture(int16_t position) {
  PixelRect pasted;
  if (const auto index = PictureAt(showOrder_, position, pictures_.count);
      index && size_t(*index) < pictures_.files.size()) {
    const PictureImage loaded = LoadPictureImage(ListedFilePath(ToWide(pictures_.files[size_t(*index)])));
    if (loaded.image) {
      const float w = float(loaded.image.width()), h = float(loaded.image.height());
      const bool fitted = settings_.SizeMode != 0;
      if (const auto place = PlacePicture(stage_, w, h, fitted)) {
        if (!fitted) {
          BitBlt(picture_.dc(), place->x, place->y, place->width, place->height, loaded.image.dc(), 0, 0, SRCCOPY);
        } else {
          SetStretchBltMode(picture_.dc(), COLORONCOLOR);
          StretchBlt(picture_.dc(), place->x, place->y, place->width, place->height, loaded.image.dc(), 0, 0,
                     loaded.image.width(), loaded.image.height(), SRCCOPY);
        }
        GdiFlush();
        pasted = ClipToStage(stage_, *place);
      }
    }
  }
  return pasted;
}

bool ShowWindow::LookAtInput() noexcept {
  // Asking the queue is a round trip to the server under Wine (once per row it
  // cost more CPU than the blend), so between two asks at least a short time passes.
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  if (now.QuadPart - lastLook_ < lookInterval_) return true;
  lastLook_ = now.QuadPart;
  if (HIWORD(GetQueueStatus(QS_INPUT)) != 0) PumpPending();
  return !over_;
}

void ShowWindow::ProduceFrame(const PixelRect& rect, int k) noexcept {
  if (rect.Empty()) return;
  GdiFlush();  // no blit may still be reading the frame we overwrite
  const PixelPlane& d = desktop_.plane();
  const PixelPlane& p = picture_.plane();
  const PixelPlane& f = frame_.plane();
  // Input is looked at after every column's worth of pixels (the stage's
  // height), however wide or narrow the rectangle is.
  const int perLook = std::max(1, stage_.height);
  int budget = perLook;
  for (int y = rect.top; y < rect.bottom; ++y) {
    for (int x = rect.left; x < rect.right;) {
      const int n = std::min(rect.right - x, budget);
      const size_t offset = size_t(x) * 4;
      BlendRow(d.Row(y) + offset, p.Row(y) + offset, f.Row(y) + offset, n, k);
      x += n;
      budget -= n;
      if (budget == 0) {
        budget = perLook;
        if (!LookAtInput()) return;
      }
    }
  }
}

void ShowWindow::Present(const PixelRect& rect) noexcept {
  if (rect.Empty() || !hwnd()) return;
  const RECT r = ToRect(rect);
  InvalidateRect(hwnd(), &r, FALSE);
  UpdateWindow(hwnd());
}

void ShowWindow::RestoreDesktop(const PixelRect& rect) noexcept {
  if (rect.Empty()) return;
  const PixelPlane& d = desktop_.plane();
  const PixelPlane& f = frame_.plane();
  GdiFlush();
  for (int y = rect.top; y < rect.bottom; ++y)
    std::copy_n(d.Row(y) + size_t(rect.left) * 4, size_t(rect.Width()) * 4, f.Row(y) + size_t(rect.left) * 4);
}

void ShowWindow::RunEmergence() noexcept {
  EmergenceSchedule schedule(settings_.EmergeCuts, settings_.EmergeDegree);
  PixelRect pasted, dirty;
  int lastStrength = -1;
  int64_t shownAt = NowMs() - kMinFrameMilliseconds;
  while (!over_) {
    FrameStep step;
    if (!schedule.Next(step)) {
      // Settings that give no frame at all: the desktop stays, input is still handled.
      shownAt = NowMs();
      HoldFrom(shownAt);
      continue;
    }
    if (step.new_picture) {
      // Staging runs while the last frame is still on screen, so it counts
      // towards that frame's time.
      const PixelRect previous = pasted;
      pasted = StageNextPicture();
      // The last picture's area goes back to the desktop with this picture's first frame.
      RestoreDesktop(previous);
      dirty = Union(previous, pasted);
    }
    HoldFrom(shownAt);
    if (over_) break;
    // The same strength again (the top of a cycle, a step of 0) gives the same
    // bytes: keep the frame on screen for its time instead of computing it anew.
    const bool same = !step.new_picture && step.strength == lastStrength;
    if (!same) {
      ProduceFrame(pasted, step.strength);
      if (over_) break;
      Present(dirty);
      lastStrength = step.strength;
      dirty = pasted;
    }
    shownAt = NowMs();
    PumpPending();
  }
}

int ShowWindow::Run() noexcept {
  if (pictures_.count != 0) {
    try {
      showOrder_.assign(size_t(pictures_.count) + 1, 0);
    } catch (...) {
      showOrder_.clear();  // no order: every picture position stages the plain desktop
    }
    BuildShowOrder(settings_.RandomOrder, pictures_.count, showOrder_);
  }
  if (saverSwitch_) cursorCount_ = ShowCursor(FALSE);
  if (pictures_.count == 0) {
    SystemProtocol os(nullptr);
    if (saverSwitch_) ShowCursorAgain(cursorCount_, os);
    MessageBoxW(nullptr, kNoPicturesText, kNoPicturesTitle, kNoPicturesStyle);
    return 0;
  }
  const ComScope com;
  if (Prepare() && CreateShowWindow()) {
    RunEmergence();
  } else if (!over_) {
    // Without memory for the stage there is nothing to show: leave as if dismissed.
    SystemProtocol os(nullptr);
    if (saverSwitch_) {
      os.SetSaverRunning(-1);
      ShowCursorAgain(cursorCount_, os);
    }
    os.SetScreenSaveActive();
  }
  // Gone before the frames it paints from.
  if (hwnd()) DestroyWindow(hwnd());
  return 0;
}

}  // namespace

int RunShow(const Settings& settings, const PictureList& pictures, bool saverSwitch) {
  static ShowWindow* running = nullptr;  // one show per process
  if (running) return 0;
  ShowWindow show(settings, pictures, saverSwitch);
  running = &show;
  const int result = show.Run();
  running = nullptr;
  return result;
}

}  // namespace sorvane
