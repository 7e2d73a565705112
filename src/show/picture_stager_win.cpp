#include "show/picture_stager_win.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include <algorithm>

#include "pictures/picture_loader_win.h"
#include "pictures/picture_source_win.h"
#include "platform/handles_win.h"
#include "show/monitor_layout.h"
#include "show/show_trace_win.h"

namespace sorvane {
namespace {

// Names the calling thread for debuggers and crash reports where the system
// can (Windows 10 1607 and later); looked up at run time, as Windows 7 has no
// such function.
void NameThisThread(const wchar_t* name) noexcept {
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  if (!kernel) return;
  using DescribeFn = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  if (const auto describe = reinterpret_cast<DescribeFn>(
          reinterpret_cast<void*>(GetProcAddress(kernel, "SetThreadDescription"))))
    (void)describe(GetCurrentThread(), name);
}

// A view, not a copy: it shares the plane's memory and stride, so r must lie inside the plane and
// the plane must outlive the view.
PixelPlane Part(const PixelPlane& plane, const PixelRect& r) {
  return PixelPlane{plane.At(r.left, r.top), r.Width(), r.Height(), plane.stride};
}

// Both planes are addressed with the same coordinates at four bytes a pixel. A rectangle without
// rows or without width copies nothing, which CopyRectExcept relies on for its bands.
void CopyRect(const PixelPlane& from, const PixelPlane& to, const PixelRect& r) {
  for (int y = r.top; y < r.bottom; ++y)
    std::memcpy(to.At(r.left, y), from.At(r.left, y), size_t(r.Width()) * 4);
}

// Copies from into to over r, except where keep lies: at most four bands.
void CopyRectExcept(const PixelPlane& from, const PixelPlane& to, const PixelRect& r, const PixelRect& keep) {
  if (r.Empty()) return;
  // Clipped to r first, so that no band below can reach outside it.
  const PixelRect k{std::max(keep.left, r.left), std::max(keep.top, r.top), std::min(keep.right, r.right),
                    std::min(keep.bottom, r.bottom)};
  if (k.Empty()) {
    CopyRect(from, to, r);
    return;
  }
  // Full-width bands above and below, then the two sides between them, so no pixel is copied
  // twice. For r of 0,0 to 100,100 and keep of 20,30 to 100,80 the bands are rows 0 to 30, rows 80
  // to 100, columns 0 to 20 of the middle, and an empty right side.
  CopyRect(from, to, PixelRect{r.left, r.top, r.right, k.top});
  CopyRect(from, to, PixelRect{r.left, k.bottom, r.right, r.bottom});
  CopyRect(from, to, PixelRect{r.left, k.top, k.left, k.bottom});
  CopyRect(from, to, PixelRect{k.right, k.top, r.right, k.bottom});
}

bool DrawOnMonitor(PictureSource& source, const MonitorPlacement& place, const PixelRect& cut, bool fitted,
                   const PixelPlane& target) {
  const PixelPlane dst = Part(target, cut);
  // The cut as seen from the picture's own corner: a picture placed at x = -100 and cut at 0 is
  // read from its column 100.
  const PixelRect inPicture{cut.left - place.x, cut.top - place.y, cut.right - place.x, cut.bottom - place.y};
  if (!fitted) return source.DrawRegion(inPicture, dst);
  // A fitted picture that reaches off the monitor is scaled only where it is on it.
  return source.DrawScaledPart(place.width, place.height, inPicture, dst);
}

}  // namespace

PixelRect PasteOntoMonitor(const std::optional<std::wstring>& file, bool fitted, const PixelPlane& desktop,
                           const PixelPlane& target, const PixelRect& stale,
                           const std::atomic<bool>* stop) noexcept {
  PixelRect cut;
  bool drawn = false;
  if (file) {
    try {
      PictureSource source = PictureSource::Open(*file);
      if (source) {
        // Set before any drawing, so that a decode can already notice the flag.
        source.StopWhen(stop);
        const auto place =
            PlaceOnMonitor(target.width, target.height, float(source.width()), float(source.height()), fitted);
        if (place && place->width > 0 && place->height > 0) {
          // Kept outside the try block: if drawing fails or throws part way, the code at the end
          // still knows which pixels may have been touched.
          cut = CutToMonitor(target.width, target.height, *place).visible;
          // The old picture goes where the new one will not cover it; a picture
          // with alpha shows what lies beneath, so there all of it goes.
          if (source.HasAlpha())
            CopyRect(desktop, target, stale);
          else
            CopyRectExcept(desktop, target, stale, cut);
          if (!cut.Empty()) drawn = DrawOnMonitor(source, *place, cut, fitted, target);
        }
      }
    } catch (...) {
      // Out of memory for a path or the scaled picture: as if it failed to draw.
    }
  }
  if (drawn) return cut;
  // A picture that failed, also part way, leaves the plain desktop behind it.
  CopyRect(desktop, target, stale);
  // The draw may have written anywhere in the cut, including where stale never reached, so both
  // rectangles are restored. The empty result then tells Stage that this plane equals the desktop
  // again.
  CopyRect(desktop, target, cut);
  return PixelRect{};
}

PixelRect PasteOntoStage(const std::optional<std::wstring>& file, bool fitted, const StageGeometry& stage,
                         const PixelPlane& desktop, const PixelPlane& target,
                         const std::atomic<bool>* stop) noexcept {
  // Limited by the stage and by both planes, so the views made from it stay inside their memory.
  const PixelRect monitor{std::max(stage.primary.left, 0), std::max(stage.primary.top, 0),
                          std::min({stage.primary.right, stage.width, desktop.width, target.width}),
                          std::min({stage.primary.bottom, stage.height, desktop.height, target.height})};
  if (monitor.Empty()) return PixelRect{};
  // Nothing is stale here, as the target is the plain desktop on entry.
  const PixelRect r = PasteOntoMonitor(file, fitted, Part(desktop, monitor), Part(target, monitor), PixelRect{}, stop);
  if (r.Empty()) return r;
  return PixelRect{r.left + monitor.left, r.top + monitor.top, r.right + monitor.left, r.bottom + monitor.top};
}

struct PictureStager::Shared {
  struct MonitorPlanes {
    PixelRect area;           // on the desktop
    OwnedPlane planes[2];     // the monitor's size
    // Kept for each plane because the sets alternate. If A goes to set 1, B to set 0 and C to set
    // 1 again, staging C has to clear A and not B.
    PixelRect stale[2];       // where each plane differs from the desktop
    bool filled[2] = {false, false};  // holds the desktop (but for stale) at all
    // One for both planes is enough, since Begin is refused until HandTo has taken the last
    // result.
    PixelRect result;
  };

