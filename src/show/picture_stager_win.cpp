#include "show/picture_stager_win.h"

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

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
                 const PixelPlane& target) {
  const PixelPlane dst = Part(target, onStage);
  if (!fitted) {
    const PixelRect region{onStage.left - place.x, onStage.top - place.y, onStage.right - place.x,
                           onStage.bottom - place.y};
    return source.DrawRegion(region, dst);
  }
  if (onStage.left == place.x && onStage.top == place.y && onStage.Width() == place.width &&
      onStage.Height() == place.height)
    return source.DrawScaled(dst);
  // The fitted picture reaches off the stage: scaled whole, then the part on it.
  std::vector<uint8_t> whole(size_t(place.width) * size_t(place.height) * 4);
  const PixelPlane all{whole.data(), place.width, place.height, ptrdiff_t(place.width) * 4};
  if (!source.DrawScaled(all)) return false;
  const PixelRect inAll{onStage.left - place.x, onStage.top - place.y, onStage.right - place.x,
                        onStage.bottom - place.y};
  for (int y = 0; y < dst.height; ++y)
    std::memcpy(dst.Row(y), all.At(inAll.left, inAll.top + y), size_t(dst.width) * 4);
  return true;
}

}  // namespace

PixelRect PasteOntoStage(const std::optional<std::wstring>& file, bool fitted, const StageGeometry& stage,
                         const PixelPlane& desktop, const PixelPlane& target) noexcept {
  if (!file) return PixelRect{};
  PixelRect onStage;
  try {
    PictureSource source = PictureSource::Open(*file);
    if (!source) return PixelRect{};
    const auto place = PlacePicture(stage, float(source.width()), float(source.height()), fitted);
    if (!place || place->width <= 0 || place->height <= 0) return PixelRect{};
    onStage = ClipToStage(stage, *place);
    if (onStage.Empty()) return PixelRect{};
    if (DrawOnStage(source, *place, onStage, fitted, target)) return onStage;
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
  std::vector<uint8_t> buffers[2];
  PixelPlane planes[2];
  UniqueKernelHandle ready;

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
    const PixelPlane& t = planes[plane];
    for (int y = 0; y < d.height; ++y) std::memcpy(t.Row(y), d.Row(y), size_t(d.width) * 4);
    return PasteOntoStage(path, fitted, stage, d, t);
  }

  void Publish(int plane, const PixelRect& pasted) noexcept {
    {
      std::lock_guard<std::mutex> hold(lock);
      result = pasted;
      resultPlane = plane;
      resultWaiting = true;
      working = false;
      finishedAt = ShowTrace::NowMicroseconds();
    }
    SetEvent(ready.get());
  }

  static void Run(std::shared_ptr<Shared> self) noexcept {
    const ComScope com;  // the decoders need it on this thread
    for (;;) {
      std::optional<std::wstring> path;
      int plane = 0;
      {
        std::unique_lock<std::mutex> hold(self->lock);
        self->wake.wait(hold, [&] { return self->quit || self->jobWaiting; });
        if (self->quit) return;
        self->jobWaiting = false;
        path = std::move(self->file);
        self->file.reset();
        plane = self->target;
      }
      const PixelRect pasted = self->Stage(path, plane);
      self->Publish(plane, pasted);
    }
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
    for (int i = 0; i < 2; ++i) {
      shared->buffers[i].resize(size_t(w) * size_t(h) * 4);
      shared->planes[i] = PixelPlane{shared->buffers[i].data(), w, h, ptrdiff_t(w) * 4};
    }
    shared->ready.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    if (!shared->ready) return;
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
  if (!shared_) return;
  {
    std::lock_guard<std::mutex> hold(shared_->lock);
    shared_->quit = true;
  }
  shared_->wake.notify_one();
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

void PictureStager::Begin(std::optional<std::wstring> file) noexcept {
  if (!shared_) return;
  const int target = 1 - taken_;
  if (!threaded_) {
    shared_->Publish(target, shared_->Stage(file, target));
    return;
  }
  {
    std::lock_guard<std::mutex> hold(shared_->lock);
    shared_->file = std::move(file);
    shared_->target = target;
    shared_->jobWaiting = true;
    shared_->working = true;
  }
  shared_->wake.notify_one();
}

bool PictureStager::TryTake(PixelPlane& plane, PixelRect& pasted) noexcept {
  if (!shared_) return false;
  std::lock_guard<std::mutex> hold(shared_->lock);
  if (!shared_->resultWaiting) return false;
  shared_->resultWaiting = false;
  taken_ = shared_->resultPlane;
  plane = shared_->planes[taken_];
  pasted = shared_->result;
  finishedAt_ = shared_->finishedAt;
  return true;
}

HANDLE PictureStager::ready() const noexcept { return shared_ ? shared_->ready.get() : nullptr; }

}  // namespace sorvane
