#pragma once
// The settings file on disk: which file is active, reading it at start-up and
// saving it from the dialog.
#include <string>

#include "pictures/folder_scan.h"
#include "settings/settings.h"
#include "settings/settings_file.h"
#include "startup/app_state.h"

namespace sorvane {

// Loads every setting (defaults for missing values) and scans the picture folder.
void ReadSettings(AppState& app);

// Writes all nine keys; false when the file could not be written completely
// (the old file then stays as it was).
[[nodiscard]] bool SaveSettings(const Settings& values);

// %APPDATA%\Sorvane\Sorvane.ini and the file beside the executable.
SettingsLocations DefaultSettingsLocations();

// The same with the places and the listing given, for tests.
void ReadSettingsAt(const SettingsLocations& at, const FileLister& lister, AppState& app);
[[nodiscard]] bool SaveSettingsAt(const SettingsLocations& at, const Settings& values);

// Files through the W functions; the save's replacement is one MoveFileExW.
SettingsFileSystem& SystemSettingsFiles();

}  // namespace sorvane
