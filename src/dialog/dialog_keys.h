#pragma once
// The dialog by keyboard: the stops Tab moves through in reading order, the keys
// the dialog answers, and where a step in the file list lands. Portable.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "dialog/dialog_controls.h"

namespace sorvane::dialog {

enum class Key : uint8_t { Tab, Left, Right, Up, Down, PageUp, PageDown, Home, End, Space, Enter, Escape };

// One stop per control, one per option pair (the arrows move inside a pair).
enum class FocusStop : uint8_t {
  OrderOptions,
  SizeOptions,
  CutBar,
  DegreeBar,
  FolderButton,
  List,
  Bmp,
  Gif,
  Jpeg,
  Wmf,
  Clear,
  Imaging,  // the fifth kind, below the clear button
  Save,
  Cancel,
  Link,
};

// Left to right, top to bottom as the user reads the panels.
constexpr std::array<FocusStop, 15> kFocusOrder = {
    FocusStop::OrderOptions, FocusStop::SizeOptions, FocusStop::CutBar,  FocusStop::DegreeBar,
    FocusStop::FolderButton, FocusStop::List,        FocusStop::Bmp,     FocusStop::Gif,
    FocusStop::Jpeg,         FocusStop::Wmf,         FocusStop::Clear,   FocusStop::Imaging,
    FocusStop::Save,         FocusStop::Cancel,      FocusStop::Link,
};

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
// The kind (0 BMP .. 3 WMF, 4 the imaging component's) a stop switches; -1 for other stops.
int KindOfStop(FocusStop stop);

enum class ListStep : uint8_t { Previous, Next, PagePrevious, PageNext, First, Last };

// The row selected after a step, as a list box moves: from no selection the
// first step forward or back selects the first row; a page is `page` rows
// (at least one); the ends hold. -1 when the list is empty.
int RowAfterStep(ListStep step, int selected, int rows, int page);

}  // namespace sorvane::dialog
