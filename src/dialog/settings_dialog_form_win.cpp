// The settings dialog's form: the control table made into toolkit controls at
// the display's DPI, laid out again on a move to a monitor of another DPI, and
// the view of the model shown in those controls.
#include <windows.h>

#include "dialog/settings_dialog_window_win.h"
#include "platform/text_win.h"
#include "ui/cursors_win.h"

namespace sorvane::dialog {

RECT SettingsDialog::PlaceOf(const ControlSpec& c) const {
  const int l = Px(c.left), t = Px(c.top);
  return RECT{l, t, l + Px(c.width), t + Px(c.height)};
}

ui::Container* SettingsDialog::ContainerOf(ControlRef ref) {
  if (ref == kForm) return &form_;
  const auto it = boxes_.find(Slot(ref));
  return it == boxes_.end() ? nullptr : it->second;
}

bool SettingsDialog::Build(HWND owner) {
  MeasureDpi();
  MakeSkin();
  MakeFonts();
  ui::SetHandCursor(LoadHandCursor());
  const HICON icon = LoadWindowIcon();

  // Owned either way, so the dialog is never in the task bar: by the window it
  // was given, or by a hidden one of its own.
  if (!owner || !IsWindow(owner)) {
    if (!owner_.Create()) return false;
    owner = owner_.hwnd();
  }
  if (!form_.CreateForm(ToWide(kCaption), owner, icon)) return false;
  if (owner != owner_.hwnd()) ownerDisabled_.Disable(owner);

  if (!LayOut()) return false;

  // Every container reports to the dialog.
  Wire(form_, true);
  for (auto& box : boxStore_) Wire(box, false);
  return true;
}

void SettingsDialog::Wire(ui::Container& box, bool isForm) {
  ui::Container::Events e;
  e.mouse = [this](int id, ui::MouseAction a) { OnMouse(id, a); };
  e.command = [this](HWND child, int code) {
    if (child == fileList_.hwnd() && code == LBN_SELCHANGE) {
      model_.OnPointerDown({FocusStop::List});
      Preview();
    }
  };
  e.scroll = [this](HWND bar, int code) {
    if (bar == cutBar_.hwnd()) {
      model_.OnPointerDown({FocusStop::CutBar});
      cutBar_.OnScroll(code);
    }
    if (bar == degreeBar_.hwnd()) {
      model_.OnPointerDown({FocusStop::DegreeBar});
      degreeBar_.OnScroll(code);
    }
  };
  if (isForm) {
    e.close = [this] { model_.OnCloseRequest(); };
    e.timer = [this] { OnTimer(); };
    e.dpiChanged = [this](int dpi, const RECT& r) { OnDpiChanged(dpi, r); };
  }
  box.set_events(std::move(e));
}

// One walk over the control table, at the current DPI: what does not exist yet is
// made, and everything takes its place, font and sideways extent. The first walk
// builds the dialog; a later one, after a move to a monitor of another DPI,
// places it anew and keeps what the controls show.
bool SettingsDialog::LayOut() {
  const auto controls = DialogControls();
  for (size_t i = 0; i < controls.size(); ++i) {
    const ControlSpec& c = controls[i];
    if (c.ref == kForm || c.kind == Kind::Timer) continue;
    ui::Container* parent = ContainerOf(c.container);
    if (!parent) continue;
    const RECT place = PlaceOf(c);
    const int id = int(i);
    switch (c.kind) {
      case Kind::PictureBox: {
        if (c.flags & kHidden) {
          // The hidden boxes only hold pictures: the texture and the loading box,
          // which keeps the picture last loaded into it.
          if (c.ref == role::kLoadingBox && !loadingBox_) {
            loadingBox_ = DibSection::Create(place.right - place.left, place.bottom - place.top);
            if (loadingBox_) loadingBox_.Fill(RECT{0, 0, loadingBox_.width(), loadingBox_.height()}, 0);
          }
          break;
        }
        if (ui::Container* box = ContainerOf(c.ref)) {
          box->Place(place);
          break;
        }
        ui::Container& box = boxStore_.emplace_back();
        const COLORREF back = ColourOf(c.backColour, COLOR_BTNFACE);
        if (!box.CreateBox(parent->hwnd(), place, c.flags & kStandardBorder, back)) return false;
        boxes_[Slot(c.ref)] = &box;
        if (c.ref == role::kThumbnailBox) thumbnailBox_ = &box;
        break;
      }
      case Kind::Image: {
        ui::ImageControl* img = Image(c.ref);
        if (!img) {
          ui::ImageControl made;
          made.id = id;
          made.stretch = c.flags & kStretch;
          made.hand = c.flags & kHand;
          if (c.picture != SkinPicture::None) made.picture = &skin_[c.picture];
          img = &parent->AddImage(made);
          placed_[Slot(c.ref)] = {parent, id};
        }
        img->place = place;
        break;
      }
      case Kind::Label: {
        ui::LabelControl* lbl = Label(c.ref);
        if (!lbl) {
          ui::LabelControl made;
          made.id = id;
          made.text = ToWide(c.text);
          made.colour = ColourOf(c.foreColour, COLOR_BTNTEXT);
          made.align = (c.flags & kCentred) ? DT_CENTER : (c.flags & kRightAligned) ? DT_RIGHT : DT_LEFT;
          made.border = c.flags & kSingleBorder;
          made.transparent = c.flags & kTransparent;
          made.back = ColourOf(c.backColour, COLOR_BTNFACE);
          made.autoSize = c.flags & kAutoSize;
          made.hand = c.flags & kHand;
          lbl = &parent->AddLabel(made);
          placed_[Slot(c.ref)] = {parent, id};
        }
        lbl->place = place;
        lbl->font = (c.flags & kUnderline) ? underlined_.get() : font_.get();
        if (lbl->autoSize) parent->FitLabel(*lbl);
        break;
      }
      case Kind::ListBox:
        if (!fileList_.hwnd()) {
          if (!fileList_.Create(parent->hwnd(), place, c.flags & kSorted, font_.get())) return false;
          if (c.flags & kHand) parent->AddHandChild(fileList_.hwnd());
        } else {
          MoveWindow(fileList_.hwnd(), place.left, place.top, place.right - place.left, place.bottom - place.top,
                     TRUE);
          SendMessageW(fileList_.hwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), TRUE);
        }
        fileList_.SetHorizontalExtent(ListHorizontalExtent(place.right - place.left, dpi_));
        break;
      case Kind::HScrollBar: {
        const bool isCut = c.ref == role::kCutBar;
        ui::HScrollBar& bar = isCut ? cutBar_ : degreeBar_;
        if (bar.hwnd()) {
          MoveWindow(bar.hwnd(), place.left, place.top, place.right - place.left, place.bottom - place.top, TRUE);
          break;
        }
        if (!bar.Create(parent->hwnd(), place, c.scroll.min, c.scroll.max, c.scroll.largeChange, c.scroll.value))
          return false;
        if (c.flags & kHand) parent->AddHandChild(bar.hwnd());
        const Bar which = isCut ? Bar::Cut : Bar::Degree;
        auto report = [this, which](int v) { model_.OnBar(which, v); };
        bar.set_events({report, report});
        break;
      }
      default: break;
    }
  }
  return true;
}

