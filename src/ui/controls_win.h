#pragma once
// The toolkit's windowed controls: a sorted list box and a horizontal scroll bar
// with Min, Max, LargeChange, Value and its Change and Scroll events. Both are
// children and go with their parent: they hold their windows without owning them.
#include <windows.h>

#include <functional>
#include <string>

namespace sorvane::ui {

class ListBox {
 public:
  bool Create(HWND parent, const RECT& place, bool sorted, HFONT font) noexcept;
  HWND hwnd() const noexcept { return window_; }
  void Clear() noexcept;
  void Add(const std::wstring& row) noexcept;
  int Count() const noexcept;
  int Selected() const noexcept;  // -1 for none
  // Selects a row and scrolls it into sight; the list tells its parent nothing.
  void Select(int index) noexcept;
  // How many whole rows the list shows at once (at least 1).
  int VisibleRows() const noexcept;
  std::wstring Row(int index) const;
  void SetHorizontalExtent(int pixels) noexcept;

 private:
  HWND window_ = nullptr;  // not owned: destroyed with its parent
};

class HScrollBar {
 public:
  struct Events {
    std::function<void(int value)> change;  // the value changed and settled
    std::function<void(int value)> scroll;  // the thumb is being dragged
  };

  bool Create(HWND parent, const RECT& place, int min, int max, int largeChange, int value) noexcept;
  HWND hwnd() const noexcept { return window_; }
  void set_events(Events e) { events_ = std::move(e); }
  int value() const noexcept { return value_; }
  // Moves the thumb; values outside Min..Max stand at the nearer end. No event.
  void SetValue(int v) noexcept;
  // A WM_HSCROLL code from the bar, turned into its events, which may throw.
  void OnScroll(int code);

 private:
  HWND window_ = nullptr;  // not owned: destroyed with its parent
  Events events_;
  int min_ = 0, max_ = 0, large_ = 1, value_ = 0;
  bool tracked_ = false;
};

}  // namespace sorvane::ui
