// The skinned settings dialog: the control table made into toolkit controls,
// the load and unload events, and the host side of the dialog's decisions.
#include "dialog/settings_dialog_win.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <deque>
#include <map>

#include "art_ids.h"
#include "dialog/dialog_controls.h"
#include "dialog/dialog_metrics.h"
#include "dialog/dialog_model.h"
#include "platform/dib_section_win.h"
#include "platform/file_lister_win.h"
#include "platform/handles_win.h"
#include "platform/message_pump_win.h"
#include "pictures/picture_loader_win.h"
#include "pictures/picture_source_win.h"
#include "base/plane_scale.h"
#include "platform/text_win.h"
#include "ui/container_win.h"
#include "ui/controls_win.h"
#include "settings/settings_store_win.h"

namespace sorvane {
namespace {

using namespace dialog;

constexpr wchar_t kBrowseTitle[] = L"ﾌｫﾙﾀﾞをｸﾘｯｸして選択状態にしてから ＯＫ を押してください";
constexpr wchar_t kMessageTitle[] = L"Sorvane";
constexpr wchar_t kOwnerClass[] = L"SorvaneDialogOwner";
constexpr UINT_PTR kLinkTimer = 1;

COLORREF ColourOf(uint32_t c, int fallbackSystemColour) {
  if (c == kNoColour) return GetSysColor(fallbackSystemColour);
  if (c & kSystemColour) return GetSysColor(int(c & 0xFF));
  return COLORREF(c);
}

// A skin bitmap from the resources, scaled with the display's DPI.
DibSection LoadSkin(int id, int dpi) {
  const UniqueBitmap source(static_cast<HBITMAP>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
  if (!source) return {};
  BITMAP info{};
  if (!GetObjectW(source.get(), sizeof info, &info)) return {};
  DibSection out = DibSection::Create(ScaleForDpi(info.bmWidth, dpi), ScaleForDpi(info.bmHeight, dpi));
  if (!out) return {};
  const UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
  if (!dc) return {};
  const SelectObjectScope select(dc.get(), source.get());
  if (out.width() == info.bmWidth && out.height() == info.bmHeight) {
    BitBlt(out.dc(), 0, 0, out.width(), out.height(), dc.get(), 0, 0, SRCCOPY);
  } else {
    SetStretchBltMode(out.dc(), HALFTONE);
    SetBrushOrgEx(out.dc(), 0, 0, nullptr);
    StretchBlt(out.dc(), 0, 0, out.width(), out.height(), dc.get(), 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
  }
  return out;
}

int SkinResource(SkinPicture p) {
  switch (p) {
    case SkinPicture::Texture: return ART_SKIN_TEXTURE;
    case SkinPicture::PlateRaised: return ART_SKIN_PLATE_RAISED;
    case SkinPicture::PlatePressed: return ART_SKIN_PLATE_PRESSED;
    case SkinPicture::Heading: return ART_SKIN_HEADING;
    case SkinPicture::KindOn: return ART_SKIN_KIND_ON;
    case SkinPicture::KindOff: return ART_SKIN_KIND_OFF;
    case SkinPicture::OptionOn: return ART_SKIN_OPTION_ON;
    case SkinPicture::OptionOff: return ART_SKIN_OPTION_OFF;
    case SkinPicture::None: break;
  }
  return 0;
}

class OwnerWindow : public ui::BaseWindow<OwnerWindow> {
 public:
  bool Create() noexcept {
    return RegisterClassOnce(kOwnerClass) &&
           CreateAs(kOwnerClass, 0, WS_POPUP, L"Sorvane", 0, 0, 0, 0, nullptr);
  }
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) noexcept { return DefWindowProcW(hwnd(), msg, wp, lp); }
};

class SettingsDialog final : public DialogHost {
 public:
  SettingsDialog() : model_(SystemFileLister(), *this) {}
  ~SettingsDialog() override {
    ui::SetKeyRoute(nullptr, nullptr);
    list_.Forget();
    cut_.Forget();
    deg_.Forget();
  }

  bool Load(const Settings& settings, const PictureList& pictures, HWND owner, const SettingsRead& read);
  void RunModal();

  // DialogHost
  void Show(const DialogView& view) override;
  void ProcessPendingEvents() override { ui::ProcessPendingEvents(); }
  std::u16string ChooseFolder() override;
  SaveOutcome Save(const Settings& values) override;
  void Tell(const std::u16string& message, Notice notice) override {
    const UINT icon = notice == Notice::Warning ? MB_ICONEXCLAMATION : notice == Notice::Information ? MB_ICONINFORMATION : 0;
    MessageBoxW(form_.hwnd(), AsWide(message), kMessageTitle, MB_OK | icon);
  }
  std::u16string PerUserSettingsFile() override { return DefaultSettingsLocations().perUser; }
  void Close() override;
  void StepList(ListStep step) override;
  void OpenAddress() override;

 private:
  struct Placed {
    ui::Container* container = nullptr;
    int id = -1;
  };

  int Px(int twips) const { return TwipsToPixels(twips, dpi_); }
  RECT PlaceOf(const ControlSpec& c) const {
    const int l = Px(c.left), t = Px(c.top);
    return RECT{l, t, l + Px(c.width), t + Px(c.height)};
  }
  ui::Container* ContainerOf(ControlRef ref) {
    if (ref == kForm) return &form_;
    const auto it = boxes_.find(Slot(ref));
    return it == boxes_.end() ? nullptr : it->second;
  }
  static int Slot(ControlRef r) { return int(r.name) * 256 + r.index + 1; }

  bool Build(HWND owner);
  bool LayOut();
  void MakeFonts(UniqueFont& plain, UniqueFont& underlined) const;
  void SizeAndCentre(bool centre);
  void TileBackgrounds();
  void OnDpiChanged(int dpi, const RECT& suggested);
  void DrawThumbnail();
  void TileBackground(ui::Container& box);
  void DrawRaisedEdge(ui::Container& box, UINT edge);
  void AnimateOpen();
  void AnimateClose();

  ui::ImageControl* Image(ControlRef ref);
  ui::LabelControl* Label(ControlRef ref);
  void SetPicture(ControlRef ref, const DibSection* picture);
  const DibSection* PictureOf(ControlRef ref);
  void SetText(ControlRef ref, const std::u16string& text);
  void SetForeColour(ControlRef ref, COLORREF colour);

  void OnMouse(int id, ui::MouseAction action);
  bool OnKey(UINT message, WPARAM virtualKey);
  void ShowFocus(const std::optional<Focus>& focus);
  void OnTimer();
  void Preview();

  DialogModel model_;
  int dpi_ = kDesignDpi;
  std::map<SkinPicture, DibSection> skin_;
  UniqueFont font_, underlined_;
  OwnerWindow owner_;
  ui::Container form_;
  ui::DisabledOwner ownerDisabled_;  // after form_: enabled again before the form goes
  std::deque<ui::Container> boxStore_;
  std::map<int, ui::Container*> boxes_;
  std::map<int, Placed> placed_;  // windowless controls by Slot
  ui::Container* picK_ = nullptr;
  ui::ListBox list_;
  ui::HScrollBar cut_, deg_;
  DibSection loadingBox_;  // Pic_F: what the thumbnail is drawn from
  SIZE pictureSize_{};     // the loaded picture's upright size; none yet: the box's own
  POINT openPoint_{};
  bool thumbnailShown_ = false;
  uint32_t shownRows_ = ~0u;
  ui::Container* framed_ = nullptr;  // where the focus mark is drawn
  std::optional<Focus> shownFocus_;
  bool closed_ = false;
};

bool SettingsDialog::Build(HWND owner) {
  {
    const WindowDc screen(nullptr);
    if (screen) dpi_ = GetDeviceCaps(screen.get(), LOGPIXELSX);
    if (dpi_ <= 0) dpi_ = kDesignDpi;
  }
  for (SkinPicture p : {SkinPicture::Texture, SkinPicture::PlateRaised, SkinPicture::PlatePressed,
                        SkinPicture::Heading, SkinPicture::KindOn, SkinPicture::KindOff, SkinPicture::OptionOn,
                        SkinPicture::OptionOff})
    skin_[p] = LoadSkin(SkinResource(p), dpi_);

  MakeFonts(font_, underlined_);

  const HCURSOR hand = static_cast<HCURSOR>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(ART_CURSOR_HAND), IMAGE_CURSOR, 0, 0,
                 LR_DEFAULTSIZE | LR_SHARED));
  ui::SetHandCursor(hand);
  const HICON icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(ART_ICON_APP),
                                                   IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));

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
  auto wire = [this](ui::Container& box, bool isForm) {
    ui::Container::Events e;
    e.mouse = [this](int id, ui::MouseAction a) { OnMouse(id, a); };
    e.command = [this](HWND child, int code) {
      if (child == list_.hwnd() && code == LBN_SELCHANGE) {
        model_.OnPointerDown({FocusStop::List});
        Preview();
      }
    };
    e.scroll = [this](HWND bar, int code) {
      if (bar == cut_.hwnd()) {
        model_.OnPointerDown({FocusStop::CutBar});
        cut_.OnScroll(code);
      }
      if (bar == deg_.hwnd()) {
        model_.OnPointerDown({FocusStop::DegreeBar});
        deg_.OnScroll(code);
      }
    };
    if (isForm) {
      e.close = [this] { model_.OnCloseRequest(); };
      e.timer = [this] { OnTimer(); };
      e.dpiChanged = [this](int dpi, const RECT& r) { OnDpiChanged(dpi, r); };
    }
    box.set_events(std::move(e));
  };
  wire(form_, true);
  for (auto& box : boxStore_) wire(box, false);
  return true;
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
          if (c.ref.name == Name::Pic_F && !loadingBox_) {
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
        if (c.ref.name == Name::Pic_K) picK_ = &box;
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
        if (!list_.hwnd()) {
          if (!list_.Create(parent->hwnd(), place, c.flags & kSorted, font_.get())) return false;
          if (c.flags & kHand) parent->AddHandChild(list_.hwnd());
        } else {
          MoveWindow(list_.hwnd(), place.left, place.top, place.right - place.left, place.bottom - place.top, TRUE);
          SendMessageW(list_.hwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), TRUE);
        }
        list_.SetHorizontalExtent(ListHorizontalExtent(place.right - place.left, dpi_));
        break;
      case Kind::HScrollBar: {
        ui::HScrollBar& bar = c.ref.name == Name::HS_Cut ? cut_ : deg_;
        if (bar.hwnd()) {
          MoveWindow(bar.hwnd(), place.left, place.top, place.right - place.left, place.bottom - place.top, TRUE);
          break;
        }
        if (!bar.Create(parent->hwnd(), place, c.scroll.min, c.scroll.max, c.scroll.largeChange, c.scroll.value))
          return false;
        if (c.flags & kHand) parent->AddHandChild(bar.hwnd());
        const Bar which = c.ref.name == Name::HS_Cut ? Bar::Cut : Bar::Degree;
        auto report = [this, which](int v) { model_.OnBar(which, v); };
        bar.set_events({report, report});
        break;
      }
      default: break;
    }
  }
  return true;
}

