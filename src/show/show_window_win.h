#pragma once
#include "startup/app_state.h"

namespace sorvane {

// Runs the full-screen show until the user ends it; ends the process.
// saverSwitch: started with "S" (cursor hidden, ends on mouse movement).
int RunShow(AppState& app, bool saverSwitch);

}  // namespace sorvane
