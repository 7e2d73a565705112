#pragma once
// The one way windows are written here: a static procedure finds its object in
// GWLP_USERDATA (stored on WM_NCCREATE) and forwards to T::HandleMessage. No
// exception crosses it: a handler may throw (an allocation that fails), and the
// message then takes the default handling.
#include <windows.h>

#include <utility>

#include "platform/handles_win.h"

namespace sorvane::ui {

template <typename T>
class BaseWindow {
 public:
  HWND hwnd() const noexcept { return window_.get(); }

 protected:
  BaseWindow() = default;
  ~BaseWindow() = default;
  BaseWindow(const BaseWindow&) = delete;
  BaseWindow& operator=(const BaseWindow&) = delete;

  static bool RegisterClassOnce(const wchar_t* name, UINT style = 0) noexcept {
    WNDCLASSEXW wc{};
    if (GetClassInfoExW(GetModuleHandleW(nullptr), name, &wc)) return true;
    wc.cbSize = sizeof wc;
    wc.style = style;
    wc.lpfnWndProc = &BaseWindow::Procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = name;
    return RegisterClassExW(&wc) != 0;
  }

  bool CreateAs(const wchar_t* className, DWORD exStyle, DWORD style, const wchar_t* title, int x, int y, int w,
                int h, HWND parent) noexcept {
    const HWND wnd = CreateWindowExW(exStyle, className, title, style, x, y, w, h, parent, nullptr,
                                     GetModuleHandleW(nullptr), static_cast<T*>(this));
    return wnd != nullptr;
  }

 private:
  static LRESULT CALLBACK Procedure(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) noexcept {
    T* self = nullptr;
    if (msg == WM_NCCREATE) {
      self = static_cast<T*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
      SetWindowLongPtrW(wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
      self->window_.reset(wnd);
    } else {
      self = reinterpret_cast<T*>(GetWindowLongPtrW(wnd, GWLP_USERDATA));
    }
    if (!self) return DefWindowProcW(wnd, msg, wp, lp);
    if (msg == WM_NCDESTROY) {
      // The window is gone; the owner must not destroy it a second time.
      SetWindowLongPtrW(wnd, GWLP_USERDATA, 0);
      (void)self->window_.release();
      return DefWindowProcW(wnd, msg, wp, lp);
    }
    // A noexcept handler would end the process on a throw before the catch below.
    static_assert(!noexcept(std::declval<T&>().HandleMessage(UINT{}, WPARAM{}, LPARAM{})),
                  "HandleMessage must not be noexcept");
    try {
      return self->HandleMessage(msg, wp, lp);
    } catch (...) {
      return DefWindowProcW(wnd, msg, wp, lp);
    }
  }

  UniqueWindow window_;
};

}  // namespace sorvane::ui
