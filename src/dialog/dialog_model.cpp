#include "dialog/dialog_model.h"

#include <algorithm>

#include "base/folder_paths.h"
#include "dialog/dialog_listing.h"

namespace sorvane::dialog {
namespace {

// Digits and the minus sign are ASCII, so widening char by char gives correct UTF-16: -5 becomes
// "-5".
std::u16string NumberText(int v) {
  const std::string s = std::to_string(v);
  return std::u16string(s.begin(), s.end());
}

// A stored value outside 0 and 1 names no mark of the pair: both stay as they are.
void ShowPair(std::array<std::optional<int>, 2>& marks, int value) {
  if (value != 0 && value != 1) return;
  // With value 1, marks[1] becomes 1 and marks[0] becomes 0; value 0 gives the reverse. The index
  // is the option, the content is whether it is selected.
  marks[value] = 1;
  marks[value ^ 1] = 0;
}

int16_t NearestInRange(int16_t v, const ScrollRange& r) { return std::clamp(v, r.min, r.max); }

// Holds the dialog busy while a handler lets other events run.
class BusyScope {
 public:
  explicit BusyScope(bool& busy) : busy_(busy) { busy_ = true; }
  // Puts the flag down outright instead of restoring an earlier value, so scopes must not nest:
  // the inner one would end the outer one's guard. The handlers keep to this by returning when
  // busy_ is already set.
  ~BusyScope() { busy_ = false; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  bool& busy_;
};

}  // namespace

void DialogModel::Open(const Settings& stored, PictureList pictures, SettingsRead read) {
  edits_ = stored;
  read_ = std::move(read);
  pictures_ = std::move(pictures);
  // The bars stand at the nearer end of a stored value outside their range; the
  // number beside each shows the value as stored until the bar moves.
  edits_.EmergeCuts = NearestInRange(stored.EmergeCuts, kCutBarRange);
  edits_.EmergeDegree = NearestInRange(stored.EmergeDegree, kDegreeBarRange);
  view_.cutText = NumberText(stored.EmergeCuts);
  view_.degText = NumberText(stored.EmergeDegree);
  view_.countText.clear();
  SetRows({});
  if (pictures_.count != 0) ShowPictureList();
  // A drive not plugged in: the folder stays as stored and is saved back as it
  // is, and the counter says that nothing is listed from it. Pictures found at
  // start-up show that it was reached.
  folderUnreachable_ =
      pictures_.count == 0 && !edits_.PictureFolder.empty() && !FolderExists(edits_.PictureFolder, lister_);
  if (folderUnreachable_) view_.countText = u"0";
  view_.preSizeText.clear();
  Publish();
}

// The controls that show an edited value take it from the edits, and only from there.
void DialogModel::Publish() {
  ShowPair(view_.orderMarks, edits_.RandomOrder);
  ShowPair(view_.sizeMarks, edits_.SizeMode);
  for (int k = 0; k < kKindCount; ++k) {
    const int v = edits_.KindEnabled[k];
    // A value other than 0 or 1 leaves the mark as it was, as ShowPair does for the pairs.
    if (v == 0 || v == 1) view_.kindMarks[size_t(k)] = v;
  }
  view_.folderText = edits_.PictureFolder;
  view_.cutValue = edits_.EmergeCuts;
  view_.degValue = edits_.EmergeDegree;
  view_.focus = markShown_ ? focus_ : std::nullopt;
  host_.Show(view_);
}

void DialogModel::SetRows(std::vector<std::u16string> rows) {
  view_.rows = std::move(rows);
  // Publish runs on every timer tick, so the window refills its list box only when this number has
  // changed. Rows replaced without passing through here would not reach the screen.
  ++view_.rowsVersion;
}

void DialogModel::ShowPictureList() {
  std::vector<std::u16string> rows;
  // Slot 0 of files is never shown; the pictures start at 1. With 4 slots and a count of 3, rows
  // come from slots 1 to 3. An empty vector gives n = -1 and no rows.
  const int n = std::min<int>(pictures_.count, int(pictures_.files.size()) - 1);
  for (int i = 1; i <= n; ++i) rows.push_back(FileNameOf(pictures_.files[size_t(i)]));
  SetRows(std::move(rows));
  view_.countText = NumberText(int(view_.rows.size()));
}

void DialogModel::OnOption(OptionPair pair, int index) {
  // The index is checked before it is stored, so an edit made here is always 0 or 1.
  if (busy_ || (index != 0 && index != 1)) return;
  (pair == OptionPair::Order ? edits_.RandomOrder : edits_.SizeMode) = int16_t(index);
  Publish();
}

void DialogModel::OnKind(int k) {
  if (busy_ || k < 0 || k >= kKindCount) return;
  {
    BusyScope busy(busy_);
    int16_t& flag = edits_.KindEnabled[k];
    flag = int16_t(flag ^ 1);
    Publish();
    host_.ProcessPendingEvents();
    const std::u16string& folder = edits_.PictureFolder;
    if (!closeWanted_ && !folder.empty() && FolderExists(folder, lister_)) {
      view_.countText.clear();
      ScanPictureFolder(folder, edits_.KindEnabled, PatternsForScan(), pictures_, lister_);
      SetRows({});
      if (pictures_.count != 0) ShowPictureList();
      Publish();
      if (pictures_.count >= kMaxPictureCount) host_.Tell(std::u16string(kTooManyFilesMessage), Notice::Plain);
    }
  }
  EndBusy();
}

void DialogModel::OnBar(Bar bar, int value) {
  const ScrollRange& r = bar == Bar::Cut ? kCutBarRange : kDegreeBarRange;
  const auto v = int16_t(std::clamp(value, int(r.min), int(r.max)));
  (bar == Bar::Cut ? edits_.EmergeCuts : edits_.EmergeDegree) = v;
  (bar == Bar::Cut ? view_.cutText : view_.degText) = NumberText(v);
  Publish();
}

void DialogModel::OnButtonDown(int i) {
  if (busy_ || i < 0 || i > 3) return;
  view_.buttonPressed[size_t(i)] = true;
  Publish();
}

void DialogModel::OnButtonUp(int i) {
  if (busy_ || i < 0 || i > 3) return;
  {
    BusyScope busy(busy_);
    view_.buttonPressed[size_t(i)] = false;
    Publish();
    host_.ProcessPendingEvents();  // the raised plate is painted before the action
    // A close request that came in while the plate was painted wins over the button's own action.
    if (!closeWanted_) {
      switch (i) {
        case 0: Browse(); break;
        case 1:
          SetRows({});
          edits_.PictureFolder.clear();
          view_.countText.clear();
          Publish();
          break;
        case 2: Save(); break;
        // Only notes the wish; EndBusy below does the closing, after the busy scope has ended.
        case 3: closeWanted_ = true; break;
      }
    }
  }
  EndBusy();
}

void DialogModel::Browse() {
  const std::u16string path = host_.ChooseFolder(edits_.PictureFolder);
  if (path.empty()) return;  // cancelled: everything stays as it was
  edits_.PictureFolder = path;
  Publish();
  ListingEvents events;
  events.fileAdded = [this](int16_t count) {
    view_.countText = NumberText(count);
    Publish();
    host_.ProcessPendingEvents();
    return !closeWanted_;
  };
  events.report = [this](const std::u16string& message) { host_.Tell(message, Notice::Plain); };
  std::vector<std::u16string> files =
      ListFolderForDialog(path, edits_.KindEnabled, PatternsForScan(), pictures_.attrPass, lister_, events);
  std::vector<std::u16string> rows;
  rows.reserve(files.size());
  for (const auto& f : files) rows.push_back(FileNameOf(f));
  SetRows(std::move(rows));
  view_.countText = NumberText(int(view_.rows.size()));
  Publish();
}

// Looks at the edits as they stand, so the callers change the folder or the kind first. The host
// is asked only when the kind is exactly 1 and a folder is set; otherwise the list is empty.
std::vector<std::u16string> DialogModel::PatternsForScan() {
  if (edits_.KindEnabled[int(PictureKind::Imaging)] != 1 || edits_.PictureFolder.empty()) return {};
  return host_.ImagingPatterns();
}

void DialogModel::OnShown() {
  if (read_.failed()) host_.Tell(ReadMessage(read_), Notice::Warning);
  if (folderUnreachable_) host_.Tell(UnreachableMessage(edits_.PictureFolder), Notice::Plain);
  // The list built at start-up stopped at the cap as a browse does: said the same way.
  if (pictures_.count >= kMaxPictureCount) host_.Tell(std::u16string(kTooManyFilesMessage), Notice::Plain);
}

void DialogModel::Save() {
  // The dialog shows defaults in place of what the file holds: writing them
  // would put them over the user's settings, even once the file can be read.
  if (read_.failed()) {
    host_.Tell(UnreadSaveMessage(read_), Notice::Warning);
    return;
  }
  // Both successful outcomes ask for the close, which follows when OnButtonUp ends. The other two
  // leave the dialog open with its edits intact, so the user can choose another folder or try
  // again.
  const SaveOutcome outcome = host_.Save(edits_);
  switch (outcome.result) {
    case SaveResult::Saved: closeWanted_ = true; break;
    case SaveResult::SavedPerUser:
      // Said once, so that nobody edits the file beside the saver in vain later.
      host_.Tell(MessageFor(outcome, host_.PerUserSettingsFile()), Notice::Information);
      closeWanted_ = true;
      break;
    case SaveResult::Unstorable:
    case SaveResult::Failed: host_.Tell(MessageFor(outcome), Notice::Warning); break;
  }
}

void DialogModel::OnCloseRequest() {
  closeWanted_ = true;
  if (!busy_) EndBusy();  // otherwise the running handler closes when it ends
}

void DialogModel::OnLinkUp() { host_.OpenAddress(); }

// Remembers the control without bringing up the mark. Once a key has shown the mark it stays on,
// and a click then moves it, which is why only that case publishes.
void DialogModel::OnPointerDown(Focus where) {
  if (focus_ == where) return;
  focus_ = where;
  if (markShown_) Publish();
}

void DialogModel::OnTick() {
  // Uniform in [0, 1) from the generator's 32 bits, the same on every platform.
  view_.linkColour = link_.Tick([this] { return double(linkRandom_()) / 4294967296.0; });
  Publish();
}

bool DialogModel::OnKeyDown(Key key, bool shift) {
  if (key == Key::Escape) {  // the cancel button, clicked
    // Goes through the button's guard: while a handler is busy both calls return at once, and the
    // key still counts as taken.
    OnButtonDown(3);
    OnButtonUp(3);
    return true;
  }
  if (key == Key::Tab) {
    const FocusStop stop = NextStop(focus_ ? std::optional(focus_->stop) : std::nullopt, shift);
    // Inside a pair the mark starts at the selected option.
    const int16_t selected = stop == FocusStop::OrderOptions ? edits_.RandomOrder
                             : stop == FocusStop::SizeOptions ? edits_.SizeMode
                                                               : 0;
    focus_ = Focus{stop, selected == 1 ? 1 : 0};
    markShown_ = true;
    Publish();
    return true;
  }
  if (!focus_) return false;
  if (!markShown_) {  // the first key after the mouse shows where the keyboard is
    markShown_ = true;
    Publish();
  }
  if (key == Key::Space || key == Key::Enter) return OnPress(key);
  return OnArrow(key);
}

bool DialogModel::OnArrow(Key key) {
  Focus& f = focus_.value();
  switch (f.stop) {
    case FocusStop::OrderOptions:
    case FocusStop::SizeOptions: {
      if (key != Key::Left && key != Key::Right && key != Key::Up && key != Key::Down) return false;
      if (busy_) return true;  // the marks do nothing while a listing runs
      // Two options: either way is the other one, and it is selected.
      f.option ^= 1;
      OnOption(f.stop == FocusStop::OrderOptions ? OptionPair::Order : OptionPair::Size, f.option);
      return true;
    }
    case FocusStop::CutBar:
    case FocusStop::DegreeBar: {
      const Bar bar = f.stop == FocusStop::CutBar ? Bar::Cut : Bar::Degree;
      const ScrollRange& r = bar == Bar::Cut ? kCutBarRange : kDegreeBarRange;
      const int now = bar == Bar::Cut ? edits_.EmergeCuts : edits_.EmergeDegree;
      int v = now;
      switch (key) {
        case Key::Left: case Key::Up: v -= 1; break;
        case Key::Right: case Key::Down: v += 1; break;
        case Key::PageUp: v -= r.largeChange; break;
        case Key::PageDown: v += r.largeChange; break;
        case Key::Home: v = r.min; break;
        case Key::End: v = r.max; break;
        default: return false;
      }
      v = std::clamp(v, int(r.min), int(r.max));
      // As on the bar itself: a step that does not move the thumb changes nothing.
      if (v != now) OnBar(bar, v);
      return true;
    }
    case FocusStop::List: {
      ListStep step;
      switch (key) {
        case Key::Up: step = ListStep::Previous; break;
        case Key::Down: step = ListStep::Next; break;
        case Key::PageUp: step = ListStep::PagePrevious; break;
        case Key::PageDown: step = ListStep::PageNext; break;
        case Key::Home: step = ListStep::First; break;
        case Key::End: step = ListStep::Last; break;
        default: return false;
      }
      host_.StepList(step);
      return true;
    }
    default: return false;
  }
}

bool DialogModel::OnPress(Key key) {
  const Focus f = *focus_;
  if (f.stop == FocusStop::OrderOptions || f.stop == FocusStop::SizeOptions) {
    OnOption(f.stop == FocusStop::OrderOptions ? OptionPair::Order : OptionPair::Size, f.option);
    return true;
  }
  if (const int k = KindOfStop(f.stop); k >= 0) {
    OnKind(k);
    return true;
  }
  if (const int b = ButtonOfStop(f.stop); b >= 0) {
    OnButtonDown(b);
    // Enter presses and releases in one go. Space leaves the plate down and remembers the button
    // for OnKeyUp.
    if (key == Key::Enter)
      OnButtonUp(b);
    else
      keyPressedButton_ = b;
    return true;
  }
  if (f.stop == FocusStop::Link) {
    if (key == Key::Enter)
      OnLinkUp();
    else
      keyPressedLink_ = true;
    return true;
  }
  return false;
}

bool DialogModel::OnKeyUp(Key key) {
  if (key != Key::Space) return false;
  if (keyPressedButton_ >= 0) {
    const int b = keyPressedButton_;
    // Forgotten before the release, because OnButtonUp lets other events run and a further key-up
    // among them must not release the button again.
    keyPressedButton_ = -1;
    OnButtonUp(b);  // like the mouse: the button that took the press takes the release
    return true;
  }
  if (keyPressedLink_) {
    keyPressedLink_ = false;
    OnLinkUp();
    return true;
  }
  return false;
}

void DialogModel::EndBusy() {
  if (closeWanted_ && !busy_) {
    // Cleared before the call, so one request leads to one Close even if closing comes back here.
    closeWanted_ = false;
    host_.Close();
  }
}

// Takes the row's text because the list box sorts its rows, so selectedRow is no index into
// view_.rows; it only tells whether something is selected.
std::u16string DialogModel::PreviewPath(int selectedRow, const std::u16string& rowText) const {
  if (selectedRow < 0) return {};
  return edits_.PictureFolder + u"\\" + rowText;
}

// Rounding is for the label alone, for example "640 * 480"; the thumbnail is worked out from the
// unrounded measures.
Thumbnail DialogModel::OnPictureMeasured(double w, double h, double limit) {
  view_.preSizeText = NumberText(RoundHalfEven(w)) + u" * " + NumberText(RoundHalfEven(h));
  Publish();
  return ThumbnailSize(w, h, limit);
}

std::u16string DialogModel::CauseText(FileProblem problem) {
  switch (problem) {
    case FileProblem::InUse: return u"ほかのﾌﾟﾛｸﾞﾗﾑがこのﾌｧｲﾙを使用中です。";
    case FileProblem::Denied: return u"このﾌｧｲﾙへのｱｸｾｽが許可されていません。";
    case FileProblem::IsFolder: return u"同じ名前のﾌｫﾙﾀﾞがあります。";
    case FileProblem::TooLarge: return u"ﾌｧｲﾙが大きすぎます。";
    case FileProblem::NoMemory: return u"ﾒﾓﾘが足りません。";
    case FileProblem::Full: return u"ﾃﾞｨｽｸの空き容量が足りません。";
    case FileProblem::Failed: return u"ﾌｧｲﾙの読み書き中にｴﾗｰが起きました。";
    case FileProblem::None:
    case FileProblem::Missing: break;
  }
  return {};
}

std::u16string DialogModel::UnreachableMessage(const std::u16string& folder) {
  return u"ﾌｫﾙﾀﾞが見つかりません。\n" + folder +
         u"\n\nﾄﾞﾗｲﾌﾞやﾈｯﾄﾜｰｸにつながると、このﾌｫﾙﾀﾞの画像をまた表示します。ﾌｫﾙﾀﾞの設定はそのまま残します。";
}

// The text promises that the set button will not rewrite the file. The early return in Save keeps
// that promise, so the two must change together.
std::u16string DialogModel::ReadMessage(const SettingsRead& read) {
  if (!read.failed()) return {};
  return u"設定ﾌｧｲﾙを読み込めませんでした。\n" + read.file + u"\n" + CauseText(read.problem) +
         u"\n\n表示しているのは初期値です。このまま「設定」を押しても、ﾌｧｲﾙは書き換えません。";
}

std::u16string DialogModel::UnreadSaveMessage(const SettingsRead& read) {
  if (!read.failed()) return {};
  return u"設定ﾌｧｲﾙを読み込めなかったため、設定は保存されていません。\n" + read.file + u"\n" +
         CauseText(read.problem) + u"\n\n読み込めるようになってから、設定画面を開き直してください。";
}

// perUserFile matters only for SavedPerUser; the other outcomes ignore it.
std::u16string DialogModel::MessageFor(const SaveOutcome& outcome, const std::u16string& perUserFile) {
  switch (outcome.result) {
    case SaveResult::SavedPerUser:
      return u"ｽｸﾘｰﾝｾｰﾊﾞｰと同じﾌｫﾙﾀﾞには設定ﾌｧｲﾙを書き込めないため、設定は次のﾌｧｲﾙに保存しました。\n" +
             perUserFile;
    case SaveResult::Unstorable:
      return u"このﾌｫﾙﾀﾞの名前は設定ﾌｧｲﾙに保存できない文字を含んでいます。\n"
             u"設定は保存されていません。別のﾌｫﾙﾀﾞを選んでください。";
    case SaveResult::Failed: {
      std::u16string message = u"設定ﾌｧｲﾙに書き込めませんでした。\n設定は保存されていません。";
      // Which file and why, where known.
      if (!outcome.file.empty()) message += u"\n\n" + outcome.file;
      if (const std::u16string cause = CauseText(outcome.problem); !cause.empty()) message += u"\n" + cause;
      return message;
    }
    case SaveResult::Saved: break;
  }
  return {};
}

}  // namespace sorvane::dialog
