#pragma once
// Entry to the full-screen show: the stage window, its frames and its dismissal.
#include "pictures/picture_list.h"
#include "settings/settings.h"

namespace sorvane {

// Runs the full-screen show until the user ends it, then returns, the window
// gone and the stager's thread stopped or given its short while to leave.
// saverSwitch: started with "S" (cursor hidden, ends on mouse movement).
int RunShow(const Settings& settings, const PictureList& pictures, bool saverSwitch);

}  // namespace sorvane
