#include "pictures/show_order.h"

#include "base/process_random.h"

#include <algorithm>
#include <numeric>
#include <utility>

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

bool FitsPictures(const ShowOrderState& state, int16_t count) noexcept {
  if (count < 1 || state.order.size() != size_t(count) + 1) return false;
  if (state.position < 0 || state.position >= count) return false;
  for (size_t p = 1; p < state.order.size(); ++p)
    if (state.order[p] < 1 || state.order[p] > count) return false;
  return true;
}

ShowOrder::ShowOrder(int16_t randomOrder, int16_t pictureCount) noexcept
    : ShowOrder(randomOrder, pictureCount, ProcessRandom()) {}

ShowOrder::ShowOrder(int16_t randomOrder, int16_t pictureCount, std::mt19937& rng) noexcept
    : ShowOrder(randomOrder, pictureCount, ShowOrderState{}, rng) {}

ShowOrder::ShowOrder(int16_t randomOrder, int16_t pictureCount, ShowOrderState saved, std::mt19937& rng) noexcept
    : randomOrder_(randomOrder), count_(pictureCount), rng_(rng) {
  if (count_ < 1) return;
  try {
    // The plan's copy is made now, so planning a cycle never allocates.
    planned_.order.reserve(size_t(count_) + 1);
    if (FitsPictures(saved, count_)) {
      state_ = std::move(saved);
      return;
    }
    state_.order.assign(size_t(count_) + 1, 0);
  } catch (...) {
    state_ = ShowOrderState{};  // no order: every position stages the plain desktop
    return;
  }
  Build(state_.order);
}

void ShowOrder::Build(std::vector<int16_t>& order) noexcept {
  try {
    BuildShowOrder(randomOrder_, count_, order, rng_);
  } catch (...) {
    // Out of memory for a random build's working list: the last order stays.
  }
}

std::optional<int16_t> ShowOrder::Step() noexcept {
  const ShowPositionStep step = AdvanceShowPosition(planned_.position, count_);
  // Looked up in this pass's order before the next pass's is drawn.
  const std::optional<int16_t> index = PictureAt(planned_.order, step.position, count_);
  if (step.rebuildOrder && !planned_.order.empty()) Build(planned_.order);
  return index;
}

void ShowOrder::PlanCycle(std::span<std::optional<int16_t>> out) noexcept {
  try {
    planned_ = state_;  // into the room reserved for it
    hasPlan_ = true;
  } catch (...) {
    hasPlan_ = false;  // no room for the plan: a cycle of plain desktops that moves nothing
    for (std::optional<int16_t>& picture : out) picture.reset();
    return;
  }
  for (std::optional<int16_t>& picture : out) picture = Step();
}

void ShowOrder::CycleShown() noexcept {
  if (!hasPlan_) return;
  std::swap(state_, planned_);
  hasPlan_ = false;
}

}  // namespace sorvane
