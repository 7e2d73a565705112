// The full-screen show: one topmost popup over the virtual screen, painted from
// a frame DIB that the scene updates in place, only where the staged pictures
// lie (one on each monitor). The window waits, pumps, pastes and presents; the
// scene decides. A change of the monitors is taken at the next frame after
// WM_DISPLAYCHANGE, or at the start of the next cycle when no message came (the
// monitors are measured there anyway): the show waits for the old staging to
// end, copies the desktop again and begins a cycle over the new layout with
// the pictures that were not yet shown.
#include "show/show_window_win.h"

#include "base/window_captions.h"

#include <windows.h>
#include <windowsx.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "pictures/picture_loader_win.h"
#include "pictures/show_order.h"
#include "platform/dib_section_win.h"
#include "platform/file_lister_win.h"
#include "platform/handles_win.h"
#include "platform/message_pump_win.h"
#include "platform/saver_services_win.h"
#include "platform/text_win.h"
#include "show/desktop_capture_win.h"
#include "show/dismissal.h"
#include "show/frame_pacing.h"
#include "show/input_looks.h"
#include "show/monitor_layout.h"
#include "show/picture_stager_win.h"
#include "show/show_trace_win.h"
#include "show/show_scene.h"
#include "show/placement.h"
#include "ui/base_window_win.h"

namespace sorvane {
namespace {

constexpr wchar_t kClassName[] = L"Sorvane_Show";
constexpr wchar_t kNoPicturesText[] = L"画像ﾌｧｲﾙを設定して下さい ！";
constexpr wchar_t kNoPicturesTitle[] = L"Sorvane(スクリーンセーバー)";
constexpr UINT kNoPicturesStyle = MB_OK | MB_ICONEXCLAMATION;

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

class StageWindow : public ui::BaseWindow<StageWindow> {
 public:
  StageWindow(const Settings& settings, const PictureList& pictures, bool saverSwitch)
      : settings_(settings), pictures_(pictures), order_(settings.RandomOrder, pictures.count),
        saverSwitch_(saverSwitch), windowsNT_(IsWindowsNT()), movement_(saverSwitch) {}
  StageWindow(const StageWindow&) = delete;
  StageWindow& operator=(const StageWindow&) = delete;

  int Run() noexcept;

 private:
  friend class ui::BaseWindow<StageWindow>;
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
  void OnPaint(HWND wnd) noexcept;
  void OnMouseMove(int x, int y) noexcept;
  // Ends the show for a movement held long enough (see MovementRule).
  void EndOnHeldMove() noexcept;
  // Runs the protocol for leaving; false when the show goes on.
  bool RequestEnd() noexcept;

  [[nodiscard]] bool Prepare() noexcept;
  [[nodiscard]] bool CreateStage() noexcept;
  // The monitors as they are now; never empty.
  MonitorLayout MeasureLayout() const noexcept;
  // Takes a new layout: the desktop copied again (where the window covered it,
  // from the last copy), the frame and the window made to fit. False when the
  // memory for the new stage cannot be had, or the show ended meanwhile.
  [[nodiscard]] bool AdoptLayout(MonitorLayout layout) noexcept;
  // True when the monitors changed since they were measured: looked at when
  // WM_DISPLAYCHANGE came, or always with measureAnyway.
  bool LayoutChanged(bool measureAnyway = false) noexcept;
  // Waits, handling input at once, until the stopped stager's thread has
  // ended; false once the show is over.
  bool WaitForStagerEnd(const PictureStager& stager) noexcept;
  bool Over() const noexcept { return phase_ == Phase::Over; }
  enum class FramesEnd { Over, NewLayout };
  FramesEnd RunFrames(ShowScene& scene, PictureStager& stager) noexcept;
  // Hands the next picture of the order to the stager.
  void BeginStaging(PictureStager& stager) noexcept;
  // Waits, handling input at once, until the stager has handed the next
  // pictures to the scene (they are then shown, and the order moves on past
  // them); false once the show is over or the monitors changed.
  bool WaitForStaging(PictureStager& stager, ShowScene& scene) noexcept;
  // Blends the scene's frame, looking at input between steps; false once the show is over.
  bool ComputeFrame(ShowScene& scene) noexcept;
  // Handles pending input; false once the show is over.
  bool LookAtInput() noexcept;
  void Present(const ShowScene& scene) noexcept;
  // Processes every pending message; false once the show is over.
  bool PumpPending() noexcept;
  // Waits, handling input at once, until the frame shown at shownAt has had its time.
  void HoldFrom(int64_t shownAt) noexcept;
  int64_t NowMs() const noexcept;

