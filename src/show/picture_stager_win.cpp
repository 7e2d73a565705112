#include "show/picture_stager_win.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "pictures/picture_loader_win.h"
#include "pictures/picture_source_win.h"
#include "platform/handles_win.h"
#include "show/show_trace_win.h"

namespace sorvane {
namespace {

PixelPlane Part(const PixelPlane& plane, const PixelRect& r) {
  return PixelPlane{plane.At(r.left, r.top), r.Width(), r.Height(), plane.stride};
}

void CopyRect(const PixelPlane& from, const PixelPlane& to, const PixelRect& r) {
  for (int y = r.top; y < r.bottom; ++y)
    std::memcpy(to.At(r.left, y), from.At(r.left, y), size_t(r.Width()) * 4);
}

bool DrawOnStage(PictureSource& source, const Placement& place, const PixelRect& onStage, bool fitted,
                 const PixelPlane& target, const std::atomic<bool>* stop) {
  const PixelPlane dst = Part(target, onStage);
  if (!fitted) {
    const PixelRect region{onStage.left - place.x, onStage.top - place.y, onStage.right - place.x,
                           onStage.bottom - place.y};
    return source.DrawRegion(region, dst);
  }
  if (onStage.left == place.x && onStage.top == place.y && onStage.Width() == place.width &&
      onStage.Height() == place.height)
    return source.DrawScaled(dst);
  // The fitted picture reaches off the stage: scaled whole, over the desktop
  // where it is on the stage, then that part.
  const OwnedPlane whole(place.width, place.height);
  const PixelPlane& all = whole.plane();
  const PixelRect inAll{onStage.left - place.x, onStage.top - place.y, onStage.right - place.x,
                        onStage.bottom - place.y};
  for (int y = 0; y < dst.height; ++y)
    std::memcpy(all.At(inAll.left, inAll.top + y), dst.Row(y), size_t(dst.width) * 4);
  if (!source.DrawScaled(all)) return false;
  if (stop && stop->load(std::memory_order_relaxed)) return false;
  for (int y = 0; y < dst.height; ++y)
    std::memcpy(dst.Row(y), all.At(inAll.left, inAll.top + y), size_t(dst.width) * 4);
  return true;
}

}  // namespace

PixelRect PasteOntoStage(const std::optional<std::wstring>& file, bool fitted, const StageGeometry& stage,
                         const PixelPlane& desktop, const PixelPlane& target,
                         const std::atomic<bool>* stop) noexcept {
  if (!file) return PixelRect{};
  PixelRect onStage;
  try {
    PictureSource source = PictureSource::Open(*file);
    if (!source) return PixelRect{};
    source.StopWhen(stop);
    const auto place = PlacePicture(stage, float(source.width()), float(source.height()), fitted);
    if (!place || place->width <= 0 || place->height <= 0) return PixelRect{};
    onStage = ClipToStage(stage, *place);
    if (onStage.Empty()) return PixelRect{};
    if (DrawOnStage(source, *place, onStage, fitted, target, stop)) return onStage;
  } catch (...) {
    // Out of memory for a path or the scaled picture: as if it failed to draw.
  }
  // A picture that failed part way leaves the plain desktop behind it.
  if (!onStage.Empty()) CopyRect(desktop, target, onStage);
  return PixelRect{};
}

struct PictureStager::Shared {
  std::shared_ptr<const DibSection> desktop;
  StageGeometry stage;
  bool fitted = false;
  OwnedPlane planes[2];
  UniqueKernelHandle ready;
  UniqueKernelHandle ended;  // set once the thread has left the imaging component
  std::atomic<bool> stop{false};

  std::mutex lock;
  std::condition_variable wake;
  bool quit = false;
  bool jobWaiting = false;
  bool working = false;
  std::optional<std::wstring> file;
  int target = 0;
  bool resultWaiting = false;
  int resultPlane = 0;
  PixelRect result;
  int64_t finishedAt = 0;

