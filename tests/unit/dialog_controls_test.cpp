/*
 * Checks the dialog's table of controls as plain data, without opening a window. The tests walk
 * DialogControls() from front to back or pick single entries with FindControl, and compare places,
 * flags, texts, pictures and ranges. Places are in twips relative to a control's container, so two
 * controls can only be compared when they share one. The first test shows that references are
 * unique and containers resolve, which some later tests count on when they dereference a
 * FindControl result directly.
 */
#include "dialog/dialog_controls.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <string>

#include "dialog/dialog_metrics.h"
#include "pictures/picture_kinds.h"
#include "sorvane_version.h"

using namespace sorvane::dialog;

namespace {

// A negative index marks a control that stands alone, so its name is printed bare; an indexed one
// reads like "lbl(13)".
std::string Label(const ControlSpec& c) {
  std::string s(NameText(c.ref.name));
  if (c.ref.index >= 0) s += "(" + std::to_string(c.ref.index) + ")";
  return s;
}

// Edges may touch: an inner rectangle exactly as large as the outer one passes. The two places
// must be relative to the same container, which is why the callers compare containers first.
bool Inside(const ControlSpec& inner, const ControlSpec& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.left + inner.width <= outer.left + outer.width &&
         inner.top + inner.height <= outer.top + outer.height;
}

TEST(DialogControls, EveryControlIsNamedOnceAndItsContainerComesFirst) {
  std::set<std::pair<int, int>> seen;
  for (const auto& c : DialogControls()) {
    // insert() reports false for a pair already held. The set grows along with the walk, so
    // further down it holds only the controls up to this one, and that turns the container lookup
    // into a check of order.
    EXPECT_TRUE(seen.insert({int(c.ref.name), c.ref.index}).second) << Label(c) << " twice";
    // The form is the root of the tree and has no container to look up.
    if (c.ref == kForm) continue;
    const ControlSpec* parent = FindControl(c.container);
    ASSERT_NE(parent, nullptr) << Label(c);
    EXPECT_TRUE(parent->kind == Kind::Form || parent->kind == Kind::PictureBox) << Label(c);
    EXPECT_TRUE(seen.count({int(c.container.name), c.container.index})) << Label(c) << " before its container";
  }
}

// At 96 DPI a pixel is 1440 / 96 = 15 twips, so a multiple of 15 needs no rounding: 8235 twips are
// exactly 549 pixels.
TEST(DialogControls, AtDesignDpiEveryPlaceIsWholePixels) {
  for (const auto& c : DialogControls())
    for (int v : {c.left, c.top, c.width, c.height}) EXPECT_EQ(v % 15, 0) << Label(c);
}

TEST(DialogControls, VisibleControlsLieInsideTheirContainersAndStockOnesBelowTheBackground) {
  const ControlSpec& picC = *FindControl({Name::Pic_C});
  for (const auto& c : DialogControls()) {
    // A timer draws nothing and the form has no parent, so neither has a place to check.
    if (c.ref == kForm || c.kind == Kind::Timer) continue;
    const ControlSpec& parent = *FindControl(c.container);
    if (parent.kind == Kind::Form) {
      // Pic_C is the background itself; the form's other direct children must start at or below
      // its bottom edge.
      if (c.ref == picC.ref) continue;
      EXPECT_GE(c.top, picC.top + picC.height) << Label(c) << " would show";
      continue;
    }
    // A bordered box's children live in its inner area, 2 pixels in on each side.
    const int border = (parent.flags & kStandardBorder) ? 2 * 15 : 0;
    EXPECT_GE(c.left, 0) << Label(c);
    EXPECT_GE(c.top, 0) << Label(c);
    // The border comes off twice, once for each side. A bordered box 1500 twips wide leaves its
    // children 1500 - 2 * 30 = 1440.
    EXPECT_LE(c.left + c.width, parent.width - 2 * border) << Label(c);
    EXPECT_LE(c.top + c.height, parent.height - 2 * border) << Label(c);
  }
}

TEST(DialogControls, EachButtonAndHeadingLabelSitsOnItsPlate) {
  for (int i = 0; i < 4; ++i) {
    const ControlSpec* label = FindControl({Name::lbl_Button, int8_t(i)});
    const ControlSpec* plate = FindControl({Name::Img_Button, int8_t(i)});
    ASSERT_TRUE(label && plate);
    EXPECT_EQ(label->container, plate->container);
    EXPECT_TRUE(Inside(*label, *plate)) << i;
    EXPECT_TRUE(label->flags & kHand);
  }
  // Each pair is a label's index and the index of its plate. Plate 0 is left out because Img_H(0)
  // is the stock heading picture, checked with the other stock controls below.
  const std::pair<int, int> headings[] = {{13, 1}, {10, 2}, {12, 3}, {6, 4}, {0, 5}, {1, 6}, {11, 7}};
  for (auto [lbl, img] : headings) {
    const ControlSpec* label = FindControl({Name::lbl, int8_t(lbl)});
    const ControlSpec* plate = FindControl({Name::Img_H, int8_t(img)});
    ASSERT_TRUE(label && plate);
    EXPECT_EQ(label->container, plate->container);
    EXPECT_TRUE(Inside(*label, *plate)) << "lbl(" << lbl << ")";
    EXPECT_TRUE(plate->flags & kStretch);
  }
}

TEST(DialogControls, TheMarksTheirLabelsAndTheStockPicturesAreComplete) {
  for (int k = 0; k < sorvane::kKindCount; ++k) {
    EXPECT_NE(FindControl({Name::Img_Kind, int8_t(k)}), nullptr);
    EXPECT_NE(FindControl({Name::lbl_Kind, int8_t(k)}), nullptr);
  }
  for (Name n : {Name::Img_SR, Name::lbl_Rdm_Seq, Name::Img_Size, Name::lbl_Size})
    for (int i = 0; i < 2; ++i) {
      const ControlSpec* c = FindControl({n, int8_t(i)});
      ASSERT_NE(c, nullptr);
      EXPECT_TRUE(c->flags & kHand);
    }
  // In the paired stock controls, index 1 holds the raised or switched-on picture and index 0 the
  // pressed or switched-off one.
  const std::pair<ControlRef, SkinPicture> stock[] = {
      {{Name::Img_O_button, 1}, SkinPicture::PlateRaised}, {{Name::Img_O_button, 0}, SkinPicture::PlatePressed},
      {{Name::Img_Ra, 1}, SkinPicture::KindOn},            {{Name::Img_Ra, 0}, SkinPicture::KindOff},
      {{Name::Img_Opt, 1}, SkinPicture::OptionOn},         {{Name::Img_Opt, 0}, SkinPicture::OptionOff},
      {{Name::Img_H, 0}, SkinPicture::Heading},            {{Name::Pic_Mbl}, SkinPicture::Texture},
  };
  for (auto [ref, pic] : stock) EXPECT_EQ(FindControl(ref)->picture, pic) << NameText(ref.name);
  // Only the stock controls start with a picture.
  int withPicture = 0;
  // The comparison adds 1 for a control with a picture. The total must equal the eight entries of
  // the list above, so a picture given to some other control fails here.
  for (const auto& c : DialogControls()) withPicture += c.picture != SkinPicture::None;
  EXPECT_EQ(withPicture, 8);
}

// The key sequences tested for the model count on these steps: one page on from 20 cuts gives 22,
// and two pages back from strength 100 give 80.
TEST(DialogControls, TheBarsOfferTheirRanges) {
  const ControlSpec& cut = *FindControl({Name::HS_Cut});
  const ControlSpec& deg = *FindControl({Name::HS_Deg});
  EXPECT_EQ(cut.scroll.min, 10);
  EXPECT_EQ(cut.scroll.max, 60);
  EXPECT_EQ(cut.scroll.largeChange, 2);
  EXPECT_EQ(deg.scroll.min, 50);
  EXPECT_EQ(deg.scroll.max, 100);
  EXPECT_EQ(deg.scroll.largeChange, 10);
}

TEST(DialogControls, TheLinksTimerTicksEvery50Milliseconds) {
  EXPECT_EQ(FindControl({Name::Timer1})->interval, 50);
}

TEST(DialogControls, TheLinkShowsTheProjectsOwnAddress) {
  const ControlSpec& url = *FindControl({Name::lbl_URL});
  EXPECT_EQ(url.text, kProjectAddress);
  EXPECT_EQ(kProjectAddress.substr(0, 8), u"https://");
  EXPECT_TRUE(url.flags & kUnderline);
}

// The credit follows project() of CMakeLists.txt through the generated header.
TEST(DialogControls, TheCreditCarriesTheProjectsVersion) {
  // Adjacent literals join at compile time, so the version macro has to expand to a string
  // literal, not to a variable.
  EXPECT_NE(FindControl({Name::lbl, 9})->text.find(u"Ver." SORVANE_VERSION_TEXT), std::u16string_view::npos);
}

}  // namespace

