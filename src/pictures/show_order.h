#pragma once
// The order in which the show takes the pictures: which picture comes next on
// which monitor, pass after pass. A cycle gives every monitor a picture, the
// primary the next position and the others the ones after it; a cycle moves
// the order only once it has reached the screen, so a cycle that never shows
// (the monitors changed under it) leaves its positions to the next one.
#include <cstdint>
#include <optional>
#include <random>
#include <span>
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

// Where the show stands: this pass's order and how many of its positions have
// been shown. A plain value, so it can be kept and given back to a later show.
struct ShowOrderState {
  std::vector<int16_t> order;  // positions 1..count; entry 0 unused; empty: no order could be made
  int16_t position = 0;        // positions of this pass shown; 0 at the start of a pass
  bool operator==(const ShowOrderState&) const = default;
};

// A state that fits a list of count pictures: an order of count + 1 entries,
// each position naming a picture of the list, and a position inside the pass.
bool FitsPictures(const ShowOrderState& state, int16_t count) noexcept;

// The order of the running show: built for the first pass when made (or taken
// from a saved state that fits), rebuilt at the end of each pass when there is
// more than one picture.
class ShowOrder {
 public:
  // With the process's generator.
  ShowOrder(int16_t randomOrder, int16_t pictureCount) noexcept;
  // With a given generator, which must outlive the order; for tests.
  ShowOrder(int16_t randomOrder, int16_t pictureCount, std::mt19937& rng) noexcept;
  // Goes on from saved where it fits the pictures; otherwise as above.
  ShowOrder(int16_t randomOrder, int16_t pictureCount, ShowOrderState saved, std::mt19937& rng) noexcept;

  // The pictures of the next cycle, one per monitor in layout order: the list
  // index of each, empty where its position cannot be looked up (that monitor
  // shows its plain desktop). A pass that ends at one monitor goes on with the
  // next pass at the next one; with fewer pictures than monitors the order
  // simply goes on. Planning again before CycleShown starts from the same place.
  void PlanCycle(std::span<std::optional<int16_t>> out) noexcept;
  // The last planned cycle has reached the screen: the order goes on after it.
  void CycleShown() noexcept;

  // Where the show stands: what the next cycle starts from.
  const ShowOrderState& state() const noexcept { return state_; }

 private:
  void Build(std::vector<int16_t>& order) noexcept;
  // Steps the planned state once; the index at the position it takes.
  std::optional<int16_t> Step() noexcept;

  int16_t randomOrder_;
  int16_t count_;
  std::mt19937& rng_;
  ShowOrderState state_;
  ShowOrderState planned_;  // where the planned cycle leaves the order
  bool hasPlan_ = false;
};

}  // namespace sorvane
