#pragma once
#include <windows.h>

#include "pictures/picture_list.h"
#include "settings/settings.h"
#include "settings/settings_file.h"

namespace sorvane {

// Shows the settings dialog modally over the settings read at start-up and the
// pictures found for them; returns when it has closed. Given an owner (the
// window of the Screen Saver settings), the dialog belongs to it and the owner
// is disabled while the dialog is open; without one it stands alone. A file
// that could not be read is told once the dialog shows.
void RunSettingsDialog(const Settings& settings, const PictureList& pictures, HWND owner = nullptr,
                       const SettingsRead& read = {});

}  // namespace sorvane
