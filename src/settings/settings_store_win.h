#pragma once
// The settings file on disk: which file is active, reading it at start-up and
// saving it from the dialog.
#include <string>

#include "settings/settings.h"
#include "startup/app_state.h"

namespace sorvane {

// Loads every setting (defaults for missing values) and scans the picture folder.
void ReadSettings(AppState& app);

// Writes all nine keys; false when the file could not be written completely
// (the old file then stays as it was).
[[nodiscard]] bool SaveSettings(const Settings& values);

}  // namespace sorvane
