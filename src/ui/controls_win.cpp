/*
 * Wraps the system's LISTBOX and SCROLLBAR windows. The list box holds no rows of its own: its
 * calls become window messages and the answers are turned into plain values. The scroll bar does
 * keep its limits and value, because the system reports a user's action and leaves moving the
 * thumb to the program. The parent hands the WM_HSCROLL code to OnScroll, which works out the new
 * value, stores it through SetValue and then raises an event.
 */
#include "ui/controls_win.h"

#include <algorithm>

namespace sorvane::ui {

bool ListBox::Create(HWND parent, const RECT& place, bool sorted, HFONT font) noexcept {
  DWORD style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
  if (sorted) style |= LBS_SORT;
  window_ = CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", nullptr, style, place.left, place.top,
                            place.right - place.left, place.bottom - place.top, parent, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  if (!window_) return false;
  if (font) SendMessageW(hwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return true;
}

void ListBox::Clear() noexcept { SendMessageW(hwnd(), LB_RESETCONTENT, 0, 0); }

void ListBox::Add(const std::wstring& row) noexcept {
  SendMessageW(hwnd(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
}

int ListBox::Count() const noexcept { return int(SendMessageW(hwnd(), LB_GETCOUNT, 0, 0)); }

int ListBox::Selected() const noexcept {
  const LRESULT i = SendMessageW(hwnd(), LB_GETCURSEL, 0, 0);
  return i == LB_ERR ? -1 : int(i);
}

void ListBox::Select(int index) noexcept { SendMessageW(hwnd(), LB_SETCURSEL, WPARAM(index), 0); }

int ListBox::VisibleRows() const noexcept {
  RECT r{};
  GetClientRect(hwnd(), &r);
  const LRESULT h = SendMessageW(hwnd(), LB_GETITEMHEIGHT, 0, 0);
  if (h == LB_ERR || h <= 0) return 1;
  // Rows cut off at the bottom do not count: 130 pixels at 16 a row give 8.
  return std::max(int(r.bottom / h), 1);
}

std::wstring ListBox::Row(int index) const {
  const LRESULT n = SendMessageW(hwnd(), LB_GETTEXTLEN, WPARAM(index), 0);
  if (n == LB_ERR) return {};
  // LB_GETTEXTLEN leaves out the terminating null that LB_GETTEXT writes, hence the extra
  // character, cut off again below.
  std::wstring text(size_t(n) + 1, L'\0');
  const LRESULT got = SendMessageW(hwnd(), LB_GETTEXT, WPARAM(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(got == LB_ERR ? 0 : size_t(got));
  return text;
}

void ListBox::SetHorizontalExtent(int pixels) noexcept {
  SendMessageW(hwnd(), LB_SETHORIZONTALEXTENT, WPARAM(pixels), 0);
}

bool HScrollBar::Create(HWND parent, const RECT& place, int min, int max, int largeChange, int value) noexcept {
  min_ = min;
  max_ = max;
  large_ = largeChange;
  window_ = CreateWindowExW(0, L"SCROLLBAR", nullptr, WS_CHILD | WS_VISIBLE | SBS_HORZ, place.left, place.top,
                            place.right - place.left, place.bottom - place.top, parent, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  if (!window_) return false;
  // The page size stays 0, since a page above 1 would stop the thumb short of max_. The clamp
  // needs min <= max.
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, min_, max_, 0, std::clamp(value, min_, max_), 0};
  SetScrollInfo(hwnd(), SB_CTL, &si, TRUE);
  value_ = si.nPos;
  return true;
}

void HScrollBar::SetValue(int v) noexcept {
  value_ = std::clamp(v, min_, max_);
  SetScrollPos(hwnd(), SB_CTL, value_, TRUE);
}

void HScrollBar::OnScroll(int code) {
  int v = value_;
  bool dragging = false;
  switch (code) {
    case SB_LINELEFT: v -= 1; break;
    case SB_LINERIGHT: v += 1; break;
    case SB_PAGELEFT: v -= large_; break;
    case SB_PAGERIGHT: v += large_; break;
    case SB_LEFT: v = min_; break;
    case SB_RIGHT: v = max_; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      SCROLLINFO si{};
      si.cbSize = sizeof si;
      // The message carries just 16 bits of the position; SIF_TRACKPOS reads it whole.
      si.fMask = SIF_TRACKPOS;
      GetScrollInfo(hwnd(), SB_CTL, &si);
      v = si.nTrackPos;
      dragging = code == SB_THUMBTRACK;
      break;
    }
    default: return;  // SB_ENDSCROLL
  }
  v = std::clamp(v, min_, max_);
  if (code == SB_THUMBPOSITION && tracked_) {
    // The drag has ended: it settles as a change even when the last step moved nothing.
    tracked_ = false;
    SetValue(v);
    if (events_.change) events_.change(v);
    return;
  }
  // Noted before the early return, so a drag that ends where it began still settles with a change
  // event.
  tracked_ |= dragging;
  if (v == value_) return;
  // Stored before the event, so a handler that reads value() or throws finds the bar up to date.
  SetValue(v);
  if (dragging) {
    if (events_.scroll) events_.scroll(v);
  } else if (events_.change) {
    events_.change(v);
  }
}

}  // namespace sorvane::ui
