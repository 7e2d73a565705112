/*
 * Steps the show through its schedule and mixes each screen's picture with the desktop into the
 * shared frame plane. NextFrame sets the strength and puts the blend position back to the start;
 * for a new cycle TakePictures must follow, since Blend does nothing until pictures are in. Blend
 * then works in portions from the stored position, the caller shows the dirty rectangles, and
 * Presented closes the frame. Desktop and picture planes are only read; the frame alone is
 * written.
 */
#include "show/show_scene.h"

#include <algorithm>

#include "show/emergence.h"

namespace sorvane {

// An empty operand is left out rather than merged: an empty rectangle at 0,0 would otherwise
// stretch the box to the stage's corner.
PixelRect Union(const PixelRect& a, const PixelRect& b) noexcept {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return PixelRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                   std::max(a.bottom, b.bottom)};
}

namespace {

PixelRect Intersect(const PixelRect& a, const PixelRect& b) noexcept {
  const PixelRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                    std::min(a.bottom, b.bottom)};
  // Rectangles that do not meet give crossed edges; these become the all-zero rectangle, so later
  // code can rely on top and bottom being equal.
  return r.Empty() ? PixelRect{} : r;
}

}  // namespace

ShowScene::ShowScene(int16_t cuts, int16_t degree, const PixelPlane& desktop, const PixelPlane& frame)
    : ShowScene(cuts, degree, desktop, frame,
                std::span<const PixelRect>(std::initializer_list<PixelRect>{PixelRect{0, 0, desktop.width, desktop.height}})) {}

ShowScene::ShowScene(int16_t cuts, int16_t degree, const PixelPlane& desktop, const PixelPlane& frame,
                     std::span<const PixelRect> screens)
    : schedule_(cuts, degree), degree_(degree), desktop_(desktop), frame_(frame) {
  // The smaller of both planes in each direction, so every row and column inside a screen's area
  // exists in the desktop and in the frame.
  const PixelRect stage{0, 0, std::min(desktop.width, frame.width), std::min(desktop.height, frame.height)};
  screens_.reserve(screens.size());
  for (const PixelRect& area : screens) screens_.push_back(Screen{Intersect(area, stage), {}, {}, {}});
}

void ShowScene::RestartBlend() noexcept {
  blendScreen_ = 0;
  blendY_ = screens_.empty() ? 0 : screens_[0].pasted.top;
  blendX_ = screens_.empty() ? 0 : screens_[0].pasted.left;
}

ShowScene::Want ShowScene::NextFrame() noexcept {
  FrameStep step;
  if (!schedule_.Next(step)) return Want::Nothing;
  strength_ = step.strength;
  RestartBlend();
  if (step.new_picture) {
    nextWanted_ = false;
    // Until TakePictures sets this again, Blend reports a complete frame without touching any
    // pixel.
    haveFrame_ = false;
    return Want::Picture;
  }
  // The falling phase always begins at the degree itself; a step of 0 or below
  // never leaves the rising phase.
  if (schedule_.step() > 0 && strength_ == degree_) nextWanted_ = true;
  // Compared with the strength last presented, not last computed. A new cycle has already returned
  // above, so its pictures are blended even at an unchanged strength.
  if (strength_ == lastStrength_) return Want::Keep;
  return Want::Blend;
}

void ShowScene::TakePictures(std::span<const StagedScreen> staged) noexcept {
  for (size_t i = 0; i < screens_.size(); ++i) {
    Screen& s = screens_[i];
    const PixelRect previous = s.pasted;
    // The old rectangle goes back to the desktop before pasted is replaced: the new picture may
    // cover less, and Blend writes only inside the new rectangle. Pixels are four bytes wide.
    for (int y = previous.top; y < previous.bottom; ++y)
      std::copy_n(desktop_.Row(y) + size_t(previous.left) * 4, size_t(previous.Width()) * 4,
                  frame_.Row(y) + size_t(previous.left) * 4);
    s.picture = i < staged.size() ? staged[i].picture : PixelPlane{};
    PixelRect pasted;
    if (i < staged.size() && s.picture.bits && !staged[i].pasted.Empty()) {
      const PixelRect& p = staged[i].pasted;
      // Cut at the screen's edges and the plane's: nothing reaches a neighbour.
      const PixelRect inPlane = Intersect(p, PixelRect{0, 0, std::min(s.area.Width(), s.picture.width),
                                                        std::min(s.area.Height(), s.picture.height)});
      if (!inPlane.Empty())
        pasted = PixelRect{s.area.left + inPlane.left, s.area.top + inPlane.top, s.area.left + inPlane.right,
                           s.area.top + inPlane.bottom};
    }
    s.pasted = pasted;
    // Covers both the area just restored and the new one, so the next paint also removes the old
    // picture from the window.
    s.dirty = Union(previous, pasted);
  }
  picture_ = screens_.empty() ? PixelPlane{} : screens_[0].picture;
  RestartBlend();
  haveFrame_ = true;
  // NextFrame returns before its own test when a cycle begins, so a cycle that starts at full
  // degree is noticed here.
  if (schedule_.step() > 0 && strength_ == degree_) nextWanted_ = true;
}

