/*
 * Maps between the keyboard's stops, the controls they stand for and the actions they trigger.
 * ControlsOfFocus is the central table: FocusOfControl searches it backwards, and FocusOrder uses
 * it with the layout data to place the kinds and the clear button by height. The functions keep no
 * state except the order, built once on first use.
 */
#include "dialog/dialog_keys.h"

#include <algorithm>

namespace sorvane::dialog {

namespace {

// Reads the first control listed, so the stop must have one that is in the dialog's table. Tops
// count from the container; comparing them makes sense here because the kinds' marks and the clear
// button share one.
int TopOf(FocusStop stop) { return FindControl(ControlsOfFocus({stop}).front())->top; }

}  // namespace

// With five kinds this is 6 + 6 + 3 = 15 stops, which fills the array exactly. A new stop must be
// added here too, or its slot stays OrderOptions a second time.
const std::array<FocusStop, kFocusStopCount>& FocusOrder() {
  static const std::array<FocusStop, kFocusStopCount> order = [] {
    using enum FocusStop;
    std::array<FocusStop, kFocusStopCount> o{};
    size_t n = 0;
    for (FocusStop s : {OrderOptions, SizeOptions, CutBar, DegreeBar, FolderButton, List}) o[n++] = s;
    // Under the preview the kinds' marks and the clear button share a column,
    // and go down it as they stand.
    const size_t column = n;
    for (int k = 0; k < kKindCount; ++k) o[n++] = StopOfKind(k);
    o[n++] = Clear;
    // By the present tops (2880, 3180, 3480, 3780, 4425 for the kinds, 4080 for the clear button)
    // Clear lands between kinds 3 and 4.
    std::stable_sort(o.begin() + ptrdiff_t(column), o.begin() + ptrdiff_t(n),
                     [](FocusStop a, FocusStop b) { return TopOf(a) < TopOf(b); });
    for (FocusStop s : {Save, Cancel, Link}) o[n++] = s;
    return o;
  }();
  return order;
}

FocusStop NextStop(std::optional<FocusStop> from, bool backwards) {
  const auto& order = FocusOrder();
  const int n = int(order.size());
  if (!from) return backwards ? order[size_t(n - 1)] : order[0];
  const int at = int(std::find(order.begin(), order.end(), *from) - order.begin());
  // Going back adds n - 1 rather than subtracting 1, which keeps the remainder from going
  // negative: from 0 of 15, 14 % 15 is 14.
  return order[size_t((at + (backwards ? n - 1 : 1)) % n)];
}

std::vector<ControlRef> ControlsOfFocus(Focus f) {
  const auto i = int8_t(f.option == 1 ? 1 : 0);
  if (const int b = ButtonOfStop(f.stop); b >= 0)
    return {{Name::Img_Button, int8_t(b)}, {Name::lbl_Button, int8_t(b)}};
  // Kinds past the first have no enumerator of their own, so they are settled before the switch.
  if (const int k = KindOfStop(f.stop); k >= 0) return {{Name::Img_Kind, int8_t(k)}, {Name::lbl_Kind, int8_t(k)}};
  switch (f.stop) {
    case FocusStop::OrderOptions: return {{Name::Img_SR, i}, {Name::lbl_Rdm_Seq, i}};
    case FocusStop::SizeOptions: return {{Name::Img_Size, i}, {Name::lbl_Size, i}};
    case FocusStop::CutBar: return {{Name::HS_Cut}};
    case FocusStop::DegreeBar: return {{Name::HS_Deg}};
    case FocusStop::List: return {{Name::List_1}};
    case FocusStop::Link: return {{Name::lbl_URL}};
    default: return {};
  }
}

std::optional<Focus> FocusOfControl(ControlRef control) {
  for (FocusStop stop : FocusOrder())
    for (int option = 0; option < 2; ++option) {
      const Focus f{stop, option};
      // Outside the pairs option 1 would only repeat the same controls, so those stops are tried
      // with option 0 alone.
      if (option == 1 && stop != FocusStop::OrderOptions && stop != FocusStop::SizeOptions) break;
      for (ControlRef r : ControlsOfFocus(f))
        if (r == control) return f;
    }
  return std::nullopt;
}

int ButtonOfStop(FocusStop stop) {
  switch (stop) {
    case FocusStop::FolderButton: return 0;
    case FocusStop::Clear: return 1;
    case FocusStop::Save: return 2;
    case FocusStop::Cancel: return 3;
    default: return -1;
  }
}

// Undoes StopOfKind. Stops before FirstKind give a negative k and end as -1.
int KindOfStop(FocusStop stop) {
  const int k = int(stop) - int(FocusStop::FirstKind);
  return k >= 0 && k < kKindCount ? k : -1;
}

int RowAfterStep(ListStep step, int selected, int rows, int page) {
  if (rows <= 0) return -1;
  page = std::max(page, 1);
  const int last = rows - 1;
  // Also catches a selection left beyond a list that has become shorter.
  if (selected < 0 || selected > last) {
    if (step == ListStep::Last) return last;
    return 0;
  }
  switch (step) {
    case ListStep::Previous: return std::max(selected - 1, 0);
    case ListStep::Next: return std::min(selected + 1, last);
    case ListStep::PagePrevious: return std::max(selected - page, 0);
    // With 10 rows and a page of 4, row 7 aims at 11 and is held at 9.
    case ListStep::PageNext: return std::min(selected + page, last);
    case ListStep::First: return 0;
    case ListStep::Last: return last;
  }
  return selected;
}

}  // namespace sorvane::dialog
