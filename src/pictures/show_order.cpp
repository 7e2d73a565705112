#include "pictures/show_order.h"

namespace sorvane {

std::mt19937& ProcessRandom() {
  static std::mt19937 rng{std::random_device{}()};
  return rng;
}

void BuildShowOrder(int16_t randomOrder, int16_t count, std::vector<int16_t>& order) {
  BuildShowOrder(randomOrder, count, order, ProcessRandom());
}

void BuildShowOrder(int16_t, int16_t count, std::vector<int16_t>& order, std::mt19937&) {
  for (int16_t p = 1; p <= count && size_t(p) < order.size(); ++p) order[p] = p;  // placeholder
}

}  // namespace sorvane
