#pragma once
// Stages the show's pictures on a thread of its own: for every monitor it
// opens that monitor's file and pastes the picture onto the monitor's copy of
// the desktop, and says when all are done. The
// window's thread only hands out jobs and passes results to the scene, so it
// never waits on a decode, however large the photo.
//
// Two planes for each monitor, of the monitor's size: the scene blends from
// one set, the thread writes the other. A result (every monitor's) reaches the
// scene only through HandTo, which also records that the scene now holds that
// set; Begin is refused until the last result has been handed on and always
// writes the set the scene does not hold. No order of calls lets the thread
// write a plane being blended.
//
// Ending: the stager owns its thread ("Sorvane staging") and joins it in its
// destructor, so no decode outlives it. Stop raises the thread's stop flag (a
// decode gives up at its next band) and returns without waiting unless asked
// to; ended() is signalled once the thread has left the imaging component. A
// decode the flag cannot cut short (the system's whole-picture loader, bounded
// by the size rule for whole decodes) runs to its end first. The rule for the
// window's thread, which must never wait on a decode while input waits: stop,
// then either wait for ended() while handling input (a change of the monitors)
// or let the destructor join once the window is gone (the end of the show).
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "base/pixel_plane.h"
#include "platform/dib_section_win.h"
#include "show/placement.h"
#include "show/show_scene.h"

namespace sorvane {

// Pastes the picture of file (empty: the position could not be looked up) onto
// one monitor: desktop and target are the monitor's size, and target holds the
// desktop except within stale (what it showed before; may be empty). The
// picture is placed against the monitor and cut at its edges; every stale pixel
// it does not cover goes back to the desktop. The pasted rectangle in monitor
// coordinates; empty, with target left as the plain desktop, when nothing could
// be pasted or the decode gave up because *stop became true. For any thread
// that holds a ComScope.
PixelRect PasteOntoMonitor(const std::optional<std::wstring>& file, bool fitted, const PixelPlane& desktop,
                           const PixelPlane& target, const PixelRect& stale,
                           const std::atomic<bool>* stop = nullptr) noexcept;

// The same on the primary monitor of a stage: target holds the plain desktop
// and is the stage's size; the pasted rectangle is in stage coordinates.
PixelRect PasteOntoStage(const std::optional<std::wstring>& file, bool fitted, const StageGeometry& stage,
                         const PixelPlane& desktop, const PixelPlane& target,
                         const std::atomic<bool>* stop = nullptr) noexcept;

class PictureStager {
 public:
  // desktop is read by the thread for as long as it runs, also after the
  // stager is gone; monitors are the monitors' rectangles on it, in the order
  // the scene's screens take them; fitted is the size mode.
  PictureStager(std::shared_ptr<const DibSection> desktop, std::span<const PixelRect> monitors,
                bool fitted) noexcept;
  // One monitor: the stage's primary.
  PictureStager(std::shared_ptr<const DibSection> desktop, const StageGeometry& stage, bool fitted) noexcept;
  // Stops the thread and joins it.
  ~PictureStager();
  PictureStager(const PictureStager&) = delete;
  PictureStager& operator=(const PictureStager&) = delete;

  // False when the planes to stage into could not be had.
  explicit operator bool() const noexcept { return bool(shared_); }

  // Nothing staging and no result waiting to be handed on.
  bool Idle() const noexcept;
  // A staging has begun and not yet finished.
  bool Working() const noexcept;
  // Starts staging one file for each monitor, in order (empty: the plain
  // desktop; monitors beyond the list show it too) into the planes the scene
  // does not hold. False, doing nothing, unless idle. Without a thread the
  // staging runs here and now.
  [[nodiscard]] bool Begin(std::vector<std::optional<std::wstring>> files) noexcept;
  // The same for the first monitor alone.
  [[nodiscard]] bool Begin(std::optional<std::wstring> file) noexcept;
  // Gives the finished staging, if there is one, to the scene (its
  // TakePictures), which holds those planes until the next hand-off. False,
  // the scene untouched, when no result is ready.
  [[nodiscard]] bool HandTo(ShowScene& scene) noexcept;
  // When the stager finished the result handed on last, in performance-counter microseconds.
  int64_t finishedAt() const noexcept { return finishedAt_; }
  // Signalled when a result is ready.
  HANDLE ready() const noexcept;

  // Stops the thread, cutting a decode short at its next band, and waits at
  // most milliseconds for it to end (0: not at all). True once it has ended (or
  // never ran). The stager stages nothing more afterwards.
  [[nodiscard]] bool Stop(DWORD milliseconds) noexcept;
  // Signalled once the thread has ended its last staging and left the imaging
  // component (also when there is no thread, once stopped).
  HANDLE ended() const noexcept;

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
  int held_ = -1;  // the set of planes the scene blends from; none before the first hand-off
  std::vector<StagedScreen> handed_;  // made once, filled at each hand-off
  int64_t finishedAt_ = 0;
  std::thread worker_;  // not joinable when staging runs on the caller's thread
};

}  // namespace sorvane
