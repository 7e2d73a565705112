#include "base/process_random.h"

#include <chrono>
#include <cstdint>

namespace sorvane {

std::mt19937& ProcessRandom() {
  // Seeded once. Seeding again before each draw would repeat the same draws within
  // one clock tick; the clock is mixed in in case the random device is weak.
  static std::mt19937 rng = [] {
    std::random_device device;
    const auto now = uint64_t(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    std::seed_seq seq{device(), device(), device(), device(), device(), device(), device(), device(),
                      uint32_t(now), uint32_t(now >> 32)};
    return std::mt19937(seq);
  }();
  return rng;
}

}  // namespace sorvane
