#pragma once
// The process-wide values that start-up, the show and the dialog share.
#include <cstdint>
#include <optional>
#include <vector>

#include "pictures/picture_list.h"
#include "settings/settings.h"

namespace sorvane {

struct AppState {
  Settings settings;
  PictureList pictures;
  std::vector<int16_t> showOrder;  // positions 1..pictures.count; 0 unused
  std::optional<int32_t> cursorCount;  // what ShowCursor last returned, once hidden
};

}  // namespace sorvane
