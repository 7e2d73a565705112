#pragma once
// The key route: the keys of one window tree go to a handler before they are
// translated and dispatched, and the toolkit's pump that offers them.
#include <windows.h>

#include <functional>

namespace sorvane::ui {

// Keys (WM_KEYDOWN, WM_KEYUP) meant for `root` or any window inside it go to the
// handler before they are translated and dispatched, whichever of those windows
// has the system's focus; a key the handler takes goes no further. One route at
// a time; a null root ends it.
using KeyHandler = std::function<bool(UINT message, WPARAM virtualKey)>;
void SetKeyRoute(HWND root, KeyHandler handler);

// Offers one message of a loop to the key route; true when the route took it,
// and the message is then not dispatched. A handler that throws has taken its key.
bool TakeRoutedKey(const MSG& msg) noexcept;

// Pumps every pending message once, keys through the route; keeps a quit
// request for the modal loop.
void ProcessPendingEvents() noexcept;

}  // namespace sorvane::ui
