#pragma once
// The bytes of a file the tests read whole, by path or by its name under tests/fixtures.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace sorvane::testing {

inline std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::string FixtureBytes(const std::string& name) {
  return FileBytes(std::string(SORVANE_TEST_FIXTURES) + "/" + name);
}

inline std::vector<uint8_t> FixtureVector(const std::string& name) {
  const std::string bytes = FixtureBytes(name);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace sorvane::testing
