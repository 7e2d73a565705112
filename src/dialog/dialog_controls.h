#pragma once
// The settings dialog's controls as one table of data: what each control is,
// where it sits in twips inside its container, and how it looks. Portable.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "base/window_captions.h"

namespace sorvane::dialog {

enum class Kind : uint8_t { Form, PictureBox, Image, Label, ListBox, HScrollBar, Timer };

enum class Name : uint8_t {
  C_Tovel_P,
  Timer1,
  Pic_Mbl,
  Pic_F,
  Pic_C,
  Pic_1,
  Pic_K,
  Img_O_button,
  Img_Ra,
  Img_Opt,
  Img_H,
  Img_Button,
  Img_Kind,
  Img_Size,
  Img_SR,
  lbl,
  lbl_URL,
  lbl_Button,
  lbl_Kind,
  lbl_Size,
  lbl_Rdm_Seq,
  lbl_PreSize,
  lbl_Kei,
  lbl_Deg,
  lbl_Cut,
  Folder_Path,
  List_1,
  HS_Deg,
  HS_Cut,
};

std::string_view NameText(Name name);

// A control and its element index; -1 for a control that is not in an array.
struct ControlRef {
  Name name;
  int8_t index = -1;
  friend constexpr bool operator==(ControlRef, ControlRef) = default;
};

// The pictures the skin is made of.
enum class SkinPicture : uint8_t {
  None,
  Texture,
  PlateRaised,
  PlatePressed,
  Heading,
  KindOn,
  KindOff,
  OptionOn,
  OptionOff,
};

enum Flag : uint32_t {
  kHidden = 1u << 0,
  kHand = 1u << 1,           // the custom (hand) pointer
  kAutoSize = 1u << 2,
  kTransparent = 1u << 3,    // labels: the container's image shows through
  kCentred = 1u << 4,
  kRightAligned = 1u << 5,
  kSingleBorder = 1u << 6,   // labels
  kStandardBorder = 1u << 7, // picture boxes: the sunken client edge
  kStretch = 1u << 8,        // images
  kUnderline = 1u << 9,
  kSorted = 1u << 10,        // list boxes
};

// Colours as 0x00BBGGRR, or a system colour with the high bit set (&H800000nn&).
constexpr uint32_t kSystemColour = 0x80000000u;
constexpr uint32_t kWindowColour = kSystemColour | 5;
constexpr uint32_t kWindowTextColour = kSystemColour | 8;
constexpr uint32_t kNoColour = 0xFFFFFFFFu;

struct ScrollRange {
  int16_t min = 0, max = 0, largeChange = 0, value = 0;  // value: where the bar stands at first
};

// What the bars offer: the controls are made with these, and the dialog keeps
// its values inside them.
constexpr ScrollRange kCutBarRange{10, 60, 2, 10};
constexpr ScrollRange kDegreeBarRange{50, 100, 10, 50};

// One row of the table; a row names its members up to the last it needs.
struct ControlSpec {
  ControlRef ref{};
  Kind kind = Kind::Form;
  ControlRef container{};  // the form for the form itself
  int left = 0, top = 0, width = 0, height = 0;  // twips
  std::u16string_view text{};
  uint32_t flags = 0;
  SkinPicture picture = SkinPicture::None;
  uint32_t backColour = kNoColour;
  uint32_t foreColour = kNoColour;
  ScrollRange scroll{};
  int interval = 0;  // timers, milliseconds

  constexpr ControlSpec() = default;
  constexpr ControlSpec(ControlRef ref, Kind kind, ControlRef container, int left, int top, int width, int height,
                        std::u16string_view text = {}, uint32_t flags = 0, SkinPicture picture = SkinPicture::None,
                        uint32_t backColour = kNoColour, uint32_t foreColour = kNoColour, ScrollRange scroll = {},
                        int interval = 0)
      : ref(ref), kind(kind), container(container), left(left), top(top), width(width), height(height), text(text),
        flags(flags), picture(picture), backColour(backColour), foreColour(foreColour), scroll(scroll),
        interval(interval) {}
};

// The whole dialog; every container comes before what it holds. Containers draw
// their images first and their labels over them, so a label stays in front of its plate.
// Each picture kind (kPictureKinds) has its mark Img_Kind(k) and its label lbl_Kind(k).
std::span<const ControlSpec> DialogControls();

const ControlSpec* FindControl(ControlRef ref);

constexpr ControlRef kForm{Name::C_Tovel_P};

// The keyboard's focus mark: a frame in the raised plate's dark edge colour,
// kFocusThickness pixels wide, kFocusGap pixels outside what it goes round (at 96 DPI).
constexpr uint32_t kFocusColour = 0x93704Eu;  // (78, 112, 147) as 0x00BBGGRR
constexpr int kFocusGap = 3;
constexpr int kFocusThickness = 2;

// The address the link label shows and opens; a constant of the program.
constexpr std::u16string_view kProjectAddress = u"https://github.com/sorvane/sorvane";
constexpr std::u16string_view kCaption = kDialogCaption;
constexpr std::u16string_view kFontFace = u"ＭＳ Ｐゴシック";
constexpr double kFontPoints = 9.75;
constexpr uint8_t kFontCharset = 128;  // SHIFTJIS_CHARSET

}  // namespace sorvane::dialog
