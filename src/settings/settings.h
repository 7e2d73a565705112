#pragma once
// The saver's six settings and how they are read from and written to the
// settings file's text. Portable: no Windows header.
#include <cstdint>
#include <string>

namespace sorvane {

struct Settings {
  // All 0 and empty until ReadSettings runs.
  int16_t RandomOrder = 0;      // 0 list order, any other value random
  int16_t SizeMode = 0;         // 0 own size, any other value fitted
  int16_t KindEnabled[4] = {};  // BMP, GIF, JPEG, WMF: only exactly 1 enables
  std::u16string PictureFolder;
  int16_t EmergeCuts = 0;
  int16_t EmergeDegree = 0;
};

}  // namespace sorvane
