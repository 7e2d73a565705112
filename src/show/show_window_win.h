#pragma once
#include "pictures/picture_list.h"
#include "settings/settings.h"

namespace sorvane {

// Runs the full-screen show until the user ends it; ends the process.
// saverSwitch: started with "S" (cursor hidden, ends on mouse movement).
int RunShow(const Settings& settings, const PictureList& pictures, bool saverSwitch);

}  // namespace sorvane
