#pragma once
// The order in which a pass of the show takes the pictures, and where the show
// stands in it.
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

namespace sorvane {

// Fills order[1..count] with indexes into the picture list: 1..count in list order
// when randomOrder is 0, otherwise each index once in a random order. order must
// already hold count + 1 entries. Uses the process's one generator.
void BuildShowOrder(int16_t randomOrder, int16_t count, std::vector<int16_t>& order);

// The same with a given generator, for tests.
void BuildShowOrder(int16_t randomOrder, int16_t count, std::vector<int16_t>& order, std::mt19937& rng);

// ShowPosition and the end of a pass.
struct ShowPositionStep {
  int16_t position = 0;      // the order position to stage now
  bool rebuildOrder = false;  // the pass is over and there is more than one picture
};

// Advances ShowPosition for the next picture. The end of the pass is decided at
// once, so a picture that then fails to stage still ends its pass.
ShowPositionStep AdvanceShowPosition(int16_t& showPosition, int16_t pictureCount);

// The index into the picture list at an order position; empty when the position
// or the entry lies outside 1..pictureCount.
std::optional<int16_t> PictureAt(const std::vector<int16_t>& showOrder, int16_t position, int16_t pictureCount);

// The order of the running show with its position: built for the first pass
// when made, stepped once for every picture, rebuilt at the end of each pass
// when there is more than one picture.
class ShowOrder {
 public:
  // With the process's generator.
  ShowOrder(int16_t randomOrder, int16_t pictureCount) noexcept;
  // With a given generator, which must outlive the order; for tests.
  ShowOrder(int16_t randomOrder, int16_t pictureCount, std::mt19937& rng) noexcept;

  // The list index of the next picture to stage; empty when its position cannot
  // be looked up (the order could not be made). The position has advanced either way.
  std::optional<int16_t> Next() noexcept;

  int16_t position() const noexcept { return position_; }
  const std::vector<int16_t>& order() const noexcept { return order_; }

 private:
  void Build() noexcept;

  int16_t randomOrder_;
  int16_t count_;
  std::mt19937& rng_;
  std::vector<int16_t> order_;  // positions 1..count; 0 unused
  int16_t position_ = 0;
};

}  // namespace sorvane
