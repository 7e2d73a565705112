#pragma once
// The one message pump of the program: the show's frame loop, the dialog's
// modal loop and the preview's loop all dispatch through here.
#include <windows.h>

namespace sorvane {

// Translates and dispatches every message already waiting for this thread,
// stopping early once stop() is true. Each message goes to take(msg) first; a
// message it takes is not dispatched. Returns false when WM_QUIT came; the quit
// is posted again, so an enclosing loop sees it too.
template <typename Stop, typename Take>
bool DispatchPending(Stop stop, Take take) noexcept {
  MSG msg;
  while (!stop() && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(int(msg.wParam));
      return false;
    }
    if (take(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return true;
}

template <typename Stop>
bool DispatchPending(Stop stop) noexcept {
  return DispatchPending(stop, [](const MSG&) { return false; });
}

inline bool DispatchPending() noexcept {
  return DispatchPending([] { return false; });
}

enum class Woken { Message, Handle, Timeout, Failed };

// Sleeps until a message arrives for this thread, one of the handles is
// signalled (Handle; *which says which), or ms pass.
inline Woken WaitForMessage(DWORD ms, const HANDLE* handles = nullptr, DWORD count = 0,
                            DWORD* which = nullptr) noexcept {
  const DWORD r = MsgWaitForMultipleObjectsEx(count, handles, ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  if (r < WAIT_OBJECT_0 + count) {
    if (which) *which = r - WAIT_OBJECT_0;
    return Woken::Handle;
  }
  if (r == WAIT_OBJECT_0 + count) return Woken::Message;
  if (r == WAIT_TIMEOUT) return Woken::Timeout;
  return Woken::Failed;
}

// Runs this thread's messages until done() is true after a message, or WM_QUIT
// arrives (not posted again: the loop it ends is the outermost). Each message
// goes to take(msg) first; a message it takes is not dispatched.
template <typename Done, typename Take>
void RunMessageLoop(Done done, Take take) noexcept {
  MSG msg;
  while (!done()) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0 || got == -1) return;
    if (take(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

template <typename Done>
void RunMessageLoop(Done done) noexcept {
  RunMessageLoop(done, [](const MSG&) { return false; });
}

}  // namespace sorvane