  // Runs one job; a fresh copy of the desktop first, so a failure shows the plain desktop.
  PixelRect Stage(const std::optional<std::wstring>& path, int plane) noexcept {
    const PixelPlane& d = desktop->plane();
    const PixelPlane& t = planes[plane].plane();
    for (int y = 0; y < d.height; ++y) std::memcpy(t.Row(y), d.Row(y), size_t(d.width) * 4);
    return PasteOntoStage(path, fitted, stage, d, t, &stop);
  }

  void Publish(int plane, const PixelRect& pasted) noexcept {
    {
      std::lock_guard<std::mutex> hold(lock);
      working = false;
      if (quit) return;  // stopped: no one takes it
      result = pasted;
      resultPlane = plane;
      resultWaiting = true;
      finishedAt = ShowTrace::NowMicroseconds();
    }
    SetEvent(ready.get());
  }

  void Quit() noexcept {
    stop.store(true, std::memory_order_relaxed);
    {
      std::lock_guard<std::mutex> hold(lock);
      quit = true;
    }
    wake.notify_one();
  }

  static void Run(std::shared_ptr<Shared> self) noexcept {
    {
      const ComScope com;  // the decoders need it on this thread
      for (;;) {
        std::optional<std::wstring> path;
        int plane = 0;
        {
          std::unique_lock<std::mutex> hold(self->lock);
          self->wake.wait(hold, [&] { return self->quit || self->jobWaiting; });
          if (self->quit) break;
          self->jobWaiting = false;
          path = std::move(self->file);
          self->file.reset();
          plane = self->target;
        }
        const PixelRect pasted = self->Stage(path, plane);
        if (self->stop.load(std::memory_order_relaxed)) break;  // cut short: no one takes it
        self->Publish(plane, pasted);
      }
    }
    SetEvent(self->ended.get());
  }
};

PictureStager::PictureStager(std::shared_ptr<const DibSection> desktop, const StageGeometry& stage,
                             bool fitted) noexcept {
  if (!desktop || !*desktop) return;
  try {
    auto shared = std::make_shared<Shared>();
    shared->desktop = std::move(desktop);
    shared->stage = stage;
    shared->fitted = fitted;
    const int w = shared->desktop->width(), h = shared->desktop->height();
    for (OwnedPlane& plane : shared->planes)
      if (!plane.Make(w, h)) return;
    shared->ready.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    shared->ended.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!shared->ready || !shared->ended) return;
    shared_ = std::move(shared);
  } catch (...) {
    shared_.reset();
    return;
  }
  try {
    std::thread(&Shared::Run, shared_).detach();
    threaded_ = true;
  } catch (...) {
    threaded_ = false;  // no thread to be had: staging runs on the caller's thread
  }
}

PictureStager::~PictureStager() {
  if (shared_) shared_->Quit();
}

bool PictureStager::Stop(DWORD milliseconds) noexcept {
  if (!shared_) return true;
  shared_->Quit();
  if (!threaded_) return true;
  return WaitForSingleObject(shared_->ended.get(), milliseconds) == WAIT_OBJECT_0;
}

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
  if (!Idle()) return false;
  Shared& s = *shared_;
  if (s.stop.load(std::memory_order_relaxed)) return false;
  const int target = held_ == 1 ? 0 : 1;
  if (!threaded_) {
    s.Publish(target, s.Stage(file, target));
    return true;
  }
  {
    std::lock_guard<std::mutex> hold(s.lock);
    s.file = std::move(file);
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
  PixelRect pasted;
  {
    std::lock_guard<std::mutex> hold(shared_->lock);
    if (!shared_->resultWaiting) return false;
    shared_->resultWaiting = false;
    plane = shared_->resultPlane;
    pasted = shared_->result;
    finishedAt_ = shared_->finishedAt;
  }
  // Idle now, and only this thread can begin a staging: the plane stays the
  // scene's until the next hand-off, which Begin's target always avoids.
  held_ = plane;
  scene.TakePicture(shared_->planes[plane].plane(), pasted);
  return true;
}

HANDLE PictureStager::ready() const noexcept { return shared_ ? shared_->ready.get() : nullptr; }

}  // namespace sorvane
