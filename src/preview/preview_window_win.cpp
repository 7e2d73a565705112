#include "preview/preview_window_win.h"

namespace sorvane {

int RunPreview(HWND) { return 0; }  // placeholder until the preview lands

}  // namespace sorvane