TEST(DialogControls, EveryKindsRowLinesUpInOneColumnAndOverlapsNothing) {
  // The comparisons are strict, so controls that merely touch do not overlap: one that ends at 300
  // leaves room for another starting at 300.
  const auto overlap = [](const ControlSpec& a, const ControlSpec& b) {
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
           b.top < a.top + a.height;
  };
  const ControlSpec* first = FindControl({Name::Img_Kind, 0});
  const ControlSpec* firstLabel = FindControl({Name::lbl_Kind, 0});
  ASSERT_TRUE(first && firstLabel);
  for (int k = 0; k < sorvane::kKindCount; ++k) {
    const ControlSpec* mark = FindControl({Name::Img_Kind, int8_t(k)});
    const ControlSpec* label = FindControl({Name::lbl_Kind, int8_t(k)});
    ASSERT_TRUE(mark && label) << k;
    EXPECT_EQ(label->text, sorvane::kPictureKinds[k].label);
    EXPECT_TRUE((mark->flags & kHand) && (label->flags & kHand) && (label->flags & kTransparent)) << k;
    // The container is compared before the places, since equal left values mean one column only
    // within the same box.
    EXPECT_EQ(mark->container, first->container);
    EXPECT_EQ(label->container, first->container);
    EXPECT_EQ(mark->left, first->left) << "one column of marks";
    EXPECT_EQ(label->left, firstLabel->left) << "one column of labels";
    EXPECT_EQ(std::pair(mark->width, mark->height), std::pair(first->width, first->height));
    EXPECT_EQ(label->height, firstLabel->height);
    EXPECT_EQ(mark->top, label->top) << k;
    EXPECT_FALSE(overlap(*mark, *label)) << k;
    for (const auto& c : DialogControls()) {
      // The mark's own label was compared just above, and a control always overlaps itself, so
      // both are passed over here.
      if (c.container != mark->container || c.ref == mark->ref || c.ref == label->ref) continue;
      EXPECT_FALSE(overlap(*mark, c)) << k << " and " << Label(c);
      EXPECT_FALSE(overlap(*label, c)) << k << " and " << Label(c);
    }
  }
  const ControlSpec& imaging = *FindControl({Name::Img_Kind, int8_t(sorvane::PictureKind::Imaging)});
  EXPECT_EQ(FindControl({Name::lbl_Kind, int8_t(sorvane::PictureKind::Imaging)})->text, u"*.png 他");
  // The loop covers the kinds numbered below Imaging, so its row must be the lowest of them.
  for (int k = 0; k < int(sorvane::PictureKind::Imaging); ++k)
    EXPECT_GT(imaging.top, FindControl({Name::Img_Kind, int8_t(k)})->top) << "below the classic kinds";
}

// Five digits need more room than the old box gave: it grows into the gaps at its
// sides, and every other control stays where it was.
TEST(DialogControls, TheCounterHoldsFiveDigitsBetweenItsNeighbours) {
  const ControlSpec& counter = *FindControl({Name::lbl_Kei});
  const ControlSpec& plate = *FindControl({Name::Img_Button, 0});
  const ControlSpec& unit = *FindControl({Name::lbl, 8});
  EXPECT_GE(counter.left, plate.left + plate.width);
  EXPECT_LE(counter.left + counter.width, unit.left);
  // Five digits of 8 pixels (the widest the dialog's font draws, Wine's stand-in
  // included) inside a 1-pixel border, at 15 twips a pixel.
  EXPECT_GE(counter.width, (5 * 8 + 2) * 15);
  for (const auto& c : DialogControls()) {
    // Only siblings are compared, because places in another container count from a different
    // corner.
    if (c.container != counter.container || c.ref == counter.ref) continue;
    const bool overlaps = counter.left < c.left + c.width && c.left < counter.left + counter.width &&
                          counter.top < c.top + c.height && c.top < counter.top + counter.height;
    EXPECT_FALSE(overlaps) << Label(c);
  }
}
