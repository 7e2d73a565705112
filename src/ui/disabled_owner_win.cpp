#include "ui/disabled_owner_win.h"

namespace sorvane::ui {

void DisabledOwner::Disable(HWND owner) noexcept {
  Release();
  // EnableWindow answers whether the window was disabled already.
  if (owner && IsWindow(owner) && !EnableWindow(owner, FALSE)) owner_ = owner;
}

void DisabledOwner::Release() noexcept {
  if (!owner_) return;
  EnableWindow(owner_, TRUE);
  owner_ = nullptr;
}

}  // namespace sorvane::ui
