#include "dialog/dialog_link_colour.h"

#include <algorithm>

namespace sorvane::dialog {

Rgb LinkColour::Tick(const std::function<double()>& nextRandom) {
  const bool allAtAnEnd =
      std::all_of(level_.begin(), level_.end(), [](int v) { return v == 0 || v == kTop; });
  if (allAtAnEnd) {
    for (auto& d : direction_) {
      // A generator may hand out 1.0 after rounding; that must not make a fourth direction.
      d = Direction(std::clamp(int(nextRandom() * 3), 0, 2));
    }
  }
  for (size_t i = 0; i < level_.size(); ++i) {
    if (direction_[i] == Direction::Down && level_[i] != 0) level_[i] -= kStep;
    if (direction_[i] == Direction::Up && level_[i] != kTop) level_[i] += kStep;
  }
  return colour();
}

}  // namespace sorvane::dialog
