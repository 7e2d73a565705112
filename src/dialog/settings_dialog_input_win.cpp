// The settings dialog's input: presses and releases on the windowless controls
// and the keys the dialog knows, turned into the model's events, and the focus
// mark that shows where the keys act.
#include <windows.h>

#include "dialog/settings_dialog_window_win.h"

namespace sorvane::dialog {
namespace {

std::optional<Key> KeyOf(WPARAM vk) {
  switch (vk) {
    case VK_TAB: return Key::Tab;
    case VK_LEFT: return Key::Left;
    case VK_RIGHT: return Key::Right;
    case VK_UP: return Key::Up;
    case VK_DOWN: return Key::Down;
    case VK_PRIOR: return Key::PageUp;
    case VK_NEXT: return Key::PageDown;
    case VK_HOME: return Key::Home;
    case VK_END: return Key::End;
    case VK_SPACE: return Key::Space;
    case VK_RETURN: return Key::Enter;
    case VK_ESCAPE: return Key::Escape;
    default: return std::nullopt;
  }
}

}  // namespace

void SettingsDialog::OnMouse(int id, ui::MouseAction action) {
  const auto controls = DialogControls();
  if (id < 0 || size_t(id) >= controls.size() || closed_) return;
  const ControlRef ref = controls[size_t(id)].ref;
  if (action == ui::MouseAction::Down) {
    if (const auto where = FocusOfControl(ref)) model_.OnPointerDown(*where);
    switch (ref.name) {
      case role::kKindMarks:
      case role::kKindLabels: model_.OnKind(ref.index); break;
      case role::kOrderMarks:
      case role::kOrderLabels: model_.OnOption(OptionPair::Order, ref.index); break;
      case role::kSizeMarks:
      case role::kSizeLabels: model_.OnOption(OptionPair::Size, ref.index); break;
      case role::kButtonLabels: model_.OnButtonDown(ref.index); break;
      default: break;
    }
  } else {
    if (ref.name == role::kButtonLabels) model_.OnButtonUp(ref.index);
    if (ref == role::kLink) model_.OnLinkUp();
  }
}

// Every key the dialog knows is the model's, whichever child window has the
// system's focus: the list and the bars never move on their own, so the
// keyboard always acts where the mark shows. Keys with Ctrl or Alt, and all
// others, take their usual way (Alt+F4 is the close box).
bool SettingsDialog::OnKey(UINT message, WPARAM virtualKey) {
  const std::optional<Key> key = KeyOf(virtualKey);
  if (!key || closed_ || GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;
  // A clicked list or bar keeps the system's focus and would draw a focus of its
  // own beside the mark: the form takes it back.
  if (GetFocus() != form_.hwnd()) SetFocus(form_.hwnd());
  if (message == WM_KEYDOWN)
    model_.OnKeyDown(*key, GetKeyState(VK_SHIFT) < 0);
  else
    model_.OnKeyUp(*key);
  return true;
}

// The focus mark in the plates' dark edge, a little outside what it goes round.
void SettingsDialog::ShowFocus(const std::optional<Focus>& focus) {
  shownFocus_ = focus;
  if (framed_) framed_->SetFrame(std::nullopt, 0, 0);
  framed_ = nullptr;
  if (!focus) return;
  const auto refs = ControlsOfFocus(*focus);
  if (refs.empty()) return;
  const ControlSpec* first = FindControl(refs.front());
  ui::Container* box = first ? ContainerOf(first->container) : nullptr;
  if (!box) return;
  RECT around{};
  bool any = false;
  for (ControlRef ref : refs) {
    RECT r{};
    if (const ui::LabelControl* lbl = Label(ref)) {
      r = lbl->place;
    } else if (const ui::ImageControl* img = Image(ref)) {
      r = img->place;
    } else if (const ControlSpec* c = FindControl(ref)) {
      r = PlaceOf(*c);
    } else {
      continue;
    }
    if (any) {
      UnionRect(&around, &around, &r);
    } else {
      around = r;
      any = true;
    }
  }
  if (!any) return;
  const int gap = ScaleForDpi(kFocusGap, dpi_);
  InflateRect(&around, gap, gap);
  box->SetFrame(around, ColourOf(kFocusColour, COLOR_HIGHLIGHT), ScaleForDpi(kFocusThickness, dpi_));
  framed_ = box;
}

}  // namespace sorvane::dialog
