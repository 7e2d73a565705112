#include "show/show_window_win.h"

namespace sorvane {

int RunShow(AppState&, bool) { return 0; }  // placeholder until the show lands

}  // namespace sorvane
