#pragma once
// The settings file on disk: which file is active, reading it at start-up and
// saving it from the dialog.
#include <string>

#include "base/file_listing.h"
#include "settings/settings.h"
#include "settings/settings_file.h"

namespace sorvane {

// Every setting, defaults for missing values; a stored folder that does not
// exist reads as empty. Writes nothing. `how` learns whether the file could
// be read, and if not, why.
Settings ReadSettings(SettingsRead* how = nullptr);

// Writes every key; unless saved, the old file stays as it was.
SaveOutcome SaveSettings(const Settings& values);

// %APPDATA%\Sorvane\Sorvane.ini and the file beside the executable.
SettingsLocations DefaultSettingsLocations();

// The same with the places and the listing given, for tests.
Settings ReadSettingsAt(const SettingsLocations& at, SettingsRead* how = nullptr);
SaveOutcome SaveSettingsAt(const SettingsLocations& at, const Settings& values);

// Files through the W functions; the save's replacement is one MoveFileExW.
SettingsFileSystem& SystemSettingsFiles();

}  // namespace sorvane
