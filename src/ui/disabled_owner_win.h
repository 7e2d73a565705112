#pragma once
// The owner of a modal form, disabled for as long as the form is open.
#include <windows.h>

namespace sorvane::ui {

// While a modal form is open its owner takes no input; afterwards the owner is
// enabled again, unless it was disabled before. Release before destroying the
// form, so that the owner is active again once the form is gone.
class DisabledOwner {
 public:
  DisabledOwner() = default;
  ~DisabledOwner() { Release(); }
  DisabledOwner(const DisabledOwner&) = delete;
  DisabledOwner& operator=(const DisabledOwner&) = delete;

  void Disable(HWND owner) noexcept;
  void Release() noexcept;

 private:
  HWND owner_ = nullptr;  // not owned: a window of whoever started the program
};

}  // namespace sorvane::ui