bool SettingsDialog::Load(const Settings& settings, const PictureList& pictures, HWND owner,
                          const SettingsRead& read) {
  ui::SetBusyPointer(true);
  if (!Build(owner)) return false;

  SizeAndCentre(true);
  TileBackgrounds();

  for (int i = 1; i <= 7; ++i) SetPicture({Name::Img_H, int8_t(i)}, PictureOf({Name::Img_H, 0}));
  for (int i = 0; i <= 3; ++i) SetPicture({Name::Img_Button, int8_t(i)}, PictureOf({Name::Img_O_button, 1}));

  model_.Open(settings, pictures, read);

  if (picK_) DrawRaisedEdge(*picK_, EDGE_RAISED);

  POINT p{};
  openPoint_ = GetCursorPos(&p) ? p : POINT{0, 0};
  AnimateOpen();

  SetTimer(form_.hwnd(), kLinkTimer, UINT(FindControl({Name::Timer1})->interval), nullptr);
  ui::SetKeyRoute(form_.hwnd(), [this](UINT message, WPARAM key) { return OnKey(message, key); });
  ShowWindow(form_.hwnd(), SW_SHOW);
  SetForegroundWindow(form_.hwnd());
  ui::SetBusyPointer(false);
  model_.OnShown();
  return true;
}

