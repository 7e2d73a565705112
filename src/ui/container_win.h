#pragma once
// The toolkit's containers: a form or a picture box that keeps a persistent
// image (a memory bitmap it owns) and draws its windowless images and labels
// over it. Windowed children (list box, scroll bar) live inside it and report
// back through it. Positions are pixels of the container's inner area. The
// pointers, the key route and the disabled owner have files of their own.
#include <windows.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/dib_section_win.h"
#include "platform/handles_win.h"
#include "ui/base_window_win.h"

namespace sorvane::ui {

enum class MouseAction { Down, Up };

struct ImageControl {
  int id = 0;
  RECT place{};
  const DibSection* picture = nullptr;  // not owned: the stock picture it shows
  bool stretch = false;
  bool hand = false;
  bool visible = true;
};

struct LabelControl {
  int id = 0;
  RECT place{};
  std::wstring text;
  HFONT font = nullptr;  // not owned
  COLORREF colour = 0;
  UINT align = DT_LEFT;  // DT_LEFT, DT_CENTER or DT_RIGHT
  bool border = false;
  bool transparent = true;
  COLORREF back = 0;
  bool autoSize = false;
  bool hand = false;
};

class Container : public BaseWindow<Container> {
 public:
  struct Events {
    std::function<void(int id, MouseAction)> mouse;      // a windowless control
    std::function<void(HWND child, int notification)> command;
    std::function<void(HWND bar, int code)> scroll;       // WM_HSCROLL from a child bar
    std::function<void()> close;                          // the close box (forms)
    std::function<void()> timer;
    std::function<void(int dpi, const RECT& suggested)> dpiChanged;  // forms on another monitor
  };

  // A top-level form: frame, caption, no maximize box, owned by owner.
  bool CreateForm(const std::wstring& caption, HWND owner, HICON icon) noexcept;
  // A picture box inside parent at place (outer size); a standard border is the
  // sunken client edge. The persistent image covers the inner area.
  bool CreateBox(HWND parent, const RECT& place, bool border, COLORREF back) noexcept;

  // Events may throw: the window base falls back to the default handling.
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);

  void set_events(Events e) { events_ = std::move(e); }

  // The persistent image; empty for a form (it paints the system face colour).
  DibSection& image() noexcept { return image_; }
  SIZE inner() const noexcept;
  SIZE outer() const noexcept;
  // Moves and resizes (outer size); the persistent image is made anew in the back colour.
  void Place(const RECT& place) noexcept;
  void Redraw() noexcept;  // paints from the persistent image now

  ImageControl& AddImage(const ImageControl& c);
  LabelControl& AddLabel(const LabelControl& c);
  ImageControl* FindImage(int id) noexcept;
  LabelControl* FindLabel(int id) noexcept;
  void Invalidate(const RECT& r) noexcept;
  std::deque<LabelControl>& labels() noexcept { return labels_; }
  // Fits an auto-sized label to its text.
  void FitLabel(LabelControl& label);

  // Windowed children that want the hand pointer.
  void AddHandChild(HWND child) { handChildren_.push_back(child); }

  // A frame drawn over everything the container shows, `thickness` pixels wide
  // inside `around`, its corners cut; none when empty.
  void SetFrame(const std::optional<RECT>& around, COLORREF colour, int thickness) noexcept;

 private:
  void Paint(HDC dc, const RECT& dirty) noexcept;
  void Compose(HDC dc) noexcept;
  int HitTest(POINT p, bool& hand) const noexcept;
  bool OnSetCursor(HWND over) noexcept;
  void OnButton(MouseAction action, LPARAM lp);

  bool isForm_ = false;
  COLORREF back_ = 0;
  DibSection image_;
  std::deque<ImageControl> images_;  // stable addresses
  std::deque<LabelControl> labels_;
  std::vector<HWND> handChildren_;
  std::optional<RECT> frame_;
  COLORREF frameColour_ = 0;
  int frameThickness_ = 1;
  Events events_;
  int captured_ = -1;
};

}  // namespace sorvane::ui
