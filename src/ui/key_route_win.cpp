#include "ui/key_route_win.h"

#include "platform/message_pump_win.h"

namespace sorvane::ui {
namespace {

HWND gKeyRoot = nullptr;
KeyHandler gKeyHandler;

}  // namespace

void SetKeyRoute(HWND root, KeyHandler handler) {
  gKeyRoot = root;
  gKeyHandler = root ? std::move(handler) : KeyHandler();
}

bool TakeRoutedKey(const MSG& msg) noexcept {
  if ((msg.message == WM_KEYDOWN || msg.message == WM_KEYUP) && gKeyRoot && gKeyHandler &&
      (msg.hwnd == gKeyRoot || IsChild(gKeyRoot, msg.hwnd))) {
    try {
      // A copy: the handler may end the route (the dialog closing) while it runs.
      const KeyHandler handler = gKeyHandler;
      return handler(msg.message, msg.wParam);
    } catch (...) {
      return true;
    }
  }
  return false;
}

void ProcessPendingEvents() noexcept {
  // A quit is posted again for the modal loop to see.
  (void)DispatchPending([] { return false; }, TakeRoutedKey);
}

}  // namespace sorvane::ui
