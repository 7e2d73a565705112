/*
 * Checks the dialog's keyboard rules as plain functions: the round of focus stops, the row a list
 * step lands on, and the mapping between stops and controls in both directions. The last test ties
 * that mapping to the control table, so a new control with the hand pointer needs a stop as well.
 */
#include "dialog/dialog_keys.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

using namespace sorvane::dialog;

namespace {

// An empty stop makes NextStop begin at the first entry, or at the last when going back, so
// neither walk needs a start value. The set sizes then prove that no stop came twice.
TEST(DialogKeys, EveryStopIsVisitedOnceEachWay) {
  std::set<FocusStop> forward, backward;
  std::optional<FocusStop> f, b;
  const auto& order = FocusOrder();
  for (size_t i = 0; i < order.size(); ++i) {
    f = NextStop(f, false);
    b = NextStop(b, true);
    EXPECT_EQ(*f, order[i]);
    EXPECT_EQ(*b, order[order.size() - 1 - i]);
    forward.insert(*f);
    backward.insert(*b);
  }
  EXPECT_EQ(forward.size(), kFocusStopCount);
  EXPECT_EQ(backward.size(), kFocusStopCount);
  EXPECT_EQ(NextStop(FocusStop::Link, false), FocusStop::OrderOptions);
  EXPECT_EQ(NextStop(FocusStop::OrderOptions, true), FocusStop::Link);
}

// Row -1 means no selection, and from there Last takes the final row while the other steps tried
// take row 0. Steps are held within the list: a page of 3 from row 3 of 5 lands on 4. A page of 0
// still moves by one row, and an empty list stays at -1.
TEST(DialogKeys, AListStepLandsWhereAListBoxWould) {
  struct Case { ListStep step; int selected, rows, page, want; };
  const Case cases[] = {
      {ListStep::Next, -1, 5, 3, 0},         {ListStep::Previous, -1, 5, 3, 0},
      {ListStep::Last, -1, 5, 3, 4},         {ListStep::PageNext, -1, 5, 3, 0},
      {ListStep::Next, 2, 5, 3, 3},          {ListStep::Next, 4, 5, 3, 4},
      {ListStep::Previous, 0, 5, 3, 0},      {ListStep::Previous, 3, 5, 3, 2},
      {ListStep::PageNext, 1, 5, 3, 4},      {ListStep::PageNext, 3, 5, 3, 4},
      {ListStep::PagePrevious, 4, 5, 3, 1},  {ListStep::PagePrevious, 2, 5, 3, 0},
      {ListStep::PageNext, 0, 5, 0, 1},      {ListStep::First, 3, 5, 3, 0},
      {ListStep::Last, 0, 5, 3, 4},          {ListStep::Next, -1, 0, 3, -1},
      {ListStep::Next, 7, 5, 3, 0},  // a selection the list no longer holds starts again
  };
  for (const Case& c : cases)
    EXPECT_EQ(RowAfterStep(c.step, c.selected, c.rows, c.page), c.want)
        << int(c.step) << " from " << c.selected << " of " << c.rows;
}

// The text also serves as the map key below, so the index must be part of it to keep the members
// of an array apart.
std::string Text(ControlRef r) {
  return std::string(NameText(r.name)) + (r.index >= 0 ? "(" + std::to_string(r.index) + ")" : "");
}

// The keyboard reaches everything the mouse does: every control designed with
// the hand pointer belongs to exactly one place of the focus mark, and the
// controls of one place share a container.
TEST(DialogKeys, TheMarkGoesRoundEveryControlThatReactsAndNothingElse) {
  std::map<std::string, int> reached;
  for (FocusStop stop : FocusOrder()) {
    // The two option pairs have separate controls for each option; the other stops are asked for
    // option 0 alone.
    const bool pair = stop == FocusStop::OrderOptions || stop == FocusStop::SizeOptions;
    for (int option = 0; option < (pair ? 2 : 1); ++option) {
      const auto refs = ControlsOfFocus({stop, option});
      ASSERT_FALSE(refs.empty()) << int(stop);
      const ControlSpec* first = FindControl(refs[0]);
      ASSERT_NE(first, nullptr);
      for (ControlRef r : refs) {
        const ControlSpec* c = FindControl(r);
        ASSERT_NE(c, nullptr) << Text(r);
        EXPECT_EQ(c->container, first->container) << Text(r);
        // The way back must give the same stop and option, so that a click puts the focus where
        // the keyboard would.
        EXPECT_EQ(FocusOfControl(r), (Focus{stop, option})) << "a click on " << Text(r) << " goes elsewhere";
        if (c->flags & kHand) ++reached[Text(r)];
      }
    }
  }
  for (const ControlSpec& c : DialogControls()) {
    if (!(c.flags & kHand)) continue;
    // operator[] enters a zero for a control that no stop reached, so a forgotten one shows up as
    // 0 against 1.
    EXPECT_EQ(reached[Text(c.ref)], 1) << Text(c.ref);
  }
  // Controls that take no click, here a plain label and a box, belong to no stop.
  EXPECT_FALSE(FocusOfControl({Name::lbl, 9}).has_value());
  EXPECT_FALSE(FocusOfControl({Name::Pic_K}).has_value());
  // Two marks with their labels, a mark and label per kind, four buttons, the list, the bars, the link.
  EXPECT_EQ(reached.size(), 8u + 2u * sorvane::kKindCount + 4u + 1u + 2u + 1u);
}

}  // namespace
