#pragma once
// The dialog by keyboard: the stops Tab moves through in reading order, the keys
// the dialog answers, and where a step in the file list lands. Portable.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "dialog/dialog_controls.h"
#include "pictures/picture_kinds.h"

namespace sorvane::dialog {

enum class Key : uint8_t { Tab, Left, Right, Up, Down, PageUp, PageDown, Home, End, Space, Enter, Escape };

// One stop per control, one per option pair (the arrows move inside a pair),
// one per picture kind.
enum class FocusStop : uint8_t {
  OrderOptions,
  SizeOptions,
  CutBar,
  DegreeBar,
  FolderButton,
  List,
  Clear,
  Save,
  Cancel,
  Link,
  FirstKind,  // kind k's mark and label: StopOfKind(k)
};

inline constexpr size_t kFocusStopCount = size_t(FocusStop::FirstKind) + size_t(kKindCount);

constexpr FocusStop StopOfKind(int kind) { return FocusStop(int(FocusStop::FirstKind) + kind); }

// Every stop once, left to right, top to bottom as the user reads the panels.
const std::array<FocusStop, kFocusStopCount>& FocusOrder();

// The stop after (or before) `from`, round the end; without a stop yet, the
// first (or the last).
FocusStop NextStop(std::optional<FocusStop> from, bool backwards);

// Where the keyboard stands: a stop and, in an option pair, the option.
struct Focus {
  FocusStop stop;
  int option = 0;
  friend constexpr bool operator==(Focus, Focus) = default;
};

// The controls the focus mark goes round: a mark with its label, a button's
// plate with its label, a bar, the list, the link.
std::vector<ControlRef> ControlsOfFocus(Focus focus);

// The place of the focus mark a control belongs to; empty for a control no key reaches.
std::optional<Focus> FocusOfControl(ControlRef control);

// The button (lbl_Button index) a stop presses; -1 for other stops.
int ButtonOfStop(FocusStop stop);
// The kind (an index of kPictureKinds) a stop switches; -1 for other stops.
int KindOfStop(FocusStop stop);

enum class ListStep : uint8_t { Previous, Next, PagePrevious, PageNext, First, Last };

// The row selected after a step, as a list box moves: from no selection the
// first step forward or back selects the first row; a page is `page` rows
// (at least one); the ends hold. -1 when the list is empty.
int RowAfterStep(ListStep step, int selected, int rows, int page);

}  // namespace sorvane::dialog