  std::shared_ptr<const DibSection> desktop;
  bool fitted = false;
  std::vector<MonitorPlanes> monitors;
  UniqueKernelHandle ready;
  UniqueKernelHandle ended;  // set once the thread has left the imaging component
  // Atomic and outside the lock, because a decode polls it while Quit may be setting it.
  std::atomic<bool> stop{false};

  std::mutex lock;
  std::condition_variable wake;
  bool quit = false;
  bool jobWaiting = false;
  // Set by Begin along with jobWaiting, so there is no gap between the job being taken and the
  // work starting in which the stager would look idle.
  bool working = false;
  std::vector<std::optional<std::wstring>> files;
  int target = 0;
  bool resultWaiting = false;
  int resultPlane = 0;
  int64_t finishedAt = 0;

  // Runs one job: every monitor in turn, each from its own part of the desktop.
  void Stage(const std::vector<std::optional<std::wstring>>& paths, int plane) noexcept {
    const PixelPlane& d = desktop->plane();
    for (size_t i = 0; i < monitors.size(); ++i) {
      MonitorPlanes& m = monitors[i];
      const PixelPlane mine = Part(d, m.area);
      const PixelPlane& t = m.planes[plane].plane();
      if (!m.filled[plane]) {
        // The first use: the whole desktop once; later only what a picture covered.
        CopyRect(mine, t, PixelRect{0, 0, t.width, t.height});
        m.filled[plane] = true;
        m.stale[plane] = PixelRect{};
      }
      const std::optional<std::wstring> none;
      // A list shorter than the monitors leaves the rest without a file, and those fall back to
      // the plain desktop.
      m.result = PasteOntoMonitor(i < paths.size() ? paths[i] : none, fitted, mine, t, m.stale[plane], &stop);
      m.stale[plane] = m.result;
    }
  }

  void Publish(int plane) noexcept {
    {
      std::lock_guard<std::mutex> hold(lock);
      // Cleared before the test of quit, so Working does not stay true when the result is dropped.
      working = false;
      if (quit) return;  // stopped: no one takes it
      resultPlane = plane;
      resultWaiting = true;
      finishedAt = ShowTrace::NowMicroseconds();
    }
    // Signalled after the lock is released and the result is in place, so a woken waiter finds it
    // at once and does not run into the lock.
    SetEvent(ready.get());
  }

  void Quit() noexcept {
    // The stop flag ends a decode in progress, quit ends the wait for the next job; the thread may
    // be in either place, so both are raised.
    stop.store(true, std::memory_order_relaxed);
    {
      std::lock_guard<std::mutex> hold(lock);
      quit = true;
    }
    wake.notify_one();
  }

