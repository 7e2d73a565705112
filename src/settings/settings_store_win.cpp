#include "settings/settings_store_win.h"

namespace sorvane {

void ReadSettings(AppState&) {}  // placeholder until the settings file lands
bool SaveSettings(const Settings&) { return false; }

}  // namespace sorvane