  const Settings& settings_;
  const PictureList& pictures_;
  ShowOrder order_;
  std::optional<int32_t> cursorCount_;  // what ShowCursor last returned, once hidden
  const bool saverSwitch_;
  const bool windowsNT_;
  MovementRule movement_;
  int64_t moveHeldAt_ = 0;  // trace time of the held movement
  // Where the show stands: running, asking whether to end (inside EndShow,
  // where the password dialog may pump our messages), or over (the window is
  // going or gone; every loop unwinds).
  enum class Phase { Running, AskingToEnd, Over };
  Phase phase_ = Phase::Running;
  // Two facts of the loop beside the phase and independent of it and of each
  // other: WM_DISPLAYCHANGE came (measure again at the next frame), and the
  // queue's messages were taken during this frame (a quiet frame asks the queue
  // twice, once by the wait between frames and once by this).
  bool displayChanged_ = false;
  bool pumped_ = false;

  MonitorLayout layout_;
  std::vector<PixelRect> monitorAreas_;  // each monitor on the stage, in layout order
  ScreenLayout screens_;
  // The captured desktop; shared with the stager's thread, which may outlive the window.
  std::shared_ptr<DibSection> desktop_;
  DibSection frame_;  // what the window shows
  ShowTrace trace_;
  const PictureStager* stager_ = nullptr;  // while the frames run
  LARGE_INTEGER frequency_{};
  InputLooks queueLooks_{0};  // when the blend stops to look at the queue
};

int64_t StageWindow::NowMs() const noexcept {
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  return frequency_.QuadPart > 0 ? now.QuadPart * 1000 / frequency_.QuadPart : int64_t(GetTickCount64());
}

LRESULT StageWindow::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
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
      trace_.InputArrives();
      RequestEnd();
      return msg == WM_XBUTTONDOWN ? TRUE : 0;
    case WM_MOUSEMOVE:
      OnMouseMove(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
      return 0;
    case WM_SYSCOMMAND:
      if ((wp & 0xFFF0) == SC_SCREENSAVE) return 0;  // we are the screen saver
      break;
    case WM_DISPLAYCHANGE:
      displayChanged_ = true;
      movement_.MonitorsChanging();  // the pointer's coordinates may move with them
      return 0;
    case WM_DESTROY:
      phase_ = Phase::Over;
      trace_.WindowDestroyed();
      return 0;
    default:
      break;
  }
  return DefWindowProcW(wnd, msg, wp, lp);
}

void StageWindow::OnPaint(HWND wnd) noexcept {
  PaintDc paint(wnd);
  if (!paint.get() || !frame_) return;
  const RECT& r = paint.dirty();
  BitBlt(paint.get(), r.left, r.top, r.right - r.left, r.bottom - r.top, frame_.dc(), r.left, r.top, SRCCOPY);
}

void StageWindow::OnMouseMove(int x, int y) noexcept {
  if (phase_ != Phase::Running) return;
  movement_.OnMove(static_cast<float>(x), static_cast<float>(y), NowMs());
  if (movement_.Held() && !moveHeldAt_) moveHeldAt_ = ShowTrace::NowMicroseconds();
}

void StageWindow::EndOnHeldMove() noexcept {
  if (!movement_.Held()) moveHeldAt_ = 0;
  if (phase_ != Phase::Running || !movement_.Held()) return;
  // Measured only here: the monitors may have changed with no message.
  const auto monitorsChanged = [this]() noexcept {
    if (SameLayout(MeasureLayout(), layout_)) return false;
    displayChanged_ = true;  // taken up at the next frame
    return true;
  };
  if (!movement_.EndDue(NowMs(), monitorsChanged)) return;
  trace_.InputArrives(moveHeldAt_);
  moveHeldAt_ = 0;
  if (!RequestEnd()) movement_.Forget();
}

bool StageWindow::RequestEnd() noexcept {
  if (phase_ == Phase::Over) return true;
  if (phase_ == Phase::AskingToEnd) return false;
  phase_ = Phase::AskingToEnd;
  SystemProtocol os(hwnd());
  const EndShowOutcome outcome = EndShow(saverSwitch_, windowsNT_, cursorCount_, os);
  if (outcome == EndShowOutcome::GoesOn) {
    if (phase_ == Phase::AskingToEnd) phase_ = Phase::Running;  // unless the window went meanwhile
    return false;
  }
  phase_ = Phase::Over;
  trace_.Ending(stager_ && stager_->Working());
  DestroyWindow(hwnd());  // the loop sees the show over and unwinds
  return true;
}

bool StageWindow::PumpPending() noexcept {
  pumped_ = true;
  if (!DispatchPending([this] { return Over(); })) phase_ = Phase::Over;
  EndOnHeldMove();
  return !Over();
}

void StageWindow::HoldFrom(int64_t shownAt) noexcept {
  while (!Over()) {
    const int wait = FrameWaitMilliseconds(NowMs(), shownAt);
    if (wait <= 0) break;
    const Woken woken = WaitForMessage(DWORD(wait));
    if (woken == Woken::Message) {
      PumpPending();
      continue;  // what is left of the frame's time
    }
    if (woken == Woken::Failed) Sleep(DWORD(wait));
    break;  // the frame has had its time
  }
}

MonitorLayout StageWindow::MeasureLayout() const noexcept {
  try {
    const std::vector<MonitorArea> areas = MeasureMonitors();
    MonitorLayout layout = ArrangeMonitors(areas);
    if (!layout.monitors.empty()) return layout;
    // No monitor to be listed: the primary screen's size.
    const MonitorArea primary{PixelRect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}, true};
    layout = ArrangeMonitors(std::span<const MonitorArea>(&primary, 1));
    if (!layout.monitors.empty()) return layout;
  } catch (...) {
  }
  MonitorLayout one;
  one.stage = PixelRect{0, 0, 640, 480};
  one.monitors.push_back(Monitor{one.stage, one.stage, true});
  return one;
}

