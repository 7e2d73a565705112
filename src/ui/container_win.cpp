/*
 * Shows pictures and labels that have no windows of their own: they are entries in two lists,
 * painted over a backing image and found again by position when the mouse arrives. A container is
 * either a form, the top-level window whose end also ends the message loop, or a box, a child that
 * keeps a backing image of its client size. HandleMessage turns window messages into painting,
 * pointer choice and calls to the optional handlers in events_. Changing a control's fields
 * repaints nothing by itself; Invalidate or Redraw has to follow.
 */
#include "ui/container_win.h"

#include <windowsx.h>

#include "ui/cursors_win.h"

namespace sorvane::ui {
namespace {

constexpr wchar_t kFormClass[] = L"SorvaneForm";
constexpr wchar_t kBoxClass[] = L"SorvanePictureBox";

// Right and bottom are outside, so two controls that share an edge never both claim a point on it.
bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

void DrawImage(HDC dc, const ImageControl& c) {
  if (!c.visible || !c.picture || !*c.picture) return;
  const int w = c.place.right - c.place.left, h = c.place.bottom - c.place.top;
  if (c.stretch) {
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, c.place.left, c.place.top, w, h, c.picture->dc(), 0, 0, c.picture->width(),
               c.picture->height(), SRCCOPY);
  } else {
    // Without stretching, only the left and top of the place count; the picture keeps its own size
    // even where that is larger than the place.
    BitBlt(dc, c.place.left, c.place.top, c.picture->width(), c.picture->height(), c.picture->dc(), 0, 0,
           SRCCOPY);
  }
}

void DrawLabel(HDC dc, const LabelControl& c) {
  RECT r = c.place;
  if (!c.transparent) {
    const UniqueBrush brush(CreateSolidBrush(c.back));
    FillRect(dc, &r, brush.get());
  }
  if (c.border) {
    // BF_ADJUST shrinks r to the inside of the edge, two pixels a side, so the text starts clear
    // of it. FitLabel adds the same four pixels to each dimension.
    DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  }
  if (c.text.empty()) return;
  const SelectObjectScope font(dc, c.font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, c.colour);
  // One line each. A borderless label may run past its box: the font that stands
  // in for the designed one can be a little wider, and a cut name reads worse.
  UINT flags = c.align | DT_NOPREFIX | DT_TOP | DT_SINGLELINE;
  if (!c.border) flags |= DT_NOCLIP;
  DrawTextW(dc, c.text.c_str(), int(c.text.size()), &r, flags);
}

}  // namespace

