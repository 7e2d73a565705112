#pragma once
// The show's frames as plain state, without a window: which strength comes
// next, where the staged picture lies, which part of the screen a frame
// changes, and a blend that stops after a given number of pixels and goes on
// from there, so the window can look at input between two steps.
#include <cstdint>

#include "base/pixel_plane.h"
#include "show/emergence_schedule.h"

namespace sorvane {

class ShowScene {
 public:
  // desktop and frame are the stage's size and outlive the scene; the frame
  // starts as a copy of the desktop.
  ShowScene(int16_t cuts, int16_t degree, const PixelPlane& desktop, const PixelPlane& frame) noexcept;

  enum class Want {
    Nothing,  // the settings give no frame: keep the desktop for a frame's time, then ask again
    Picture,  // a cycle begins: hand over its staged picture with TakePicture, then blend
    Blend,    // call Blend until it returns true, then present Dirty() and call Presented()
    Keep,     // the same strength again gives the same bytes: keep the frame for its time
  };

  // Moves on to the next frame of the schedule.
  Want NextFrame() noexcept;

  // The staged picture of the cycle that begins: the desktop with the picture
  // pasted at pasted (the part on the stage; empty when nothing could be pasted).
  // The plane must stay unchanged until the next TakePicture: the stager hands
  // its results over through this call and never writes the plane held here.
  // The last picture's area goes back to the desktop in the frame at once.
  void TakePicture(const PixelPlane& picture, const PixelRect& pasted) noexcept;

  // Blends up to budget pixels (at least one) of the current frame, going on
  // from where the last call stopped; true once the frame is complete.
  bool Blend(int budget) noexcept;

  // The part of the screen the frame just completed changed.
  PixelRect Dirty() const noexcept { return dirty_; }
  void Presented() noexcept;

  // True once the next cycle's picture may be staged: the current cycle is
  // falling. Never with a step that keeps the first cycle rising for ever.
  bool NextPictureWanted() const noexcept { return nextWanted_; }

  int strength() const noexcept { return strength_; }
  PixelRect pasted() const noexcept { return pasted_; }
  // The staged plane blended from, as the last TakePicture gave it.
  const PixelPlane& picture() const noexcept { return picture_; }

 private:
  EmergenceSchedule schedule_;
  int degree_;
  PixelPlane desktop_, frame_, picture_;
  PixelRect pasted_, dirty_;
  int strength_ = 0;
  int lastStrength_ = -1;
  bool haveFrame_ = false;  // a picture has been taken, so frames can be blended
  bool nextWanted_ = false;
  // Where the blend of the current frame goes on: row and column in the pasted rectangle.
  int blendY_ = 0, blendX_ = 0;
};

// The smallest rectangle holding both.
PixelRect Union(const PixelRect& a, const PixelRect& b) noexcept;

}  // namespace sorvane
