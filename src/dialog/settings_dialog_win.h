#pragma once
#include "startup/app_state.h"

namespace sorvane {

// Shows the settings dialog modally; returns when it has closed.
void RunSettingsDialog(AppState& app);

}  // namespace sorvane