namespace {

ScreenLayout ScreensOf(const MonitorLayout& layout) {
  ScreenLayout s;
  const PixelRect& v = layout.stage;
  s.virtualScreen = RECT{v.left, v.top, v.right, v.bottom};
  const PixelRect& p = layout.monitors.front().screen;
  s.primary = RECT{p.left, p.top, p.right, p.bottom};
  for (const Monitor& m : layout.monitors)
    s.monitors.push_back(RECT{m.screen.left, m.screen.top, m.screen.right, m.screen.bottom});
  return s;
}

}  // namespace

bool StageWindow::AdoptLayout(MonitorLayout layout) noexcept {
  // What the system still has to tell the window about the change (Wine moves
  // its windows back to their coordinates then) comes before it is moved.
  if (hwnd() && !PumpPending()) return false;  // the show ended meanwhile
  // Where the window stands: where the system says, and, under Wine until it
  // has moved it back, the same place against the virtual screen's corner,
  // which moved with the change (the X server keeps windows where they were).
  RECT said{};
  const bool covers = hwnd() && GetWindowRect(hwnd(), &said) && said.right > said.left && said.bottom > said.top;
  const PixelRect oldStage = layout_.stage;
  std::shared_ptr<DibSection> oldDesktop = desktop_;
  try {
    screens_ = ScreensOf(layout);
    monitorAreas_.clear();
    for (const Monitor& m : layout.monitors) monitorAreas_.push_back(m.stage);
    layout_ = std::move(layout);
    const int w = layout_.StageWidth(), h = layout_.StageHeight();
    GdiFlush();
    frame_ = DibSection();
    desktop_ = std::make_shared<DibSection>(DibSection::Create(w, h));
    frame_ = DibSection::Create(w, h);
  } catch (...) {
    return false;
  }
  if (!*desktop_ || !frame_) return false;
  CaptureDesktop(*desktop_, screens_);
  if (covers && oldDesktop && *oldDesktop) {
    // What the window covers is the show itself on the screen, never the
    // desktop: the last copy stands there, as the window showed it.
    const int w = std::min<int>(said.right - said.left, oldDesktop->width());
    const int h = std::min<int>(said.bottom - said.top, oldDesktop->height());
    const PixelRect& stage = layout_.stage;
    const int keptLeft = said.left - oldStage.left + stage.left, keptTop = said.top - oldStage.top + stage.top;
    if (keptLeft != said.left || keptTop != said.top)
      BitBlt(desktop_->dc(), keptLeft - stage.left, keptTop - stage.top, w, h, oldDesktop->dc(), 0, 0, SRCCOPY);
    BitBlt(desktop_->dc(), said.left - stage.left, said.top - stage.top, w, h, oldDesktop->dc(), 0, 0, SRCCOPY);
    GdiFlush();
  }
  if (!frame_.CopyFrom(*desktop_)) return false;
  if (hwnd()) {
    SetWindowPos(hwnd(), HWND_TOPMOST, layout_.stage.left, layout_.stage.top, layout_.StageWidth(),
                 layout_.StageHeight(), SWP_NOACTIVATE);
    InvalidateRect(hwnd(), nullptr, FALSE);
    UpdateWindow(hwnd());
  }
  movement_.MonitorsTaken();
  return true;
}