  static void Run(std::shared_ptr<Shared> self) noexcept {
    NameThisThread(L"Sorvane staging");
    {
      const ComScope com;  // the decoders need it on this thread
      std::vector<std::optional<std::wstring>> paths;
      for (;;) {
        int plane = 0;
        {
          std::unique_lock<std::mutex> hold(self->lock);
          self->wake.wait(hold, [&] { return self->quit || self->jobWaiting; });
          if (self->quit) break;
          self->jobWaiting = false;
          paths.swap(self->files);
          self->files.clear();
          plane = self->target;
        }
        self->Stage(paths, plane);
        if (self->stop.load(std::memory_order_relaxed)) break;  // cut short: no one takes it
        self->Publish(plane);
      }
    }
    SetEvent(self->ended.get());
  }
};

namespace {

std::vector<PixelRect> PrimaryOf(const StageGeometry& stage) {
  const PixelRect p{std::max(stage.primary.left, 0), std::max(stage.primary.top, 0),
                    std::min(stage.primary.right, stage.width), std::min(stage.primary.bottom, stage.height)};
  if (p.Empty()) return {};
  return {p};
}

}  // namespace

PictureStager::PictureStager(std::shared_ptr<const DibSection> desktop, const StageGeometry& stage,
                             bool fitted) noexcept
    : PictureStager(std::move(desktop), std::span<const PixelRect>(PrimaryOf(stage)), fitted) {}

PictureStager::PictureStager(std::shared_ptr<const DibSection> desktop, std::span<const PixelRect> monitors,
                             bool fitted) noexcept {
  if (!desktop || !*desktop || monitors.empty()) return;
  try {
    auto shared = std::make_shared<Shared>();
    shared->desktop = std::move(desktop);
    shared->fitted = fitted;
    const PixelRect all{0, 0, shared->desktop->width(), shared->desktop->height()};
    shared->monitors.resize(monitors.size());
    for (size_t i = 0; i < monitors.size(); ++i) {
      Shared::MonitorPlanes& m = shared->monitors[i];
      const PixelRect& r = monitors[i];
      m.area = PixelRect{std::max(r.left, all.left), std::max(r.top, all.top), std::min(r.right, all.right),
                         std::min(r.bottom, all.bottom)};
      if (m.area.Empty()) return;
      for (OwnedPlane& plane : m.planes)
        if (!plane.Make(m.area.Width(), m.area.Height())) return;
    }
    shared->files.reserve(monitors.size());
    handed_.resize(monitors.size());
    shared->ready.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    shared->ended.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!shared->ready || !shared->ended) return;
    shared_ = std::move(shared);
  } catch (...) {
    shared_.reset();
    return;
  }
  try {
    worker_ = std::thread(&Shared::Run, shared_);
  } catch (...) {
    // No thread to be had: staging runs on the caller's thread.
  }
}

PictureStager::~PictureStager() {
  if (!shared_) return;
  shared_->Quit();
  if (worker_.joinable()) worker_.join();
}

bool PictureStager::Stop(DWORD milliseconds) noexcept {
  if (!shared_) return true;
  shared_->Quit();
  if (!worker_.joinable()) {
    SetEvent(shared_->ended.get());
    return true;
  }
  return WaitForSingleObject(shared_->ended.get(), milliseconds) == WAIT_OBJECT_0;
}

HANDLE PictureStager::ended() const noexcept { return shared_ ? shared_->ended.get() : nullptr; }

bool PictureStager::Idle() const noexcept {
  if (!shared_) return false;
  std::lock_guard<std::mutex> hold(shared_->lock);
  return !shared_->jobWaiting && !shared_->working && !shared_->resultWaiting;
}

bool PictureStager::Working() const noexcept {
  if (!shared_) return false;
  std::lock_guard<std::mutex> hold(shared_->lock);
  return shared_->jobWaiting || shared_->working;
}

bool PictureStager::Begin(std::optional<std::wstring> file) noexcept {
  try {
    std::vector<std::optional<std::wstring>> files;
    files.push_back(std::move(file));
    return Begin(std::move(files));
  } catch (...) {
    // If the list cannot be built, an empty one still begins a staging, so a result follows all
    // the same.
    return Begin(std::vector<std::optional<std::wstring>>{});  // the plain desktop
  }
}

bool PictureStager::Begin(std::vector<std::optional<std::wstring>> files) noexcept {
  if (!Idle()) return false;
  Shared& s = *shared_;
  if (s.stop.load(std::memory_order_relaxed)) return false;
  const int target = held_ == 1 ? 0 : 1;
  if (!worker_.joinable()) {
    s.Stage(files, target);
    s.Publish(target);
    return true;
  }
  {
    std::lock_guard<std::mutex> hold(s.lock);
    s.files.swap(files);
    s.target = target;
    s.jobWaiting = true;
    s.working = true;
  }
  s.wake.notify_one();
  return true;
}

bool PictureStager::HandTo(ShowScene& scene) noexcept {
  if (!shared_) return false;
  int plane = 0;
  {
    // Taking the lock after Publish has released it also makes the planes and rectangles the
    // thread wrote without it visible here.
    std::lock_guard<std::mutex> hold(shared_->lock);
    if (!shared_->resultWaiting) return false;
    shared_->resultWaiting = false;
    plane = shared_->resultPlane;
    finishedAt_ = shared_->finishedAt;
  }
  // Idle now, and only this thread can begin a staging: the planes stay the
  // scene's until the next hand-off, which Begin's target always avoids.
  held_ = plane;
  for (size_t i = 0; i < handed_.size(); ++i) {
    const Shared::MonitorPlanes& m = shared_->monitors[i];
    handed_[i] = StagedScreen{m.planes[plane].plane(), m.result};
  }
  scene.TakePictures(handed_);
  return true;
}

HANDLE PictureStager::ready() const noexcept { return shared_ ? shared_->ready.get() : nullptr; }

}  // namespace sorvane
