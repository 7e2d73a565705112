#pragma once
// Entry to the preview: the saver's still picture inside the Screen Saver settings' pane.
#include <windows.h>

namespace sorvane {

// Shows the still picture inside the given pane; returns the process's exit code
// when the preview window is gone (at once when pane names no window).
int RunPreview(HWND pane);

// The same with the picture taken from another module's resources (tests load
// the built saver as a data file).
int RunPreview(HWND pane, HMODULE art);

}  // namespace sorvane
