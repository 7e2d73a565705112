#include "show/dismissal.h"

namespace sorvane {

void MovementRule::OnMove(float x, float y, int64_t now) noexcept {
  if (!endsOnMovement_ || held_) return;
  if (!recorded_ || changing_) {
    recordedX_ = x;
    recordedY_ = y;
    recorded_ = true;
    return;
  }
  // Exact comparison: a pointer that only slides along the recorded row or
  // column is not taken as the user's movement.
  if (x == recordedX_ || y == recordedY_) return;
  held_ = true;
  heldSince_ = now;
}

void ShowCursorAgain(std::optional<int32_t>& cursorCount, SaverProtocol& os) {
  if (cursorCount) cursorCount = os.ShowCursor(*cursorCount);
}

namespace {
void HideCursorAgain(std::optional<int32_t>& cursorCount, SaverProtocol& os) {
  if (cursorCount) cursorCount = os.ShowCursor(0);
}
}  // namespace

EndShowOutcome EndShow(bool saverSwitch, bool windowsNT, std::optional<int32_t>& cursorCount,
                       SaverProtocol& os) {
  if (saverSwitch && !windowsNT) {
    ShowCursorAgain(cursorCount, os);  // the password dialog needs it
    if (!os.VerifyPassword()) {
      HideCursorAgain(cursorCount, os);
      return EndShowOutcome::GoesOn;
    }
  }
  if (saverSwitch) {
    os.SetSaverRunning(-1);
    if (windowsNT) ShowCursorAgain(cursorCount, os);
  }
  os.SetScreenSaveActive();
  return EndShowOutcome::Ends;
}

}  // namespace sorvane
