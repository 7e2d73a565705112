/*
 * Holds the settings dialog's layout as compile-time data and answers lookups in it. kDesign is
 * the hand-written table, in which two rows each stand for a whole set of picture kinds; kControls
 * is built from it during compilation, with those rows unfolded from kKindRows and kPictureKinds.
 * Callers reach the unfolded table alone, through DialogControls and FindControl. Nothing here
 * changes at run time, so the span, pointers and text views handed out stay valid for the whole
 * run.
 */
#include "dialog/dialog_controls.h"

#include <array>
#include <iterator>

#include "pictures/picture_kinds.h"
#include "sorvane_version.h"

namespace sorvane::dialog {
namespace {

using enum Name;
using enum Kind;
using enum SkinPicture;

// Takes the index as an int and casts it, since an int parameter may not narrow to int8_t inside
// braces. Left out, it is -1, which in kDesign has a second use: on Img_Kind and lbl_Kind it marks
// a row to unfold.
constexpr ControlRef R(Name n, int i = -1) { return ControlRef{n, int8_t(i)}; }

// Containers that many rows name. Left and top count from the container, so HS_Cut at left 660 in
// kRight, itself at 5040 in kPicC, starts 5700 twips from kPicC's left, borders aside.
constexpr ControlRef kPicC = R(Pic_C);
constexpr ControlRef kLeft = R(Pic_1, 1);   // file list, preview and kinds
constexpr ControlRef kRight = R(Pic_1, 0);  // order, size and the emergence values

// The label styles of kDesign. Each carries kTransparent, so the skin behind a label stays
// visible.
constexpr uint32_t kPlainLabel = kTransparent;
constexpr uint32_t kHeading = kCentred | kTransparent;
constexpr uint32_t kHandLabel = kHand | kTransparent;
// kHand has to be here because the Img_Button rows under these labels do not carry it.
constexpr uint32_t kButtonLabel = kHand | kCentred | kTransparent;
constexpr uint32_t kNumberBox = kSingleBorder | kRightAligned | kTransparent;
constexpr uint32_t kUnit = kRightAligned | kAutoSize | kTransparent;

// Adjacent literals are joined by the compiler, so SORVANE_VERSION_TEXT must be a string literal,
// plain or with the u prefix; a variable would not compile.
constexpr std::u16string_view kCredit = u"Sorvane Project  Ver." SORVANE_VERSION_TEXT;

// Where each picture kind's row stands in the left panel, in kPictureKinds'
// order: the top of its mark and label, and the label's width.
struct KindRowPlace {
  // In twips, top counted inside kLeft. A mark takes only top from here and keeps the width of 180
  // from its kDesign row.
  int top, labelWidth;
};
constexpr KindRowPlace kKindRows[] = {
    {2880, 480}, {3180, 345}, {3480, 375}, {3780, 480},
    // The imaging kind's row: the only room in its column that leaves every other
    // control where it was is between the clear button and the folder box.
    {4425, 750},
};
// kKindRows takes its length from its initialisers, so raising kKindCount without giving the new
// kind a place stops the build here, with a clear message, before the unfolding below indexes past
// the end.
static_assert(std::size(kKindRows) == kKindCount, "every picture kind has its row in the dialog");

// A row of Img_Kind or lbl_Kind without an index stands for one row per kind,
// the last kind first, at its place and, for the label, with the kind's text.
constexpr ControlRef kEveryKind = R(Img_Kind), kEveryKindLabel = R(lbl_Kind);

// clang-format off
constexpr ControlSpec kDesign[] = {
  {kForm, Form, kForm, 2070, 2430, 8865, 7005, kCaption},
  {R(Timer1), Timer, kForm, 0, 0, 0, 0, {}, 0, None, kNoColour, kNoColour, {}, 50},
  {R(Pic_Mbl), PictureBox, kForm, 240, 6480, 8325, 300, {}, kHidden | kAutoSize, Texture, kWindowColour},
  {R(Pic_F), PictureBox, kForm, 3960, 8400, 675, 615, {}, kHidden | kAutoSize, None, 0x000000},
  {kPicC, PictureBox, kForm, 0, 0, 8235, 5955, {}, kStandardBorder},
  {R(Img_O_button, 1), Image, kForm, 1740, 8280, 1425, 330, {}, 0, PlateRaised},
  {R(Img_O_button, 0), Image, kForm, 240, 8280, 1425, 330, {}, 0, PlatePressed},
  {R(Img_Ra, 1), Image, kForm, 3600, 8580, 180, 180, {}, 0, KindOn},
  {R(Img_Ra, 0), Image, kForm, 3600, 8340, 180, 180, {}, 0, KindOff},
  {R(Img_Opt, 1), Image, kForm, 3300, 8580, 195, 195, {}, 0, OptionOn},
  {R(Img_Opt, 0), Image, kForm, 3300, 8340, 195, 195, {}, 0, OptionOff},
  {R(Img_H, 0), Image, kForm, 4800, 8340, 1425, 330, {}, 0, Heading},

  {kLeft, PictureBox, kPicC, 180, 180, 4695, 5115, {}, kStandardBorder},
  {kRight, PictureBox, kPicC, 5040, 180, 2955, 4275, {}, kStandardBorder},
  {R(lbl_URL), Label, kPicC, 2880, 5460, 3210, 195, kProjectAddress,
   kHand | kAutoSize | kTransparent | kUnderline, None, kWindowColour, kWindowTextColour},
  {R(lbl_Button, 2), Label, kPicC, 5100, 4980, 1395, 255, u"設定", kButtonLabel},
  {R(lbl_Button, 3), Label, kPicC, 6600, 4980, 1395, 255, u"ｷｬﾝｾﾙ", kButtonLabel},
  {R(Img_Button, 3), Image, kPicC, 6600, 4920, 1425, 330},
  {R(Img_Button, 2), Image, kPicC, 5100, 4920, 1425, 330},
  {R(lbl, 9), Label, kPicC, 180, 5460, 2475, 195, kCredit, kAutoSize | kTransparent},

  {R(Pic_K), PictureBox, kLeft, 2880, 780, 1500, 1500, {}, 0, None, 0xE0E0E0},
  {R(List_1), ListBox, kLeft, 180, 1020, 2535, 3375, {}, kHand | kSorted, None, 0xFFFFFF},
  {R(lbl_Button, 1), Label, kLeft, 2940, 4140, 1395, 255, u"ｸﾘｱ", kButtonLabel},
  {R(lbl_Button, 0), Label, kLeft, 180, 660, 1635, 255, u"ﾌｫﾙﾀﾞで指定...", kButtonLabel},
  {R(Img_Button, 1), Image, kLeft, 2940, 4080, 1425, 330},
  {R(Img_Button, 0), Image, kLeft, 180, 600, 1635, 330, {}, kStretch},
  {kEveryKind, Image, kLeft, 3120, 0, 180, 180, {}, kHand},
  {R(lbl, 11), Label, kLeft, 2940, 2520, 1395, 195, u"画像の種類", kHeading},
  {R(Img_H, 7), Image, kLeft, 2880, 2460, 1515, 330, {}, kStretch},
  {R(lbl, 6), Label, kLeft, 2940, 180, 1380, 195, u"画像のﾌﾟﾚﾋﾞｭｰ", kHeading},
  {R(Img_H, 4), Image, kLeft, 2880, 120, 1515, 330, {}, kStretch},
  {R(lbl, 12), Label, kLeft, 240, 180, 1515, 195, u"画像のﾌｧｲﾙ名", kHeading},
  {R(Img_H, 3), Image, kLeft, 180, 120, 1635, 330, {}, kStretch},
  {kEveryKindLabel, Label, kLeft, 3360, 0, 0, 195, {}, kHandLabel},
  {R(Folder_Path), Label, kLeft, 180, 4620, 4215, 255, {}, kSingleBorder | kTransparent},
  {R(lbl_PreSize), Label, kLeft, 2880, 540, 1515, 195, u"9999 * 9999", kHeading},
  {R(lbl, 8), Label, kLeft, 2460, 720, 255, 195, u"枚", kPlainLabel},
  // Wide enough for five digits: from the browse button's plate to the unit label.
  {R(lbl_Kei), Label, kLeft, 1815, 660, 630, 255, {}, kNumberBox},

  {R(HS_Deg), HScrollBar, kRight, 660, 3780, 1215, 255, {}, kHand, None, kNoColour, kNoColour, kDegreeBarRange},
  {R(HS_Cut), HScrollBar, kRight, 660, 2880, 1215, 255, {}, kHand, None, kNoColour, kNoColour, kCutBarRange},
  {R(lbl, 7), Label, kRight, 2505, 3540, 225, 195, u"(%)", kUnit},
  {R(lbl, 3), Label, kRight, 1980, 2940, 195, 195, u"多", kUnit},
  {R(lbl, 2), Label, kRight, 360, 2940, 195, 195, u"少", kUnit},
  {R(lbl, 5), Label, kRight, 1980, 3840, 195, 195, u"多", kUnit},
  {R(lbl, 4), Label, kRight, 360, 3840, 195, 195, u"少", kUnit},
  {R(lbl_Deg), Label, kRight, 2280, 3780, 450, 255, {}, kNumberBox},
  {R(lbl_Cut), Label, kRight, 2280, 2880, 450, 255, {}, kNumberBox},
  {R(lbl, 1), Label, kRight, 180, 3360, 1635, 255, u"浮き出る度合い", kHeading},
  {R(Img_H, 6), Image, kRight, 180, 3300, 1635, 330, {}, kStretch},
  {R(lbl, 0), Label, kRight, 180, 2460, 1635, 255, u"浮き出るｶｯﾄ数", kHeading},
  {R(Img_H, 5), Image, kRight, 180, 2400, 1635, 330, {}, kStretch},
  {R(Img_Size, 1), Image, kRight, 360, 2040, 195, 195, {}, kHand},
  {R(Img_Size, 0), Image, kRight, 360, 1740, 195, 195, {}, kHand},
  {R(lbl, 10), Label, kRight, 180, 1320, 1575, 255, u"画像のｻｲｽﾞ", kHeading},
  {R(Img_H, 2), Image, kRight, 180, 1260, 1635, 330, {}, kStretch},
  {R(Img_SR, 1), Image, kRight, 360, 900, 195, 195, {}, kHand},
  {R(Img_SR, 0), Image, kRight, 360, 600, 195, 195, {}, kHand},
  {R(lbl, 13), Label, kRight, 180, 180, 1635, 255, u"画像ﾁｪﾝｼﾞ", kHeading},
  {R(Img_H, 1), Image, kRight, 180, 120, 1635, 330, {}, kStretch},
  {R(lbl_Size, 1), Label, kRight, 600, 2040, 780, 195, u"ﾌﾙｽｸﾘｰﾝ", kHandLabel},
  {R(lbl_Size, 0), Label, kRight, 600, 1740, 630, 195, u"ｵﾘｼﾞﾅﾙ", kHandLabel},
  {R(lbl_Rdm_Seq, 1), Label, kRight, 600, 900, 480, 195, u"ﾗﾝﾀﾞﾑ", kHandLabel},
  {R(lbl_Rdm_Seq, 0), Label, kRight, 600, 600, 825, 195, u"ｼｰｹﾝｼｬﾙ", kHandLabel},
};
// clang-format on

constexpr bool StandsForEveryKind(const ControlSpec& c) { return c.ref == kEveryKind || c.ref == kEveryKindLabel; }

// The length of the unfolded table, needed as a constant for the array type. With five kinds the
// two standing rows count as ten, and every other row as one. It must use the same test as the
// loop that fills kControls: too small a count fails to compile, too large a one leaves default
// rows at the end, which would pass for the form.
constexpr size_t kControlCount = [] {
  size_t n = 0;
  for (const ControlSpec& c : kDesign) n += StandsForEveryKind(c) ? size_t(kKindCount) : 1;
  return n;
}();

// Unfolds kDesign in its own order, so a container still precedes what it holds. Ordinary rows are
// copied as they are; each standing row is replaced, at its place, by one row per kind.
constexpr std::array<ControlSpec, kControlCount> kControls = [] {
  std::array<ControlSpec, kControlCount> all{};
  size_t n = 0;
  for (const ControlSpec& c : kDesign) {
    if (!StandsForEveryKind(c)) {
      all[n++] = c;
      continue;
    }
    // Downwards, so with five kinds Img_Kind(4) comes first at top 4425, then index 3 at 3780, and
    // index 0 last at 2880. The copy keeps left, height, flags and container from the standing
    // row.
    for (int k = kKindCount - 1; k >= 0; --k) {
      ControlSpec row = c;
      // Replaces the -1, so no row without an index is left for the kinds, and FindControl finds
      // them only by kind number.
      row.ref.index = int8_t(k);
      row.top = kKindRows[k].top;
      // Only labels differ in width and carry a text; a mark needs nothing beyond its index and
      // top.
      if (c.kind == Label) {
        row.width = kKindRows[k].labelWidth;
        row.text = kPictureKinds[k].label;
      }
      all[n++] = row;
    }
  }
  return all;
}();

// Indexed by the value of Name, so the strings must follow the enumerators' order exactly. The
// length rests on HS_Cut being the last enumerator: one added after it needs a new bound as well
// as a string. A surplus string does not compile, but a forgotten one leaves an empty entry at the
// end without any message.
constexpr std::array<std::string_view, size_t(HS_Cut) + 1> kNames = {
    "C_Tovel_P",  "Timer1",     "Pic_Mbl",     "Pic_F",       "Pic_C",   "Pic_1",   "Pic_K",
    "Img_O_button", "Img_Ra",   "Img_Opt",     "Img_H",       "Img_Button", "Img_Kind", "Img_Size",
    "Img_SR",     "lbl",        "lbl_URL",     "lbl_Button",  "lbl_Kind", "lbl_Size", "lbl_Rdm_Seq",
    "lbl_PreSize", "lbl_Kei",   "lbl_Deg",     "lbl_Cut",     "Folder_Path", "List_1", "HS_Deg",
    "HS_Cut",
};

}  // namespace

// No range check: name must be one of the enumerators. The view points at a literal and needs no
// copy.
std::string_view NameText(Name name) { return kNames[size_t(name)]; }

// A view of the static table, not a copy. Its order is part of the result, as whoever walks it
// meets a container before its contents.
std::span<const ControlSpec> DialogControls() { return kControls; }

// A plain search from the front, comparing both name and index: Img_Kind with index 2 is found,
// Img_Kind without an index is not. The loop takes each row by reference so that the address
// returned is the table's own and not that of a passing copy.
const ControlSpec* FindControl(ControlRef ref) {
  for (const auto& c : kControls)
    if (c.ref == ref) return &c;
  // An unknown control is an ordinary answer here, so a caller has to test for it unless it knows
  // the row exists, as TopOf in the keyboard code does.
  return nullptr;
}

}  // namespace sorvane::dialog
