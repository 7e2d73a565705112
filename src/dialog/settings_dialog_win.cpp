#include "dialog/settings_dialog_win.h"

namespace sorvane {

void RunSettingsDialog(AppState&) {}  // placeholder until the dialog lands

}  // namespace sorvane