bool Container::CreateForm(const std::wstring& caption, HWND owner, HICON icon) noexcept {
  // Set before the window is created, because HandleMessage reads it and messages already arrive
  // during creation.
  isForm_ = true;
  back_ = GetSysColor(COLOR_BTNFACE);
  if (!RegisterClassOnce(kFormClass)) return false;
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
  if (!CreateAs(kFormClass, 0, style, caption.c_str(), CW_USEDEFAULT, CW_USEDEFAULT, 100, 100, owner))
    return false;
  if (icon) {
    SendMessageW(hwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageW(hwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  }
  return true;
}

bool Container::CreateBox(HWND parent, const RECT& place, bool border, COLORREF back) noexcept {
  back_ = back;
  if (!RegisterClassOnce(kBoxClass)) return false;
  if (!CreateAs(kBoxClass, border ? WS_EX_CLIENTEDGE : 0, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top, parent))
    return false;
  // A client edge makes the inside smaller than the place, so the image is sized from the real
  // client area once the window exists. If it cannot be made, the box still works and Compose
  // fills with the button colour instead.
  const SIZE in = inner();
  image_ = DibSection::Create(in.cx, in.cy);
  if (image_) image_.Fill(RECT{0, 0, in.cx, in.cy}, back);
  return true;
}

SIZE Container::inner() const noexcept {
  RECT r{};
  GetClientRect(hwnd(), &r);
  return {r.right, r.bottom};
}

SIZE Container::outer() const noexcept {
  RECT r{};
  GetWindowRect(hwnd(), &r);
  return {r.right - r.left, r.bottom - r.top};
}

void Container::Place(const RECT& place) noexcept {
  MoveWindow(hwnd(), place.left, place.top, place.right - place.left, place.bottom - place.top, TRUE);
  if (isForm_) return;
  const SIZE in = inner();
  // The old image is replaced, not scaled: whatever was drawn on a box's image is lost and has to
  // be drawn again after a move, even one that keeps the size.
  image_ = DibSection::Create(in.cx, in.cy);
  if (image_) image_.Fill(RECT{0, 0, in.cx, in.cy}, back_);
}

void Container::Redraw() noexcept {
  InvalidateRect(hwnd(), nullptr, FALSE);
  // Paints before returning instead of waiting for the message loop to get to it.
  UpdateWindow(hwnd());
}

// The order of adding is the stacking order: later images are painted over earlier ones, and
// HitTest finds them first.
ImageControl& Container::AddImage(const ImageControl& c) { return images_.emplace_back(c); }

LabelControl& Container::AddLabel(const LabelControl& c) {
  LabelControl& l = labels_.emplace_back(c);
  if (l.autoSize) FitLabel(l);
  return l;
}

ImageControl* Container::FindImage(int id) noexcept {
  for (auto& c : images_)
    if (c.id == id) return &c;
  return nullptr;
}

LabelControl* Container::FindLabel(int id) noexcept {
  for (auto& c : labels_)
    if (c.id == id) return &c;
  return nullptr;
}

void Container::Invalidate(const RECT& r) noexcept { InvalidateRect(hwnd(), &r, FALSE); }

void Container::FitLabel(LabelControl& label) {
  // Measured on the screen's device context, so a label can be fitted before its container has a
  // window.
  const WindowDc screen(nullptr);
  if (!screen) return;
  const SelectObjectScope font(screen.get(), label.font);
  RECT r{0, 0, 0, 0};
  // An empty text is measured as a blank to get the height of a line, while its width is still set
  // to 0 below. A text of 60 by 13 with a border gives 64 by 17; an empty one without a border
  // gives 0 by 13.
  const std::wstring text = label.text.empty() ? L" " : label.text;
  DrawTextW(screen.get(), text.c_str(), int(text.size()), &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  const int pad = label.border ? 4 : 0;
  // The old place is invalidated before it changes and the new one after, so a label that shrinks
  // leaves no remains.
  if (hwnd()) Invalidate(label.place);
  label.place.right = label.place.left + (label.text.empty() ? 0 : r.right) + pad;
  label.place.bottom = label.place.top + r.bottom + pad;
  if (hwnd()) Invalidate(label.place);
}

void Container::Compose(HDC dc) noexcept {
  const SIZE in = inner();
  if (image_) {
    BitBlt(dc, 0, 0, in.cx, in.cy, image_.dc(), 0, 0, SRCCOPY);
  } else {
    RECT all{0, 0, in.cx, in.cy};
    FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
  }
  // Labels are drawn after every image, so a label stays in front of its plate.
  for (const auto& c : images_) DrawImage(dc, c);
  for (const auto& c : labels_) DrawLabel(dc, c);
  if (frame_) {
    const RECT& r = *frame_;
    const int t = frameThickness_;
    const UniqueBrush brush(CreateSolidBrush(frameColour_));
    // Each strip stops one pixel short of the corners, which leaves the four corner pixels
    // unpainted. For 10,10 to 50,40 at thickness 2 the top strip covers x 11 to 48 and the left
    // one y 11 to 38, so pixel 10,10 stays as it was.
    const RECT sides[] = {
        {r.left + 1, r.top, r.right - 1, r.top + t},        {r.left + 1, r.bottom - t, r.right - 1, r.bottom},
        {r.left, r.top + 1, r.left + t, r.bottom - 1},      {r.right - t, r.top + 1, r.right, r.bottom - 1},
    };
    for (const RECT& side : sides) FillRect(dc, &side, brush.get());
  }
}

void Container::SetFrame(const std::optional<RECT>& around, COLORREF colour, int thickness) noexcept {
  if (frame_) Invalidate(*frame_);
  frame_ = around;
  frameColour_ = colour;
  frameThickness_ = thickness > 0 ? thickness : 1;
  if (frame_) Invalidate(*frame_);
}

void Container::Paint(HDC dc, const RECT& dirty) noexcept {
  const SIZE in = inner();
  if (in.cx <= 0 || in.cy <= 0) return;
  // Composed off screen first, so the texture never flickers under the labels.
  const UniqueMemoryDc memory(CreateCompatibleDC(dc));
  const UniqueBitmap bitmap(CreateCompatibleBitmap(dc, in.cx, in.cy));
  if (!memory || !bitmap) {
    Compose(dc);
    return;
  }
  // Declared after the bitmap and the memory context, so it is destroyed before them: a bitmap
  // cannot be deleted while it is selected.
  const SelectObjectScope select(memory.get(), bitmap.get());
  Compose(memory.get());
  BitBlt(dc, dirty.left, dirty.top, dirty.right - dirty.left, dirty.bottom - dirty.top, memory.get(), dirty.left,
         dirty.top, SRCCOPY);
}

int Container::HitTest(POINT p, bool& hand) const noexcept {
  // Searches in the reverse of the painting order, labels first and the last added first, so the
  // control seen on top gets the hit.
  for (auto it = labels_.rbegin(); it != labels_.rend(); ++it)
    if (Contains(it->place, p)) {
      hand = it->hand;
      return it->id;
    }
  for (auto it = images_.rbegin(); it != images_.rend(); ++it)
    if (it->visible && Contains(it->place, p)) {
      hand = it->hand;
      return it->id;
    }
  hand = false;
  return -1;
}

bool Container::OnSetCursor(HWND over) noexcept {
  if (BusyPointer()) {
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    return true;
  }
  if (over != hwnd()) {
    for (HWND h : handChildren_)
      if (h == over) {
        SetCursor(HandCursor());
        return true;
      }
    // False lets the default handling go on, so a child that is not listed keeps its own pointer.
    return false;
  }
  POINT p;
  // WM_SETCURSOR carries no position, so it is asked for here.
  if (!GetCursorPos(&p)) return false;
  ScreenToClient(hwnd(), &p);
  bool hand = false;
  HitTest(p, hand);
  SetCursor(hand ? HandCursor() : LoadCursorW(nullptr, IDC_ARROW));
  return true;
}

void Container::OnButton(MouseAction action, LPARAM lp) {
  const POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  if (action == MouseAction::Down) {
    bool hand = false;
    const int id = HitTest(p, hand);
    if (id < 0) return;
    // The control that took the press also takes the release, wherever it happens.
    captured_ = id;
    SetCapture(hwnd());
    if (events_.mouse) events_.mouse(id, MouseAction::Down);
  } else {
    const int id = captured_;
    if (id < 0) return;
    // Keep the capture while any button is still down.
    if ((GetKeyState(VK_LBUTTON) | GetKeyState(VK_RBUTTON) | GetKeyState(VK_MBUTTON)) & 0x8000) {
      // With left and right both pressed on one control, the first release is reported and the
      // capture stays; the second release ends it.
      if (events_.mouse) events_.mouse(id, MouseAction::Up);
      return;
    }
    // ReleaseCapture sends WM_CAPTURECHANGED, which clears captured_ as well; the handler below
    // therefore needs the copy in id. It runs last, with the capture already given up.
    captured_ = -1;
    ReleaseCapture();
    if (events_.mouse) events_.mouse(id, MouseAction::Up);
  }
}

LRESULT Container::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  const HWND wnd = hwnd();
  switch (msg) {
    case WM_PAINT: {
      const PaintDc dc(wnd);
      Paint(dc.get(), dc.dirty());
      return 0;
    }
    case WM_ERASEBKGND:
      // Claims the background is erased: Compose covers the whole client area, and erasing first
      // would flicker.
      return 1;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      OnButton(MouseAction::Down, lp);
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      OnButton(MouseAction::Up, lp);
      return 0;
    case WM_CAPTURECHANGED:
      // When another window takes the capture the press is dropped: no Up is reported, and a later
      // release finds -1 and is ignored.
      captured_ = -1;
      return 0;
    case WM_SETCURSOR:
      // The frame keeps its sizing pointers; the client area and the children are ours.
      if ((BusyPointer() || reinterpret_cast<HWND>(wp) != wnd || LOWORD(lp) == HTCLIENT) &&
          OnSetCursor(reinterpret_cast<HWND>(wp)))
        return TRUE;
      break;
    case WM_COMMAND:
      // Menu and accelerator commands come with lp 0 and are dropped; only child controls are
      // passed on.
      if (lp && events_.command) events_.command(reinterpret_cast<HWND>(lp), HIWORD(wp));
      return 0;
    case WM_HSCROLL:
      if (lp && events_.scroll) events_.scroll(reinterpret_cast<HWND>(lp), LOWORD(wp));
      return 0;
    case WM_CTLCOLORLISTBOX:
      SetBkColor(reinterpret_cast<HDC>(wp), RGB(255, 255, 255));
      return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
    case WM_TIMER:
      if (events_.timer) events_.timer();
      return 0;
    case 0x02E0:  // WM_DPICHANGED, newer than the headers' target version
      if (isForm_ && events_.dpiChanged && lp) {
        events_.dpiChanged(LOWORD(wp), *reinterpret_cast<const RECT*>(lp));
        return 0;
      }
      break;
    case WM_CLOSE:
      // With a handler set, closing is its decision and the window stays until it acts; without
      // one the default handling destroys the window.
      if (isForm_ && events_.close) {
        events_.close();
        return 0;
      }
      break;
    case WM_DESTROY:
      if (isForm_) PostQuitMessage(0);
      break;
  }
  return DefWindowProcW(wnd, msg, wp, lp);
}

}  // namespace sorvane::ui
