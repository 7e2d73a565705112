#include "show/show_scene.h"

#include <algorithm>

#include "show/emergence.h"

namespace sorvane {

PixelRect Union(const PixelRect& a, const PixelRect& b) noexcept {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return PixelRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                   std::max(a.bottom, b.bottom)};
}

ShowScene::ShowScene(int16_t cuts, int16_t degree, const PixelPlane& desktop, const PixelPlane& frame) noexcept
    : schedule_(cuts, degree), degree_(degree), desktop_(desktop), frame_(frame) {}

ShowScene::Want ShowScene::NextFrame() noexcept {
  FrameStep step;
  if (!schedule_.Next(step)) return Want::Nothing;
  strength_ = step.strength;
  blendY_ = pasted_.top;
  blendX_ = pasted_.left;
  if (step.new_picture) {
    nextWanted_ = false;
    haveFrame_ = false;
    return Want::Picture;
  }
  // The falling phase always begins at the degree itself; a step of 0 or below
  // never leaves the rising phase.
  if (schedule_.step() > 0 && strength_ == degree_) nextWanted_ = true;
  if (strength_ == lastStrength_) return Want::Keep;
  return Want::Blend;
}

void ShowScene::TakePicture(const PixelPlane& picture, const PixelRect& pasted) noexcept {
  const PixelRect previous = pasted_;
  if (!previous.Empty()) {
    for (int y = previous.top; y < previous.bottom; ++y)
      std::copy_n(desktop_.Row(y) + size_t(previous.left) * 4, size_t(previous.Width()) * 4,
                  frame_.Row(y) + size_t(previous.left) * 4);
  }
  picture_ = picture;
  pasted_ = pasted.Empty() ? PixelRect{} : pasted;
  dirty_ = Union(previous, pasted_);
  blendY_ = pasted_.top;
  blendX_ = pasted_.left;
  haveFrame_ = true;
  if (schedule_.step() > 0 && strength_ == degree_) nextWanted_ = true;
}

bool ShowScene::Blend(int budget) noexcept {
  const PixelRect& r = pasted_;
  if (!haveFrame_ || r.Empty()) return true;
  budget = std::max(budget, 1);
  while (blendY_ < r.bottom) {
    const int n = std::min(r.right - blendX_, budget);
    const size_t offset = size_t(blendX_) * 4;
    BlendRow(desktop_.Row(blendY_) + offset, picture_.Row(blendY_) + offset, frame_.Row(blendY_) + offset, n,
             strength_);
    blendX_ += n;
    budget -= n;
    if (blendX_ == r.right) {
      blendX_ = r.left;
      ++blendY_;
    }
    if (budget == 0) return blendY_ >= r.bottom;
  }
  return true;
}

void ShowScene::Presented() noexcept {
  lastStrength_ = strength_;
  dirty_ = pasted_;
}

}  // namespace sorvane
