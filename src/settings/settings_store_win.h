#pragma once
// The settings file on disk: which file is active, reading it at start-up and
// saving it from the dialog.
#include <string>

#include "base/file_listing.h"
#include "settings/settings.h"
#include "settings/settings_file.h"

namespace sorvane {

// Every setting, defaults for missing values; a stored folder that does not
// exist reads as empty.
Settings ReadSettings();

// Writes all nine keys; false when the file could not be written completely
// (the old file then stays as it was).
[[nodiscard]] bool SaveSettings(const Settings& values);

// %APPDATA%\Sorvane\Sorvane.ini and the file beside the executable.
SettingsLocations DefaultSettingsLocations();

// The same with the places and the listing given, for tests.
Settings ReadSettingsAt(const SettingsLocations& at, const FileLister& lister);
[[nodiscard]] bool SaveSettingsAt(const SettingsLocations& at, const Settings& values);

// Files through the W functions; the save's replacement is one MoveFileExW.
SettingsFileSystem& SystemSettingsFiles();

}  // namespace sorvane
