// The settings dialog's skin: the bitmaps, the fonts, the window icon and the
// hand cursor from the resources, scaled with the display's DPI; the texture
// tiled over the background and the panels, and the raised edge.
#include <windows.h>

#include "art_ids.h"
#include "dialog/settings_dialog_window_win.h"
#include "platform/text_win.h"

namespace sorvane::dialog {
namespace {

// A skin bitmap from the resources, scaled with the display's DPI.
DibSection LoadSkin(int id, int dpi) {
  // Each early return hands back an empty section instead of raising an error. TileBackground
  // tests for that before it draws.
  const UniqueBitmap source(static_cast<HBITMAP>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
  if (!source) return {};
  BITMAP info{};
  if (!GetObjectW(source.get(), sizeof info, &info)) return {};
  DibSection out = DibSection::Create(ScaleForDpi(info.bmWidth, dpi), ScaleForDpi(info.bmHeight, dpi));
  if (!out) return {};
  const UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
  if (!dc) return {};
  // Declared after the bitmap and the DC, so it is destroyed first, while both handles still
  // exist.
  const SelectObjectScope select(dc.get(), source.get());
  // A size that scaling leaves alone is copied pixel for pixel, so averaging cannot blur it.
  if (out.width() == info.bmWidth && out.height() == info.bmHeight) {
    BitBlt(out.dc(), 0, 0, out.width(), out.height(), dc.get(), 0, 0, SRCCOPY);
  } else {
    SetStretchBltMode(out.dc(), HALFTONE);
    // GDI asks for the brush origin to be set again after HALFTONE is chosen; otherwise the
    // halftone pattern can be misaligned.
    SetBrushOrgEx(out.dc(), 0, 0, nullptr);
    StretchBlt(out.dc(), 0, 0, out.width(), out.height(), dc.get(), 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
  }
  return out;
}

// None has no bitmap and gives 0; kSkinPictures leaves it out, so MakeSkin does not ask for it. A
// new picture needs both a case here and an entry in that list.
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

constexpr SkinPicture kSkinPictures[] = {SkinPicture::Texture,  SkinPicture::PlateRaised, SkinPicture::PlatePressed,
                                         SkinPicture::Heading,  SkinPicture::KindOn,      SkinPicture::KindOff,
                                         SkinPicture::OptionOn, SkinPicture::OptionOff};

}  // namespace

// System colours are looked up at each call, so a later call follows a changed theme. The low byte
// is the index: a flagged value ending in 15 gives GetSysColor(15), the button face.
// FillWithBoxBackground resolves colours in the same order, so keep the two in step.
COLORREF ColourOf(uint32_t c, int fallbackSystemColour) {
  if (c == kNoColour) return GetSysColor(fallbackSystemColour);
  if (c & kSystemColour) return GetSysColor(int(c & 0xFF));
  return COLORREF(c);
}

// LR_SHARED leaves the icon with the system, so the caller must not destroy it.
HICON LoadWindowIcon() {
  return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(ART_ICON_APP), IMAGE_ICON, 0, 0,
                                       LR_DEFAULTSIZE | LR_SHARED));
}

HCURSOR LoadHandCursor() {
  return static_cast<HCURSOR>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(ART_CURSOR_HAND), IMAGE_CURSOR,
                                         0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

// Without a screen DC dpi_ keeps its earlier value. The last check keeps it above zero, which the
// font height and the bitmap sizes depend on.
void SettingsDialog::MeasureDpi() {
  const WindowDc screen(nullptr);
  if (screen) dpi_ = GetDeviceCaps(screen.get(), LOGPIXELSX);
  if (dpi_ <= 0) dpi_ = kDesignDpi;
}

void SettingsDialog::MakeSkin() {
  // The map's nodes stay where they are, so the images that show a picture keep it.
  for (SkinPicture p : kSkinPictures) skin_[p] = LoadSkin(SkinResource(p), dpi_);
}

void SettingsDialog::MakeFonts() {
  // A negative height asks for the character height without the internal leading. For example, 9
  // points at 96 DPI make 9 * 96 / 72 = 12, passed as -12.
  const int height = -RoundHalfEven(kFontPoints * dpi_ / 72.0);
  const std::wstring face = ToWide(kFontFace);
  for (bool underline : {false, true}) {
    (underline ? underlined_ : font_)
        .reset(CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, underline, FALSE, kFontCharset, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face.c_str()));
  }
}

void SettingsDialog::TileBackgrounds() {
  for (ControlRef ref : {role::kBackground, role::kRightPanel, role::kLeftPanel})
    if (ui::Container* box = ContainerOf(ref)) TileBackground(*box);
}

void SettingsDialog::TileBackground(ui::Container& box) {
  const DibSection& tile = skin_[SkinPicture::Texture];
  if (!tile || !box.image()) return;
  const SIZE size = box.outer();
  // A tile that reaches past the image's edge is clipped by GDI.
  for (const Point at : TilePositions({size.cx, size.cy}, {tile.width(), tile.height()}))
    BitBlt(box.image().dc(), at.x, at.y, tile.width(), tile.height(), tile.dc(), 0, 0, SRCCOPY);
  box.Invalidate(RECT{0, 0, size.cx, size.cy});
}

void SettingsDialog::DrawRaisedEdge(ui::Container& box, UINT edge) {
  if (!box.image()) return;
  const SIZE in = box.inner();
  RECT r{0, 0, in.cx, in.cy};
  // Without BF_MIDDLE only the border is painted, so a thumbnail drawn before it survives. Without
  // BF_ADJUST r stays whole, and the call below invalidates the full inner area.
  DrawEdge(box.image().dc(), &r, edge, BF_RECT);
  box.Invalidate(r);
}

}  // namespace sorvane::dialog
