#pragma once
// The link label's wandering colour: three levels stepping by 10 between 0 and
// 250, new directions drawn only when every level stands at an end. Portable.
#include <array>
#include <cstdint>
#include <functional>

namespace sorvane::dialog {

enum class Direction : uint8_t { Hold = 0, Down = 1, Up = 2 };

struct Rgb {
  int red = 0, green = 0, blue = 0;
  friend bool operator==(Rgb, Rgb) = default;
};

class LinkColour {
 public:
  static constexpr int kStep = 10;
  static constexpr int kTop = 250;

  // One timer tick; nextRandom gives uniform numbers in [0, 1), drawn for red,
  // green and blue in that order when new directions are due.
  Rgb Tick(const std::function<double()>& nextRandom);

  Rgb colour() const { return {level_[0], level_[1], level_[2]}; }
  const std::array<Direction, 3>& directions() const { return direction_; }

 private:
  std::array<int, 3> level_{};
  std::array<Direction, 3> direction_{};
};

}  // namespace sorvane::dialog
