#pragma once
// The order in which a pass of the show takes the pictures.
#include <cstdint>
#include <random>
#include <vector>

namespace sorvane {

// Fills order[1..count] with indexes into the picture list: 1..count in list order
// when randomOrder is 0, otherwise each index once in a random order. order must
// already hold count + 1 entries. Uses the process's one generator.
void BuildShowOrder(int16_t randomOrder, int16_t count, std::vector<int16_t>& order);

// The same with a given generator, for tests.
void BuildShowOrder(int16_t randomOrder, int16_t count, std::vector<int16_t>& order, std::mt19937& rng);

}  // namespace sorvane
