#pragma once
// The process's one random generator.
#include <random>

namespace sorvane {

// Seeded once from a random device and the clock, never again.
std::mt19937& ProcessRandom();

}  // namespace sorvane