bool StageWindow::LayoutChanged(bool measureAnyway) noexcept {
  if (!displayChanged_ && !measureAnyway) return false;
  displayChanged_ = false;
  if (!SameLayout(MeasureLayout(), layout_)) {
    movement_.MonitorsChanging();  // until AdoptLayout takes it up
    return true;
  }
  if (movement_.Changing()) movement_.MonitorsTaken();  // no change after all
  return false;
}

bool StageWindow::WaitForStagerEnd(const PictureStager& stager) noexcept {
  const HANDLE ended = stager.ended();
  while (!Over()) {
    if (!ended || WaitForSingleObject(ended, 0) == WAIT_OBJECT_0) return true;
    const Woken woken = WaitForMessage(kMinFrameMilliseconds, &ended, 1);
    if (woken == Woken::Failed) Sleep(1);
    if (woken != Woken::Handle) PumpPending();
  }
  return false;
}

bool StageWindow::Prepare() noexcept {
  BecomeDpiAware();
  QueryPerformanceFrequency(&frequency_);
  queueLooks_ = InputLooks(frequency_.QuadPart * kInputLookMicroseconds / 1'000'000);
  // Before the window exists, so the copy shows the screen as the user left it.
  return AdoptLayout(MeasureLayout());
}

bool StageWindow::CreateStage() noexcept {
  if (!RegisterClassOnce(kClassName) ||
      !CreateAs(kClassName, WS_EX_TOOLWINDOW | WS_EX_TOPMOST, WS_POPUP, AsWide(kShowCaption), layout_.stage.left,
                layout_.stage.top, layout_.StageWidth(), layout_.StageHeight(), nullptr))
    return false;
  const HWND wnd = hwnd();
  ShowWindow(wnd, SW_SHOWNORMAL);
  SetWindowPos(wnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
  SetForegroundWindow(wnd);
  UpdateWindow(wnd);
  return PumpPending();
}

void StageWindow::BeginStaging(PictureStager& stager) noexcept {
  if (!stager.Idle()) return;  // before the order moves on: a busy stager takes no job
  // The primary takes the next position, the other monitors the ones after it.
  std::vector<std::optional<std::wstring>> files;
  try {
    std::vector<std::optional<int16_t>> indexes(layout_.monitors.size());
    order_.PlanCycle(indexes);
    files.resize(indexes.size());
    for (size_t i = 0; i < indexes.size(); ++i) {
      const std::optional<int16_t>& index = indexes[i];
      if (!index || size_t(*index) >= pictures_.files.size()) continue;
      try {
        files[i] = ListedFilePath(ToWide(pictures_.files[size_t(*index)]));
      } catch (...) {
        files[i].reset();  // out of memory for the path: this monitor shows the plain desktop
      }
    }
  } catch (...) {
    files.clear();  // every monitor shows its plain desktop this cycle
  }
  trace_.StagingBegins();
  (void)stager.Begin(std::move(files));  // idle, so it is taken
}

bool StageWindow::WaitForStaging(PictureStager& stager, ShowScene& scene) noexcept {
  const HANDLE ready = stager.ready();
  while (!Over()) {
    if (LayoutChanged()) return false;
    GdiFlush();  // the hand-off writes the frame: no blit may still be reading it
    if (stager.HandTo(scene)) {
      order_.CycleShown();
      trace_.StagingEnds(stager.finishedAt());
      return true;
    }
    // A time limit, so a lost wake-up costs a moment and never the show.
    const Woken woken = WaitForMessage(kMinFrameMilliseconds, &ready, 1);
    if (woken == Woken::Failed) Sleep(1);
    // Also after a time-out: a long decode must not make the window look hung.
    if (woken != Woken::Handle) PumpPending();
  }
  return false;
}

bool StageWindow::LookAtInput() noexcept {
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  if (!queueLooks_.Due(now.QuadPart)) return !Over();
  // A look takes what waits, as the pump after the frame would.
  return PumpPending();
}

bool StageWindow::ComputeFrame(ShowScene& scene) noexcept {
  GdiFlush();  // no blit may still be reading the frame we overwrite
  // Bands of rows of the widest monitor, however wide or narrow the pictures are.
  int widest = 1;
  for (const Monitor& m : layout_.monitors) widest = std::max(widest, m.Width());
  const int band = widest * kBlendBandRows;
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  queueLooks_.FrameBegins(now.QuadPart);
  while (!scene.Blend(band))
    if (!LookAtInput()) return false;
  return !Over();
}

void StageWindow::Present(const ShowScene& scene) noexcept {
  if (!hwnd()) return;
  // One paint for each monitor's rectangle: together they would be painted as
  // the box around them all.
  for (int i = 0; i < scene.screenCount(); ++i) {
    const PixelRect rect = scene.Dirty(i);
    if (rect.Empty()) continue;
    const RECT r = ToRect(rect);
    InvalidateRect(hwnd(), &r, FALSE);
    UpdateWindow(hwnd());
  }
}

StageWindow::FramesEnd StageWindow::RunFrames(ShowScene& scene, PictureStager& stager) noexcept {
  int64_t shownAt = NowMs() - kMinFrameMilliseconds;
  while (!Over()) {
    if (LayoutChanged()) return FramesEnd::NewLayout;
    const ShowScene::Want want = scene.NextFrame();
    if (want == ShowScene::Want::Nothing) {
      // Settings that give no frame at all: the desktop stays, input is still handled.
      shownAt = NowMs();
      HoldFrom(shownAt);
      PumpPending();
      continue;
    }
    if (want == ShowScene::Want::Picture) {
      // A cycle starts: the monitors are measured, as no message may come for
      // a change (Wine sends none for one made outside it).
      if (LayoutChanged(true)) return FramesEnd::NewLayout;
      // Staging runs while the last frame is still on screen, so it counts
      // towards that frame's time; it usually began during the falling frames.
      BeginStaging(stager);
      if (!WaitForStaging(stager, scene)) {
        if (Over()) break;
        return FramesEnd::NewLayout;
      }
    }
    HoldFrom(shownAt);
    if (Over()) break;
    if (want != ShowScene::Want::Keep) {
      if (!ComputeFrame(scene)) break;
      Present(scene);
      scene.Presented();
    }
    shownAt = NowMs();
    // The next picture decodes while this one falls, so a big photo does not
    // lengthen the desktop's pause between two pictures.
    if (scene.NextPictureWanted()) BeginStaging(stager);
    // Once a frame the messages are taken, also when the blend looked at none:
    // a thread that only waits is a hung window to the system.
    if (!pumped_) PumpPending();
    pumped_ = false;
  }
  return FramesEnd::Over;
}

int StageWindow::Run() noexcept {
  if (saverSwitch_) cursorCount_ = ::ShowCursor(FALSE);
  if (pictures_.count == 0) {
    // The window exists, hidden, while the message is up: its caption is what
    // keeps a second start from opening beside this one.
    if (RegisterClassOnce(kClassName))
      (void)CreateAs(kClassName, WS_EX_TOOLWINDOW, WS_POPUP, AsWide(kShowCaption), 0, 0, 0, 0, nullptr);
    SystemProtocol os(nullptr);
    if (saverSwitch_) ShowCursorAgain(cursorCount_, os);
    MessageBoxW(nullptr, kNoPicturesText, kNoPicturesTitle, kNoPicturesStyle);
    if (hwnd()) DestroyWindow(hwnd());
    return 0;
  }
  const ComScope com;
  bool shown = false;
  if (Prepare() && CreateStage()) {
    for (;;) {
      std::optional<ShowScene> scene;
      try {
        scene.emplace(settings_.EmergeCuts, settings_.EmergeDegree, desktop_->plane(), frame_.plane(),
                      std::span<const PixelRect>(monitorAreas_));
      } catch (...) {
        break;
      }
      // Its destructor joins the thread: on every way out below, only once the
      // window is gone or the thread has ended.
      PictureStager stager(desktop_, monitorAreas_, settings_.SizeMode != 0);
      if (!stager) break;
      stager_ = &stager;
      const FramesEnd end = RunFrames(*scene, stager);
      stager_ = nullptr;
      shown = true;
      if (end == FramesEnd::NewLayout && !Over()) {
        // A staging for the old layout is dropped, its pictures left to the
        // next cycle; its thread ends before the new stager's begins, while
        // input is still handled.
        (void)stager.Stop(0);
        if (!WaitForStagerEnd(stager)) break;
        scene.reset();
        if (AdoptLayout(MeasureLayout())) continue;
        shown = false;  // no memory for the new stage: leave as if dismissed
        break;
      }
      // The window goes first, so no one waits on the thread: a decode still
      // running gives up at its next band.
      if (hwnd()) DestroyWindow(hwnd());
      (void)stager.Stop(0);
      break;
    }
  }
  if (!shown && !Over()) {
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
  static StageWindow* running = nullptr;  // one show per process
  if (running) return 0;
  StageWindow show(settings, pictures, saverSwitch);
  running = &show;
  const int result = show.Run();
  running = nullptr;
  return result;
}

}  // namespace sorvane