void SettingsDialog::MakeFonts(UniqueFont& plain, UniqueFont& underlined) const {
  const int height = -RoundHalfEven(kFontPoints * dpi_ / 72.0);
  const std::wstring face = ToWide(kFontFace);
  for (bool underline : {false, true}) {
    (underline ? underlined : plain)
        .reset(CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, underline, FALSE, kFontCharset, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face.c_str()));
  }
}

void SettingsDialog::SizeAndCentre(bool centre) {
  // The client area holds the background exactly, whatever the frame measures.
  const ControlSpec& picC = *FindControl({Name::Pic_C});
  RECT frame{0, 0, Px(picC.width), Px(picC.height)};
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

void SettingsDialog::TileBackgrounds() {
  for (ControlRef ref : {ControlRef{Name::Pic_C}, ControlRef{Name::Pic_1, 0}, ControlRef{Name::Pic_1, 1}})
    if (ui::Container* box = ContainerOf(ref)) TileBackground(*box);
}

// Moved to a monitor of another DPI: the skin and the fonts are made at the new
// scale, the table is laid out again, and what the controls showed stays.
void SettingsDialog::OnDpiChanged(int dpi, const RECT& suggested) {
  if (dpi <= 0 || dpi == dpi_ || closed_) return;
  dpi_ = dpi;
  for (auto& [picture, image] : skin_) image = LoadSkin(SkinResource(picture), dpi_);  // same nodes: images keep them
  // The old fonts live until every label and the list have taken the new ones.
  const UniqueFont oldPlain = std::move(font_), oldUnderlined = std::move(underlined_);
  MakeFonts(font_, underlined_);
  LayOut();
  TileBackgrounds();
  ShowFocus(shownFocus_);  // round the controls at their new places
  if (thumbnailShown_) {
    DrawThumbnail();
  } else if (picK_) {
    DrawRaisedEdge(*picK_, EDGE_RAISED);
  }
  SetWindowPos(form_.hwnd(), nullptr, suggested.left, suggested.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  SizeAndCentre(false);
  RedrawWindow(form_.hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_ERASE);
}

void SettingsDialog::RunModal() {
  RunMessageLoop([this] { return closed_; }, ui::TakeRoutedKey);
}

void SettingsDialog::TileBackground(ui::Container& box) {
  const DibSection& tile = skin_[SkinPicture::Texture];
  if (!tile || !box.image()) return;
  const SIZE size = box.outer();
  for (const Point at : TilePositions({size.cx, size.cy}, {tile.width(), tile.height()}))
    BitBlt(box.image().dc(), at.x, at.y, tile.width(), tile.height(), tile.dc(), 0, 0, SRCCOPY);
  box.Invalidate(RECT{0, 0, size.cx, size.cy});
}

void SettingsDialog::DrawRaisedEdge(ui::Container& box, UINT edge) {
  if (!box.image()) return;
  const SIZE in = box.inner();
  RECT r{0, 0, in.cx, in.cy};
  DrawEdge(box.image().dc(), &r, edge, BF_RECT);
  box.Invalidate(r);
}

void SettingsDialog::AnimateOpen() {
  const RECT from{openPoint_.x, openPoint_.y, openPoint_.x, openPoint_.y};
  RECT to{};
  GetWindowRect(form_.hwnd(), &to);
  DrawAnimatedRects(form_.hwnd(), IDANI_CAPTION, &from, &to);
}

void SettingsDialog::AnimateClose() {
  RECT from{};
  GetWindowRect(form_.hwnd(), &from);
  const RECT to{openPoint_.x, openPoint_.y, openPoint_.x, openPoint_.y};
  DrawAnimatedRects(form_.hwnd(), IDANI_CAPTION, &from, &to);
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
  auto mark = [this](Name name, int i, const std::optional<int>& shown, Name stock) {
    if (shown) SetPicture({name, int8_t(i)}, PictureOf({stock, int8_t(*shown)}));
  };
  for (int i = 0; i < 2; ++i) {
    mark(Name::Img_SR, i, v.orderMarks[size_t(i)], Name::Img_Opt);
    mark(Name::Img_Size, i, v.sizeMarks[size_t(i)], Name::Img_Opt);
  }
  for (int k = 0; k < 4; ++k) mark(Name::Img_Kind, k, v.kindMarks[size_t(k)], Name::Img_Ra);
  for (int i = 0; i < 4; ++i)
    SetPicture({Name::Img_Button, int8_t(i)}, PictureOf({Name::Img_O_button, int8_t(v.buttonPressed[size_t(i)] ? 0 : 1)}));

  if (v.rowsVersion != shownRows_) {
    shownRows_ = v.rowsVersion;
    SendMessageW(list_.hwnd(), WM_SETREDRAW, FALSE, 0);
    list_.Clear();
    for (const auto& row : v.rows) list_.Add(ToWide(row));
    SendMessageW(list_.hwnd(), WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list_.hwnd(), nullptr, TRUE);
  }
  SetText({Name::lbl_Kei}, v.countText);
  SetText({Name::lbl_PreSize}, v.preSizeText);
  SetText({Name::Folder_Path}, v.folderText);
  SetText({Name::lbl_Cut}, v.cutText);
  SetText({Name::lbl_Deg}, v.degText);
  if (cut_.value() != v.cutValue) cut_.SetValue(v.cutValue);
  if (deg_.value() != v.degValue) deg_.SetValue(v.degValue);
  if (v.focus != shownFocus_) ShowFocus(v.focus);
  if (v.linkColour) SetForeColour({Name::lbl_URL}, RGB(v.linkColour->red, v.linkColour->green, v.linkColour->blue));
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

void SettingsDialog::OnMouse(int id, ui::MouseAction action) {
  const auto controls = DialogControls();
  if (id < 0 || size_t(id) >= controls.size() || closed_) return;
  const ControlRef ref = controls[size_t(id)].ref;
  if (action == ui::MouseAction::Down) {
    if (const auto where = FocusOfControl(ref)) model_.OnPointerDown(*where);
    switch (ref.name) {
      case Name::Img_Kind:
      case Name::lbl_Kind: model_.OnKind(ref.index); break;
      case Name::Img_SR:
      case Name::lbl_Rdm_Seq: model_.OnOption(OptionPair::Order, ref.index); break;
      case Name::Img_Size:
      case Name::lbl_Size: model_.OnOption(OptionPair::Size, ref.index); break;
      case Name::lbl_Button: model_.OnButtonDown(ref.index); break;
      default: break;
    }
  } else {
    if (ref.name == Name::lbl_Button) model_.OnButtonUp(ref.index);
    if (ref.name == Name::lbl_URL) model_.OnLinkUp();
  }
}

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

void SettingsDialog::StepList(ListStep step) {
  const int selected = list_.Selected();
  // A page leaves one row of the last page in sight, as a list box's own keys do.
  const int to = RowAfterStep(step, selected, list_.Count(), list_.VisibleRows() - 1);
  if (to < 0 || to == selected) return;
  list_.Select(to);
  Preview();  // what a click on the row runs
}

void SettingsDialog::OnTimer() { model_.OnTick(); }

void SettingsDialog::OpenAddress() {
  if (closed_) return;
  ui::SetBusyPointer(true);
  // The caption is the program's own constant; nothing from outside reaches it.
  const std::wstring address = ToWide(kProjectAddress);
  ShellExecuteW(form_.hwnd(), L"open", address.c_str(), L"", L"", SW_SHOWNORMAL);
  ui::SetBusyPointer(false);
}

void SettingsDialog::Preview() {
  const int selected = list_.Selected();
  if (selected < 0 || !picK_) return;
  ui::SetBusyPointer(true);
  ShowWindow(picK_->hwnd(), SW_HIDE);
  const std::u16string path = model_.PreviewPath(selected, FromWide(list_.Row(selected)));
  // A picture that cannot be loaded leaves the one before in the loading box,
  // which keeps a few times the thumbnail's size rather than a photo's.
  PictureSource source = PictureSource::Open(ListedFilePath(ToWide(path)));
  if (source) {
    const Thumbnail keep = ThumbnailSize(source.width(), source.height(), 4 * Px(1500));
    const bool whole = keep.pixelWidth >= source.width() || keep.pixelHeight >= source.height();
    DibSection kept = whole ? DibSection::Create(source.width(), source.height())
                            : DibSection::Create(keep.pixelWidth, keep.pixelHeight);
    if (kept && (whole ? source.DrawRegion(PixelRect{0, 0, source.width(), source.height()}, kept.plane())
                       : source.DrawScaled(kept.plane()))) {
      loadingBox_ = std::move(kept);
      pictureSize_ = SIZE{source.width(), source.height()};
    }
  }
  DrawThumbnail();
  ShowWindow(picK_->hwnd(), SW_SHOW);
  picK_->Redraw();
  ui::SetBusyPointer(false);
}

void SettingsDialog::DrawThumbnail() {
  const int w = pictureSize_.cx ? pictureSize_.cx : loadingBox_ ? loadingBox_.width() : 0;
  const int h = pictureSize_.cy ? pictureSize_.cy : loadingBox_ ? loadingBox_.height() : 0;
  const Thumbnail t = model_.OnPictureMeasured(w, h, Px(1500));
  RECT place{};
  GetWindowRect(picK_->hwnd(), &place);
  MapWindowPoints(nullptr, GetParent(picK_->hwnd()), reinterpret_cast<POINT*>(&place), 2);
  picK_->Place(RECT{place.left, place.top, place.left + t.pixelWidth, place.top + t.pixelHeight});
  if (picK_->image() && loadingBox_) {
    // The area mean rather than the stretch: a photo's thumbnail without stairs.
    const PixelPlane& k = picK_->image().plane();
    GdiFlush();
    try {
      ScalePlane(loadingBox_.plane(), PixelPlane{k.bits, std::min(t.pixelWidth, k.width),
                                                 std::min(t.pixelHeight, k.height), k.stride});
    } catch (...) {
    }
  }
  DrawRaisedEdge(*picK_, EDGE_RAISED);
  thumbnailShown_ = true;
}

std::u16string SettingsDialog::ChooseFolder() {
  wchar_t displayName[MAX_PATH] = {};
  BROWSEINFOW info{};
  info.hwndOwner = form_.hwnd();
  info.pszDisplayName = displayName;
  info.lpszTitle = kBrowseTitle;
  const UniqueTaskMemory<PIDLIST_ABSOLUTE> chosen(SHBrowseForFolderW(&info));
  wchar_t path[MAX_PATH] = {};
  if (chosen && !SHGetPathFromIDListW(chosen.get(), path)) path[0] = L'\0';
  return FromWide(path);
}

SaveOutcome SettingsDialog::Save(const Settings& values) { return SaveSettings(values); }

void SettingsDialog::Close() {
  if (closed_) return;
  closed_ = true;
  ui::SetKeyRoute(nullptr, nullptr);
  KillTimer(form_.hwnd(), kLinkTimer);
  AnimateClose();
  ownerDisabled_.Release();
  DestroyWindow(form_.hwnd());
  list_.Forget();
  cut_.Forget();
  deg_.Forget();
}

}  // namespace

void RunSettingsDialog(const Settings& settings, const PictureList& pictures, HWND owner, const SettingsRead& read) {
  const ComScope com;  // the folder browser and the picture loader need it
  SettingsDialog dialog;
  if (!dialog.Load(settings, pictures, owner, read)) return;
  dialog.RunModal();
}

}  // namespace sorvane
