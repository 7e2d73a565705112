#pragma once
// The show's frames as plain state, without a window: which strength comes
// next, where the staged pictures lie, which parts of the screen a frame
// changes, and a blend that stops after a given number of pixels and goes on
// from there, so the window can look at input between two steps.
//
// Every monitor is a screen of its own: one schedule and one strength for all,
// each screen blending from its own part of the desktop to its own picture,
// and nothing of one screen's picture ever reaching another's.
#include <cstdint>
#include <span>
#include <vector>

#include "base/pixel_plane.h"
#include "show/emergence_schedule.h"

namespace sorvane {

// One screen's staged picture: a plane of the screen's size holding its
// desktop with the picture pasted at pasted (screen coordinates; empty when
// nothing could be pasted: the plain desktop).
struct StagedScreen {
  PixelPlane picture;
  PixelRect pasted;
};

class ShowScene {
 public:
  // desktop and frame are the stage's size and outlive the scene; the frame
  // starts as a copy of the desktop. One screen: the whole stage.
  ShowScene(int16_t cuts, int16_t degree, const PixelPlane& desktop, const PixelPlane& frame);
  // With one screen for each rectangle of the stage (each inside it, none
  // overlapping another). Throws std::bad_alloc.
  ShowScene(int16_t cuts, int16_t degree, const PixelPlane& desktop, const PixelPlane& frame,
            std::span<const PixelRect> screens);

  enum class Want {
    Nothing,  // the settings give no frame: keep the desktop for a frame's time, then ask again
    Picture,  // a cycle begins: hand over its staged pictures with TakePictures, then blend
    Blend,    // call Blend until it returns true, then present Dirty() and call Presented()
    Keep,     // the same strength again gives the same bytes: keep the frame for its time
  };

  // Moves on to the next frame of the schedule.
  Want NextFrame() noexcept;

  // The staged pictures of the cycle that begins, one for each screen in order
  // (screens beyond the span show their plain desktop). The planes must stay
  // unchanged until the next TakePictures: the stager hands its results over
  // through this call and never writes the planes held here. The last
  // pictures' areas go back to the desktop in the frame at once.
  void TakePictures(std::span<const StagedScreen> staged) noexcept;
  // One screen's: a plane of the stage's size, pasted in stage coordinates.
  void TakePicture(const PixelPlane& picture, const PixelRect& pasted) noexcept;

  // Blends up to budget pixels (at least one) of the current frame, going on
  // from where the last call stopped; true once the frame is complete.
  bool Blend(int budget) noexcept;

  // The parts of the stage the frame just completed changed: at most one
  // rectangle for each screen (in stage coordinates; empty where nothing changed).
  int screenCount() const noexcept { return int(screens_.size()); }
  PixelRect Dirty(int screen) const noexcept;
  // All of them in one rectangle.
  PixelRect Dirty() const noexcept;
  void Presented() noexcept;

  // True once the next cycle's pictures may be staged: the current cycle is
  // falling. Never with a step that keeps the first cycle rising for ever.
  bool NextPictureWanted() const noexcept { return nextWanted_; }

  int strength() const noexcept { return strength_; }
  // The first screen's pasted rectangle in stage coordinates, and the plane it
  // blends from as the last hand-off gave it.
  PixelRect pasted() const noexcept;
  const PixelPlane& picture() const noexcept { return picture_; }
  // Any screen's, the same way (empty beyond the last screen).
  PixelRect pasted(int screen) const noexcept;
  PixelPlane picture(int screen) const noexcept;

 private:
  struct Screen {
    PixelRect area;  // on the stage
    PixelPlane picture;  // the screen's size; empty before the first picture
    PixelRect pasted, dirty;  // in stage coordinates
  };

  EmergenceSchedule schedule_;
  int degree_;
  PixelPlane desktop_, frame_, picture_;
  std::vector<Screen> screens_;
  int strength_ = 0;
  int lastStrength_ = -1;
  bool haveFrame_ = false;  // pictures have been taken, so frames can be blended
  bool nextWanted_ = false;
  // Where the blend of the current frame goes on: screen, and row and column
  // in its pasted rectangle (stage coordinates).
  size_t blendScreen_ = 0;
  int blendY_ = 0, blendX_ = 0;

  void RestartBlend() noexcept;
};

// The smallest rectangle holding both.
PixelRect Union(const PixelRect& a, const PixelRect& b) noexcept;

}  // namespace sorvane
