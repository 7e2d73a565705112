#pragma once
// The picture files of the chosen folder. Portable: no Windows header.
#include <cstdint>
#include <string>
#include <vector>

namespace sorvane {

constexpr int16_t kMaxPictureCount = 32767;

struct PictureList {
  // Entries 1..count are full paths sorted in binary UTF-16 order; entry 0 is unused.
  std::vector<std::u16string> files{std::u16string()};
  int16_t count = 0;
  int16_t attrPass = 0;  // exact attribute value of the last listing pass
};

}  // namespace sorvane