void SettingsDialog::SizeAndCentre(bool centre) {
  // The client area holds the background exactly, whatever the frame measures.
  const ControlSpec& background = *FindControl(role::kBackground);
  RECT frame{0, 0, Px(background.width), Px(background.height)};
  const DWORD style = DWORD(GetWindowLongPtrW(form_.hwnd(), GWL_STYLE));
  const DWORD exStyle = DWORD(GetWindowLongPtrW(form_.hwnd(), GWL_EXSTYLE));
  using ForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  const auto forDpi = reinterpret_cast<ForDpi>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi")));
  if (!forDpi || !forDpi(&frame, style, FALSE, exStyle, UINT(dpi_))) AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  const Size window{frame.right - frame.left, frame.bottom - frame.top};
  if (centre) {
    const Point at = CentreOnScreen({GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}, window);
    SetWindowPos(form_.hwnd(), nullptr, at.x, at.y, window.width, window.height, SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    SetWindowPos(form_.hwnd(), nullptr, 0, 0, window.width, window.height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// Moved to a monitor of another DPI: the skin and the fonts are made at the new
// scale, the table is laid out again, and what the controls showed stays.
void SettingsDialog::OnDpiChanged(int dpi, const RECT& suggested) {
  if (dpi <= 0 || dpi == dpi_ || closed_) return;
  dpi_ = dpi;
  MakeSkin();
  // The old fonts live until every label and the list have taken the new ones.
  const UniqueFont oldPlain = std::move(font_), oldUnderlined = std::move(underlined_);
  MakeFonts();
  (void)LayOut();
  TileBackgrounds();
  ShowFocus(shownFocus_);  // round the controls at their new places
  if (thumbnailShown_) {
    DrawThumbnail();
  } else if (thumbnailBox_) {
    DrawRaisedEdge(*thumbnailBox_, EDGE_RAISED);
  }
  SetWindowPos(form_.hwnd(), nullptr, suggested.left, suggested.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  SizeAndCentre(false);
  RedrawWindow(form_.hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_ERASE);
}

ui::ImageControl* SettingsDialog::Image(ControlRef ref) {
  const auto it = placed_.find(Slot(ref));
  return it == placed_.end() ? nullptr : it->second.container->FindImage(it->second.id);
}

ui::LabelControl* SettingsDialog::Label(ControlRef ref) {
  const auto it = placed_.find(Slot(ref));
  return it == placed_.end() ? nullptr : it->second.container->FindLabel(it->second.id);
}

const DibSection* SettingsDialog::PictureOf(ControlRef ref) {
  const ui::ImageControl* img = Image(ref);
  return img ? img->picture : nullptr;
}

void SettingsDialog::SetPicture(ControlRef ref, const DibSection* picture) {
  ui::ImageControl* img = Image(ref);
  if (!img || img->picture == picture) return;
  img->picture = picture;
  const auto it = placed_.find(Slot(ref));
  it->second.container->Invalidate(img->place);
}

void SettingsDialog::SetText(ControlRef ref, const std::u16string& text) {
  ui::LabelControl* lbl = Label(ref);
  const std::wstring wide = ToWide(text);
  if (!lbl || lbl->text == wide) return;
  ui::Container* box = placed_[Slot(ref)].container;
  // A borderless label's text may run past its box; its whole band is redrawn.
  const auto band = [&] {
    return lbl->border ? lbl->place : RECT{0, lbl->place.top, box->inner().cx, lbl->place.bottom};
  };
  box->Invalidate(band());
  lbl->text = wide;
  if (lbl->autoSize) box->FitLabel(*lbl);
  box->Invalidate(band());
}

void SettingsDialog::SetForeColour(ControlRef ref, COLORREF colour) {
  ui::LabelControl* lbl = Label(ref);
  if (!lbl || lbl->colour == colour) return;
  lbl->colour = colour;
  placed_[Slot(ref)].container->Invalidate(lbl->place);
}

void SettingsDialog::Show(const DialogView& v) {
  if (closed_) return;
  using role::Element;
  auto mark = [this](Name marks, int i, const std::optional<int>& shown, Name stock) {
    if (shown) SetPicture(Element(marks, i), PictureOf(Element(stock, *shown)));
  };
  for (int i = 0; i < 2; ++i) {
    mark(role::kOrderMarks, i, v.orderMarks[size_t(i)], role::kStockOptionMarks);
    mark(role::kSizeMarks, i, v.sizeMarks[size_t(i)], role::kStockOptionMarks);
  }
  for (int k = 0; k < kKindCount; ++k) mark(role::kKindMarks, k, v.kindMarks[size_t(k)], role::kStockKindMarks);
  for (int i = 0; i < 4; ++i) {
    const int look = v.buttonPressed[size_t(i)] ? 0 : 1;
    SetPicture(Element(role::kButtonPlates, i), PictureOf(Element(role::kStockPlates, look)));
  }

  if (v.rowsVersion != shownRows_) {
    shownRows_ = v.rowsVersion;
    SendMessageW(fileList_.hwnd(), WM_SETREDRAW, FALSE, 0);
    fileList_.Clear();
    for (const auto& row : v.rows) fileList_.Add(ToWide(row));
    SendMessageW(fileList_.hwnd(), WM_SETREDRAW, TRUE, 0);
    InvalidateRect(fileList_.hwnd(), nullptr, TRUE);
  }
  SetText(role::kCounter, v.countText);
  SetText(role::kPictureSize, v.preSizeText);
  SetText(role::kFolderBox, v.folderText);
  SetText(role::kCutNumber, v.cutText);
  SetText(role::kDegreeNumber, v.degText);
  if (cutBar_.value() != v.cutValue) cutBar_.SetValue(v.cutValue);
  if (degreeBar_.value() != v.degValue) degreeBar_.SetValue(v.degValue);
  if (v.focus != shownFocus_) ShowFocus(v.focus);
  if (v.linkColour) SetForeColour(role::kLink, RGB(v.linkColour->red, v.linkColour->green, v.linkColour->blue));
}

}  // namespace sorvane::dialog
