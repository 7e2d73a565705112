/*
 * Keeps the busy flag and the hand pointer for the whole process, and switches the shown pointer
 * when the busy state changes.
 */
#include "ui/cursors_win.h"

namespace sorvane::ui {
namespace {

bool gBusy = false;
HCURSOR gHand = nullptr;

}  // namespace

void SetBusyPointer(bool busy) noexcept {
  gBusy = busy;
  if (busy) {
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  } else {
    // Let the window under the cursor choose again.
    POINT p;
    if (GetCursorPos(&p)) SetCursorPos(p.x, p.y);
    // The arrow replaces the hourglass until that choice is made.
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  }
}

bool BusyPointer() noexcept { return gBusy; }

void SetHandCursor(HCURSOR cursor) noexcept { gHand = cursor; }

HCURSOR HandCursor() noexcept { return gHand ? gHand : LoadCursorW(nullptr, IDC_HAND); }

}  // namespace sorvane::ui
