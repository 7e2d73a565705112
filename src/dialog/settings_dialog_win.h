#pragma once
#include "pictures/picture_list.h"
#include "settings/settings.h"

namespace sorvane {

// Shows the settings dialog modally over the settings read at start-up and the
// pictures found for them; returns when it has closed.
void RunSettingsDialog(const Settings& settings, const PictureList& pictures);

}  // namespace sorvane
