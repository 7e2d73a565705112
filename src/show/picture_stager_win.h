#pragma once
// Stages the show's pictures on a thread of its own: opens the file, pastes
// the picture onto a fresh copy of the desktop, and says when it is done. The
// window's thread only hands out jobs and takes results, so it never waits on
// a decode, however large the photo.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/pixel_plane.h"
#include "platform/dib_section_win.h"
#include "show/staging.h"

namespace sorvane {

// Pastes the picture of file (empty: the position could not be looked up) onto
// target, which must hold the plain desktop and be the stage's size. The
// pasted rectangle on the stage; empty, with target left as the plain desktop,
// when nothing could be pasted. For any thread that holds a ComScope.
PixelRect PasteOntoStage(const std::optional<std::wstring>& file, bool fitted, const StageGeometry& stage,
                         const PixelPlane& desktop, const PixelPlane& target) noexcept;

class PictureStager {
 public:
  // desktop is read by the thread for as long as it runs, also after the
  // stager is gone; fitted is the size mode.
  PictureStager(std::shared_ptr<const DibSection> desktop, const StageGeometry& stage, bool fitted) noexcept;
  // Never waits for a staging in progress: the thread finishes it alone and ends.
  ~PictureStager();
  PictureStager(const PictureStager&) = delete;
  PictureStager& operator=(const PictureStager&) = delete;

  // False when the planes to stage into could not be had.
  explicit operator bool() const noexcept { return bool(shared_); }

  // Nothing staging and no result waiting to be taken.
  bool Idle() const noexcept;
  // A staging has begun and not yet finished.
  bool Working() const noexcept;
  // Starts staging a file (empty: the plain desktop) into the plane that is
  // not in use. Only when idle. Without a thread the staging runs here and now.
  void Begin(std::optional<std::wstring> file) noexcept;
  // The finished staging, if there is one: its plane stays unchanged until the
  // next result is taken.
  bool TryTake(PixelPlane& plane, PixelRect& pasted) noexcept;
  // When the stager finished the result taken last, in performance-counter microseconds.
  int64_t finishedAt() const noexcept { return finishedAt_; }
  // Signalled when a result is ready.
  HANDLE ready() const noexcept;

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
  int taken_ = 0;  // the plane the show blends from
  int64_t finishedAt_ = 0;
  bool threaded_ = false;
};

}  // namespace sorvane