void ShowScene::TakePicture(const PixelPlane& picture, const PixelRect& pasted) noexcept {
  // A stage-sized plane is the first screen's when that screen is the stage.
  PixelPlane part = picture;
  PixelRect inScreen = pasted;
  if (!screens_.empty() && picture.bits) {
    const PixelRect& a = screens_[0].area;
    // No pixels are copied: the part points into the same plane and keeps its stride, so rows
    // still step by the full stage width.
    part = PixelPlane{picture.At(a.left, a.top), a.Width(), a.Height(), picture.stride};
    inScreen = PixelRect{pasted.left - a.left, pasted.top - a.top, pasted.right - a.left, pasted.bottom - a.top};
  }
  const StagedScreen one{part, inScreen};
  TakePictures(std::span<const StagedScreen>(&one, 1));
  // TakePictures stored the cut part; the accessor is to give back the plane as handed over.
  picture_ = picture;
}

bool ShowScene::Blend(int budget) noexcept {
  if (!haveFrame_) return true;
  budget = std::max(budget, 1);
  while (blendScreen_ < screens_.size()) {
    const Screen& s = screens_[blendScreen_];
    const PixelRect& r = s.pasted;
    while (blendY_ < r.bottom) {
      // A portion may end inside a row. With a rectangle 100 wide and a budget of 250, two rows
      // and 50 pixels of the third are done, and the next call goes on at column 50.
      const int n = std::min(r.right - blendX_, budget);
      // Pictures are addressed from their screen's corner, desktop and frame from the stage's.
      const int x = blendX_ - s.area.left, y = blendY_ - s.area.top;
      const size_t offset = size_t(blendX_) * 4;
      BlendRow(desktop_.Row(blendY_) + offset, s.picture.At(x, y), frame_.Row(blendY_) + offset, n, strength_);
      blendX_ += n;
      budget -= n;
      if (blendX_ == r.right) {
        blendX_ = r.left;
        ++blendY_;
      }
      if (budget == 0) break;
    }
    if (blendY_ >= r.bottom) {
      ++blendScreen_;
      if (blendScreen_ < screens_.size()) {
        blendY_ = screens_[blendScreen_].pasted.top;
        blendX_ = screens_[blendScreen_].pasted.left;
      }
    }
    if (budget == 0) {
      // Skip screens with nothing to blend, so a finished frame says so at once.
      while (blendScreen_ < screens_.size() && screens_[blendScreen_].pasted.Empty()) {
        ++blendScreen_;
        if (blendScreen_ < screens_.size()) {
          blendY_ = screens_[blendScreen_].pasted.top;
          blendX_ = screens_[blendScreen_].pasted.left;
        }
      }
      return blendScreen_ >= screens_.size();
    }
  }
  return true;
}

PixelRect ShowScene::Dirty(int screen) const noexcept {
  if (screen < 0 || size_t(screen) >= screens_.size()) return PixelRect{};
  return screens_[size_t(screen)].dirty;
}

PixelRect ShowScene::Dirty() const noexcept {
  PixelRect all;
  for (const Screen& s : screens_) all = Union(all, s.dirty);
  return all;
}

PixelRect ShowScene::pasted() const noexcept { return pasted(0); }

PixelRect ShowScene::pasted(int screen) const noexcept {
  if (screen < 0 || size_t(screen) >= screens_.size()) return PixelRect{};
  return screens_[size_t(screen)].pasted;
}

PixelPlane ShowScene::picture(int screen) const noexcept {
  if (screen < 0 || size_t(screen) >= screens_.size()) return PixelPlane{};
  return screens_[size_t(screen)].picture;
}

void ShowScene::Presented() noexcept {
  lastStrength_ = strength_;
  // The restored area is on the screen now, so later frames of this cycle change only the pasted
  // rectangle. Dirty must therefore be read before this call.
  for (Screen& s : screens_) s.dirty = s.pasted;
}

}  // namespace sorvane
