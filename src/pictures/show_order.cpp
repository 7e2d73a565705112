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

}  // namespace sorvane
