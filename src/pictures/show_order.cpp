#include "pictures/show_order.h"

#include "base/process_random.h"

#include <algorithm>
#include <numeric>

namespace sorvane {

void BuildShowOrder(int16_t randomOrder, int16_t count, std::vector<int16_t>& order) {
  BuildShowOrder(randomOrder, count, order, ProcessRandom());
}

void BuildShowOrder(int16_t randomOrder, int16_t count, std::vector<int16_t>& order, std::mt19937& rng) {
  if (count < 1) return;
  // Positions past the end of order are skipped rather than written.
  const size_t positions = std::min(size_t(count) + 1, order.size());
  if (randomOrder == 0) {
    for (size_t p = 1; p < positions; ++p) order[p] = int16_t(p);
    return;
  }
  // Each position takes one of the pictures not yet placed, all equally likely.
  std::vector<int16_t> unplaced(static_cast<size_t>(count));
  std::iota(unplaced.begin(), unplaced.end(), int16_t(1));
  size_t remaining = unplaced.size();
  for (size_t p = 1; remaining > 0; ++p) {
    const size_t r = std::uniform_int_distribution<size_t>(0, remaining - 1)(rng);
    if (p < positions) order[p] = unplaced[r];
    unplaced[r] = unplaced[--remaining];
  }
}

ShowPositionStep AdvanceShowPosition(int16_t& showPosition, int16_t pictureCount) {
  ShowPositionStep step;
  showPosition = static_cast<int16_t>(showPosition < INT16_MAX ? showPosition + 1 : INT16_MAX);
  step.position = showPosition;
  if (showPosition >= pictureCount) {
    showPosition = 0;
    step.rebuildOrder = pictureCount > 1;
  }
  return step;
}

std::optional<int16_t> PictureAt(const std::vector<int16_t>& showOrder, int16_t position, int16_t pictureCount) {
  if (position < 1 || position > pictureCount || size_t(position) >= showOrder.size()) return std::nullopt;
  const int16_t index = showOrder[size_t(position)];
  if (index < 1 || index > pictureCount) return std::nullopt;
  return index;
}

ShowOrder::ShowOrder(int16_t randomOrder, int16_t pictureCount) noexcept
    : ShowOrder(randomOrder, pictureCount, ProcessRandom()) {}

ShowOrder::ShowOrder(int16_t randomOrder, int16_t pictureCount, std::mt19937& rng) noexcept
    : randomOrder_(randomOrder), count_(pictureCount), rng_(rng) {
  if (count_ < 1) return;
  try {
    order_.assign(size_t(count_) + 1, 0);
  } catch (...) {
    order_.clear();  // no order: every position stages the plain desktop
    return;
  }
  Build();
}

void ShowOrder::Build() noexcept {
  try {
    BuildShowOrder(randomOrder_, count_, order_, rng_);
  } catch (...) {
    // Out of memory for a random build's working list: the last order stays.
  }
}

std::optional<int16_t> ShowOrder::Next() noexcept {
  const ShowPositionStep step = AdvanceShowPosition(position_, count_);
  // Looked up in this pass's order before the next pass's is drawn.
  const std::optional<int16_t> index = PictureAt(order_, step.position, count_);
  if (step.rebuildOrder && !order_.empty()) Build();
  return index;
}

}  // namespace sorvane
