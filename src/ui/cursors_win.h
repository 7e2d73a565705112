#pragma once
// The toolkit's pointers: the application-wide hourglass and the custom (hand)
// pointer of the controls marked with it.
#include <windows.h>

namespace sorvane::ui {

// While busy every window of the toolkit shows the hourglass; when it ends, the
// window under the pointer chooses again.
void SetBusyPointer(bool busy) noexcept;
bool BusyPointer() noexcept;

// The custom pointer (not owned: a shared resource); the system's hand until one is set.
void SetHandCursor(HCURSOR cursor) noexcept;
HCURSOR HandCursor() noexcept;

}  // namespace sorvane::ui
