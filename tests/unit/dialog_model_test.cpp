/*
 * Drives DialogModel without a window and checks what it shows, what it keeps as edits and what it
 * asks of its host. A test fills in the settings, the picture list and the fake folders, calls
 * Open, sends mouse, key or timer events, and then reads view(), edits() and the records of
 * FakeHost. Long work runs inside the call that started it and pumps events on the way; duringPump
 * uses that moment to act as the user in the middle of a listing. Tests on what is said at opening
 * call OnShown after Open, since the messages wait for it.
 */
#include "dialog/dialog_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "base/process_random.h"
#include "dialog/dialog_listing.h"

#include "unit/fake_file_lister.h"

using namespace sorvane;
using namespace sorvane::dialog;
using sorvane::testing::FakeFolders;

namespace {

// Stands in for the window and the system around the model. It records the requests it gets and
// answers with values the test has set beforehand.
class FakeHost : public DialogHost {
 public:
  void Show(const DialogView&) override { ++shows; }
  void ProcessPendingEvents() override {
    ++pumps;
    if (duringPump) {
      // The callable is moved into a local before it runs, because it may assign duringPump again
      // for the next pump. Called in place, that assignment would destroy the function still
      // running.
      auto f = std::move(duringPump);
      f();
    }
  }
  // An empty chosen stands for a picker the user has cancelled.
  std::u16string ChooseFolder(const std::u16string& startAt) override {
    pickerStarts.push_back(startAt);
    return chosen;
  }
  // The attempt is recorded whatever the outcome, so a failed save also leaves an entry in saved.
  SaveOutcome Save(const Settings& v) override {
    saved.push_back(v);
    return saveOutcome;
  }
  void Tell(const std::u16string& m, Notice n) override {
    told.push_back(m);
    notices.push_back(n);
  }
  std::u16string PerUserSettingsFile() override { return u"C:\\Users\\u\\AppData\\Roaming\\Sorvane\\Sorvane.ini"; }
  void Close() override { ++closes; }
  void StepList(ListStep step) override { steps.push_back(step); }
  void OpenAddress() override { ++opened; }
  std::vector<std::u16string> ImagingPatterns() override {
    ++patternQuestions;
    return imagingPatterns;
  }

  int shows = 0, pumps = 0, closes = 0, opened = 0, patternQuestions = 0;
  // Each pattern starts with its own backslash, ready to follow a folder.
  std::vector<std::u16string> imagingPatterns = {u"\\*.png", u"\\*.tif", u"\\*.tiff"};
  std::vector<ListStep> steps;
  std::function<void()> duringPump;  // what the user does while events are processed
  std::u16string chosen;
  std::vector<std::u16string> pickerStarts;
  SaveOutcome saveOutcome = SaveResult::Saved;
  std::vector<Settings> saved;
  std::vector<std::u16string> told;
  std::vector<Notice> notices;
};

// A starting point with marks that can be shown and bars within their ranges: size option 1, the
// kinds on, 20 cuts and strength 100, which is the top of its bar. RandomOrder is left as Settings
// has it, and the tests count on 0 there.
Settings Defaults() {
  Settings s;
  s.SizeMode = 1;
  for (auto& k : s.KindEnabled) k = 1;
  s.EmergeCuts = 20;
  s.EmergeDegree = 100;
  return s;
}

// One dialog with its surroundings. Opening is a separate step so that a test can change the
// settings, list or folders first.
struct Dialog {
  Settings settings = Defaults();
  PictureList pictures;
  FakeFolders fs;
  FakeHost host;
  // Members are built in the order they are declared, so fs and host must stay above the model
  // that is constructed from them.
  DialogModel model{fs, host};
  SettingsRead read;
  void Open() { model.Open(settings, pictures, read); }
  const DialogView& view() const { return model.view(); }
  const Settings& edits() const { return model.edits(); }
};

TEST(DialogModel, OpensWithTheSettingsAndTheListShown) {
  Dialog d;
  d.settings.PictureFolder = u"C:\\p";
  // Entry 0 is a blank, and the pictures are numbered from 1. With a count of 2 the rows come from
  // entries 1 and 2, and the stale entry after them must not show.
  d.pictures.files = {u"", u"C:\\p\\a.bmp", u"C:\\p\\b.jpg", u"C:\\p\\stale.gif"};
  d.pictures.count = 2;
  d.Open();
  EXPECT_EQ(d.view().orderMarks[0], 1);
  EXPECT_EQ(d.view().orderMarks[1], 0);
  EXPECT_EQ(d.view().sizeMarks[0], 0);
  EXPECT_EQ(d.view().sizeMarks[1], 1);
  EXPECT_EQ(d.view().rows, (std::vector<std::u16string>{u"a.bmp", u"b.jpg"}));
  EXPECT_EQ(d.view().countText, u"2");
  EXPECT_EQ(d.view().folderText, u"C:\\p");
  EXPECT_EQ(d.view().preSizeText, u"");
  for (int k = 0; k < kKindCount; ++k) EXPECT_EQ(d.view().kindMarks[k], 1);
  EXPECT_EQ(d.view().cutValue, 20);
  EXPECT_EQ(d.view().cutText, u"20");
  EXPECT_EQ(d.view().degValue, 100);
  EXPECT_EQ(d.view().degText, u"100");
}

TEST(DialogModel, AnEmptyListLeavesTheCounterEmptyNotZero) {
  Dialog d;
  d.Open();
  EXPECT_TRUE(d.view().rows.empty());
  // The counter stays blank for a list that is empty at opening; a browse that finds nothing shows
  // "0" instead.
  EXPECT_EQ(d.view().countText, u"");
}

std::u16string NumberText(int v) {
  const std::string s = std::to_string(v);
  // The digits and the minus sign are plain ASCII, so widening character by character gives
  // correct UTF-16.
  return std::u16string(s.begin(), s.end());
}

TEST(DialogModel, StoredValuesOutsideTheirRangesShowAsStored) {
  struct Case { int16_t order, size, kind, cuts, degree; int cutBar, degBar; };
  // The last two numbers are where the bars must stand. In the first case 5 cuts put the bar at
  // its lower end 10 and strength 120 puts it at 100, while the texts still read "5" and "120".
  const Case cases[] = {{2, -1, 3, 5, 120, 10, 100}, {7, 5, -1, 61, 49, 60, 50}, {0, 0, 0, -3, 0, 10, 50}};
  for (const auto& c : cases) {
    Dialog d;
    d.settings.RandomOrder = c.order;
    d.settings.SizeMode = c.size;
    d.settings.KindEnabled[2] = c.kind;
    d.settings.EmergeCuts = c.cuts;
    d.settings.EmergeDegree = c.degree;
    d.Open();
    // An order other than 0 or 1 gives marks without a value, which is not the same as two marks
    // that are off.
    const bool orderShown = c.order == 0 || c.order == 1;
    EXPECT_EQ(d.view().orderMarks[0].has_value(), orderShown);
    EXPECT_EQ(d.view().sizeMarks[1].has_value(), c.size == 0 || c.size == 1);
    EXPECT_EQ(d.view().kindMarks[2].has_value(), c.kind == 0 || c.kind == 1);
    // The sign is added by hand in front of the absolute value, so -3 is expected as "-3".
    EXPECT_EQ(d.view().cutText, std::u16string(u"") + (c.cuts < 0 ? u"-" : u"") +
                                    [&] { auto s = std::to_string(std::abs(c.cuts)); return std::u16string(s.begin(), s.end()); }());
    EXPECT_EQ(d.view().cutValue, c.cutBar);
    EXPECT_EQ(d.view().degValue, c.degBar);
    EXPECT_EQ(d.view().degText, NumberText(c.degree));
  }
}

TEST(DialogModel, OptionPairsSelectOneAndStoreItsIndex) {
  Dialog d;
  d.settings.RandomOrder = 2;  // shows neither mark
  d.Open();
  // The stored 2 left both marks without a value; choosing one option must set both, one on and
  // the other off.
  d.model.OnOption(OptionPair::Order, 1);
  EXPECT_EQ(d.edits().RandomOrder, 1);
  EXPECT_EQ(d.view().orderMarks[1], 1);
  EXPECT_EQ(d.view().orderMarks[0], 0);
  d.model.OnOption(OptionPair::Order, 1);  // again: nothing changes
  EXPECT_EQ(d.edits().RandomOrder, 1);
  d.model.OnOption(OptionPair::Size, 0);
  EXPECT_EQ(d.edits().SizeMode, 0);
  EXPECT_EQ(d.view().sizeMarks[0], 1);
  EXPECT_EQ(d.view().sizeMarks[1], 0);
}

TEST(DialogModel, AKindSwitchRescansAnExistingFolder) {
  Dialog d;
  d.fs.Add(u"C:\\p", u"b.gif");
  d.fs.Add(u"C:\\p", u"a.bmp");
  d.settings.PictureFolder = u"C:\\p";
  d.Open();
  // The folder exists, so the switch scans it again at once; without BMP only b.gif is left.
  d.model.OnKind(0);  // BMP off
  EXPECT_EQ(d.edits().KindEnabled[0], 0);
  EXPECT_EQ(d.view().kindMarks[0], 0);
  EXPECT_EQ(d.view().rows, (std::vector<std::u16string>{u"b.gif"}));
  EXPECT_EQ(d.view().countText, u"1");
  // A switch pumps events once, with no extra pump for the files its scan finds.
  EXPECT_EQ(d.host.pumps, 1);
  d.model.OnKind(0);  // and on again
  EXPECT_EQ(d.edits().KindEnabled[0], 1);
  // b.gif was added to the fake folder first, so this order can only come from sorting.
  EXPECT_EQ(d.view().rows, (std::vector<std::u16string>{u"a.bmp", u"b.gif"}));  // sorted by the scan
  EXPECT_EQ(d.model.pictures().count, 2);
}

TEST(DialogModel, TheFifthKindSwitchesLikeTheOthersAndListsPngAndTiff) {
  Dialog d;
  d.fs.Add(u"C:\\p", u"b.tif");
  d.fs.Add(u"C:\\p", u"a.png");
  d.fs.Add(u"C:\\p", u"c.gif");
  d.settings.PictureFolder = u"C:\\p";
  d.settings.KindEnabled[4] = 0;
  d.Open();
  EXPECT_EQ(d.view().kindMarks[4], 0);
  d.model.OnKind(4);
  EXPECT_EQ(d.edits().KindEnabled[4], 1);
  EXPECT_EQ(d.view().kindMarks[4], 1);
  EXPECT_EQ(d.view().rows, (std::vector<std::u16string>{u"a.png", u"b.tif", u"c.gif"}));
  EXPECT_EQ(d.view().countText, u"3");
  d.model.OnKind(4);
  EXPECT_EQ(d.view().kindMarks[4], 0);
  EXPECT_EQ(d.view().rows, (std::vector<std::u16string>{u"c.gif"}));
  // The kind was off at opening, and of the two clicks only the first switched it on, which makes
  // one question in all.
  EXPECT_EQ(d.host.patternQuestions, 1) << "the system is asked only while the kind is on";
  // A browse lists them too, in the order found: the classic kinds first.
  d.model.OnKind(4);
  d.host.chosen = u"C:\\p";
  d.model.OnButtonUp(0);
  // A browse keeps the order in which the searches find files, so c.gif precedes a.png here,
  // although the scan after a switch put a.png first.
  EXPECT_EQ(d.view().rows, (std::vector<std::u16string>{u"c.gif", u"a.png", u"b.tif"}));
  EXPECT_EQ(d.view().countText, u"3");
}

TEST(DialogModel, AKindSwitchFindingNothingEmptiesListAndCounter) {
  Dialog d;
  d.fs.Add(u"C:\\p", u"only.gif");
  d.settings.PictureFolder = u"C:\\p";
  d.Open();
  // GIF is the only kind present, so switching it off leaves nothing. The counter goes blank, as
  // at opening, and does not show the "0" of an empty browse.
  d.model.OnKind(1);
  EXPECT_TRUE(d.view().rows.empty());
  EXPECT_EQ(d.view().countText, u"");
}

TEST(DialogModel, AKindSwitchWithoutAFolderChangesOnlyTheFlag) {
  // One folder text is empty and the other names a folder the fake does not have. Neither can be
  // scanned, so the list from before must survive the click.
  for (const char16_t* folder : {u"", u"C:\\gone"}) {
    Dialog d;
    d.pictures.files = {u"", u"C:\\old\\x.bmp"};
    d.pictures.count = 1;
    d.settings.PictureFolder = folder;
    d.settings.KindEnabled[3] = 7;  // not 0 or 1: shows no mark, a click flips its lowest bit
    d.Open();
    const auto rowsBefore = d.view().rows;
    d.model.OnKind(3);
    // 7 with its lowest bit flipped is 6, still neither 0 nor 1, so the mark stays without a
    // value.
    EXPECT_EQ(d.edits().KindEnabled[3], 6);
    EXPECT_FALSE(d.view().kindMarks[3].has_value());
    EXPECT_EQ(d.view().rows, rowsBefore);
    EXPECT_EQ(d.view().countText, u"1");
    EXPECT_EQ(d.model.pictures().count, 1);
  }
}

TEST(DialogModel, ButtonsActOnReleaseAfterTheRaisedPlateIsPainted) {
  Dialog d;
  d.Open();
  d.model.OnButtonDown(3);
  EXPECT_TRUE(d.view().buttonPressed[3]);
  // This runs inside OnButtonUp, between raising the plate and acting. Were the plate raised only
  // afterwards, the user would see it pressed for as long as the action takes.
  d.host.duringPump = [&] { EXPECT_FALSE(d.view().buttonPressed[3]) << "raised before the action"; };
  d.model.OnButtonUp(3);
  EXPECT_EQ(d.host.closes, 1);
  EXPECT_TRUE(d.host.saved.empty()) << "cancel writes nothing";
}

TEST(DialogModel, SetSavesTheShownValuesAndCloses) {
  Dialog d;
  d.settings.PictureFolder = u"C:\\p";
  d.Open();
  d.model.OnOption(OptionPair::Order, 1);
  d.model.OnBar(Bar::Cut, 33);
  d.model.OnBar(Bar::Degree, 70);
  EXPECT_EQ(d.view().cutText, u"33");
  // Button 2 sets and saves. The other buttons are 0 for browsing, 1 for clearing and 3 for
  // cancelling.
  d.model.OnButtonUp(2);
  ASSERT_EQ(d.host.saved.size(), 1u);
  const Settings& s = d.host.saved[0];
  EXPECT_EQ(s.RandomOrder, 1);
  EXPECT_EQ(s.EmergeCuts, 33);
  EXPECT_EQ(s.EmergeDegree, 70);
  EXPECT_EQ(s.PictureFolder, u"C:\\p");
  EXPECT_EQ(d.host.closes, 1);
  // The emergence values in memory stay; only the file takes the bars.
  EXPECT_EQ(d.settings.EmergeCuts, 20);
}

TEST(DialogModel, ClearThenSetStoresAnEmptyFolder) {
  Dialog d;
  d.settings.PictureFolder = u"C:\\p";
  d.pictures.files = {u"", u"C:\\p\\a.bmp"};
  d.pictures.count = 1;
  d.Open();
  // Clearing empties what the dialog shows and the folder to be saved, but not the picture list
  // behind it.
  d.model.OnButtonUp(1);
  EXPECT_TRUE(d.view().rows.empty());
  EXPECT_EQ(d.view().folderText, u"");
  EXPECT_EQ(d.view().countText, u"");
  EXPECT_EQ(d.model.pictures().count, 1) << "the picture list is not changed";
  d.model.OnButtonUp(2);
  ASSERT_EQ(d.host.saved.size(), 1u);
  EXPECT_EQ(d.host.saved[0].PictureFolder, u"");
}

TEST(DialogModel, AFailedSaveIsToldAndTheDialogStays) {
  for (SaveResult outcome : {SaveResult::Failed, SaveResult::Unstorable}) {
    Dialog d;
    // The plain result converts to a SaveOutcome that names no file and no cause, so the message
    // is just the fixed text for that result.
    d.host.saveOutcome = outcome;
    d.Open();
    d.model.OnButtonUp(2);
    EXPECT_EQ(d.host.closes, 0);
    ASSERT_EQ(d.host.told.size(), 1u);
    EXPECT_EQ(d.host.told[0], DialogModel::MessageFor(outcome));
    EXPECT_FALSE(d.host.told[0].empty());
    // A second try that succeeds closes.
    d.host.saveOutcome = SaveResult::Saved;
    d.model.OnButtonUp(2);
    EXPECT_EQ(d.host.closes, 1);
  }
  EXPECT_NE(DialogModel::MessageFor(SaveResult::Failed), DialogModel::MessageFor(SaveResult::Unstorable));
}

TEST(DialogModel, BrowseListsTheChosenFolderAndCountsAsItGoes) {
  Dialog d;
  d.fs.Add(u"D:\\new", u"z.bmp");
  d.fs.Add(u"D:\\new", u"y.gif");
  d.host.chosen = u"D:\\new";
  d.Open();
  d.model.OnButtonUp(0);
  EXPECT_EQ(d.view().folderText, u"D:\\new");
  // z.bmp comes before y.gif because BMP is searched first; a browse does not sort by name.
  EXPECT_EQ(d.view().rows, (std::vector<std::u16string>{u"z.bmp", u"y.gif"}));
  EXPECT_EQ(d.view().countText, u"2");
  EXPECT_EQ(d.host.pumps, 3);  // the release, then once per file found
}

TEST(DialogModel, AnEmptyBrowseShowsZero) {
  Dialog d;
  // The folder must exist for the fake, or the model could treat it as out of reach and not as
  // empty.
  d.fs.MakeFolder(u"D:\\empty");
  d.fs.Add(u"C:\\p", u"a.bmp");
  d.settings.PictureFolder = u"C:\\p";
  d.pictures.files = {u"", u"C:\\p\\a.bmp"};
  d.pictures.count = 1;
  d.host.chosen = u"D:\\empty";
  d.Open();
  d.model.OnButtonUp(0);
  EXPECT_TRUE(d.view().rows.empty());
  EXPECT_EQ(d.view().countText, u"0");
  EXPECT_EQ(d.view().folderText, u"D:\\empty");
}

// The picker opens where the user already is, and backing out of it is no edit.
TEST(DialogModel, ThePickerStartsAtTheFolderAndACancelChangesNothing) {
  // A folder that can be reached, one that cannot and none at all: the picker is given the stored
  // text in each case.
  for (const char16_t* folder : {u"C:\\p", u"Q:\\写真", u""}) {
    Dialog d;
    d.fs.Add(u"C:\\p", u"a.bmp");
    d.settings.PictureFolder = folder;
    if (d.settings.PictureFolder == u"C:\\p") {
      d.pictures.files = {u"", u"C:\\p\\a.bmp"};
      d.pictures.count = 1;
    }
    d.Open();
    // This has to be a copy. view() returns a reference to the live view, which would match itself
    // whatever the click changed.
    const DialogView before = d.view();
    d.host.chosen.clear();  // cancelled
    d.model.OnButtonUp(0);
    // Comparing the whole vector also proves that the picker was opened exactly once.
    EXPECT_EQ(d.host.pickerStarts, std::vector<std::u16string>{folder});
    EXPECT_EQ(d.view().folderText, before.folderText);
    EXPECT_EQ(d.view().rows, before.rows);
    EXPECT_EQ(d.view().countText, before.countText);
    d.model.OnButtonUp(2);
    ASSERT_EQ(d.host.saved.size(), 1u);
    EXPECT_EQ(d.host.saved[0].PictureFolder, folder);
  }
}

// A disk that is not plugged in: the folder is shown, said to be out of reach,
// counted as empty, and saved back exactly as stored.
TEST(DialogModel, AFolderThatCannotBeReachedIsShownToldAndSavedBackUnchanged) {
  Dialog d;
  // The fake has no such folder, which is how it plays a drive that is missing.
  d.settings.PictureFolder = u"Q:\\写真";
  d.Open();
  d.model.OnShown();
  EXPECT_EQ(d.view().folderText, u"Q:\\写真");
  // This "0" differs from the blank counter of a reachable folder without pictures, which the next
  // test checks.
  EXPECT_EQ(d.view().countText, u"0");
  EXPECT_TRUE(d.view().rows.empty());
  ASSERT_EQ(d.host.told.size(), 1u);
  EXPECT_EQ(d.host.told[0], DialogModel::UnreachableMessage(u"Q:\\写真"));
  EXPECT_NE(d.host.told[0].find(u"Q:\\写真"), std::u16string::npos);
  EXPECT_EQ(d.host.notices[0], Notice::Plain);
  d.model.OnKind(0);  // nothing to rescan there: the folder stays
  d.model.OnButtonUp(2);
  ASSERT_EQ(d.host.saved.size(), 1u);
  EXPECT_EQ(d.host.saved[0].PictureFolder, u"Q:\\写真");
}

TEST(DialogModel, AReachableOrEmptyFolderIsNotTold) {
  for (const char16_t* folder : {u"C:\\p", u""}) {
    Dialog d;
    // A file that matches no kind makes the folder exist while the list stays empty.
    d.fs.Add(u"C:\\p", u"notes.txt");  // reachable, and no picture in it
    d.settings.PictureFolder = folder;
    d.Open();
    d.model.OnShown();
    EXPECT_TRUE(d.host.told.empty());
    EXPECT_EQ(d.view().countText, u"");
  }
}

// A list the start-up scan filled to the cap says so as a browse that reaches it does.
TEST(DialogModel, AListAtTheCapIsToldOnOpeningAndAfterAKindSwitch) {
  Dialog d;
  d.settings.PictureFolder = u"C:\\big";
  // Two files beyond the cap make sure that the scan is cut off and does not just happen to fit.
  for (int i = 0; i < kMaxPictureCount + 2; ++i) {
    const std::string name = std::to_string(i) + ".bmp";
    d.fs.Add(u"C:\\big", std::u16string(name.begin(), name.end()));
  }
  // Fills the list with the same scan that runs at start-up, so that Open receives a list already
  // at the cap.
  ScanPictureFolder(d.settings.PictureFolder, d.settings.KindEnabled, {}, d.pictures, d.fs);
  ASSERT_EQ(d.pictures.count, kMaxPictureCount);
  d.Open();
  d.model.OnShown();
  EXPECT_EQ(d.view().countText, u"32767");
  EXPECT_EQ(d.host.told, std::vector<std::u16string>{std::u16string(kTooManyFilesMessage)});
  d.model.OnKind(1);  // no gif among them: the bitmaps still fill the list
  // The rescan after the switch reaches the cap again and is told again, so one message from
  // OnShown and one from the click make two.
  EXPECT_EQ(d.host.told.size(), 2u);
  EXPECT_EQ(d.view().countText, u"32767");
}

TEST(DialogModel, WhileAListingRunsButtonsAndMarksDoNothingAndClosingWaits) {
  Dialog d;
  for (auto n : {u"a.bmp", u"b.bmp", u"c.bmp"}) d.fs.Add(u"D:\\f", n);
  d.host.chosen = u"D:\\f";
  d.Open();
  int pumps = 0;
  std::function<void()> user = [&] {
    // The first pump belongs to the release of the button, before the listing starts; the second
    // comes once a.bmp has been counted.
    if (++pumps == 2) {  // inside the listing, after its first file
      EXPECT_TRUE(d.model.busy());
      d.model.OnOption(OptionPair::Order, 1);
      d.model.OnKind(0);
      d.model.OnButtonDown(2);
      d.model.OnButtonUp(2);
      d.model.OnButtonUp(3);
      // Unlike the clicks above, which are dropped, a close request is remembered. It stops the
      // listing and is carried out after it, so the dialog is not closed while its own work is
      // still running.
      d.model.OnCloseRequest();
      EXPECT_EQ(d.host.closes, 0) << "not while the listing runs";
    }
    // The host has moved the function out to run it, so it has to be put back for the next pump.
    d.host.duringPump = user;
  };
  d.host.duringPump = user;
  d.model.OnButtonUp(0);
  EXPECT_EQ(d.edits().RandomOrder, 0);
  EXPECT_EQ(d.edits().KindEnabled[0], 1);
  EXPECT_FALSE(d.view().buttonPressed[2]);
  EXPECT_TRUE(d.host.saved.empty());
  EXPECT_EQ(d.host.closes, 1) << "the close box takes effect once the listing has ended";
  EXPECT_LT(d.view().rows.size(), 3u) << "the listing stopped early for the close";
}

TEST(DialogModel, TheCloseBoxClosesAtOnceWhenIdle) {
  Dialog d;
  d.Open();
  d.model.OnCloseRequest();
  EXPECT_EQ(d.host.closes, 1);
  EXPECT_TRUE(d.host.saved.empty());
}

TEST(DialogModel, APreviewShowsTheSizeAndGivesTheThumbnail) {
  Dialog d;
  d.settings.PictureFolder = u"C:\\p";
  d.Open();
  // Row -1 means that nothing is selected and gives no path, whatever name comes with it.
  EXPECT_EQ(d.model.PreviewPath(-1, u"x"), u"");
  EXPECT_EQ(d.model.PreviewPath(0, u"a.jpg"), u"C:\\p\\a.jpg");
  // The longer side is brought to the limit of 100 and the other follows: 480 * 100 / 640 = 75.
  // The text shows the picture's own size, not that of the thumbnail.
  const Thumbnail t = d.model.OnPictureMeasured(640, 480, 100);
  EXPECT_EQ(d.view().preSizeText, u"640 * 480");
  EXPECT_EQ(t.pixelWidth, 100);
  EXPECT_EQ(t.pixelHeight, 75);
}

// --- the keyboard ---------------------------------------------------------

// One key: pressed and released, or only one of the two.
struct Stroke {
  Key key;
  bool shift = false;
  enum How { Both, Down, Up } how = Both;
};

// Both sends the press and then the release. Down or Up alone lets a test look at the state while
// a key is held.
void Type(Dialog& d, const std::vector<Stroke>& keys) {
  for (const Stroke& k : keys) {
    if (k.how != Stroke::Up) d.model.OnKeyDown(k.key, k.shift);
    if (k.how != Stroke::Down) d.model.OnKeyUp(k.key);
  }
}

std::vector<Stroke> Tabs(int n) { return std::vector<Stroke>(size_t(n), Stroke{Key::Tab}); }

// The left side is taken by value, so the keys are appended to a copy and the sequences can be
// chained in the table below.
std::vector<Stroke> operator+(std::vector<Stroke> a, const std::vector<Stroke>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(DialogModel, TabWalksTheControlsInReadingOrderAndRoundTheEnds) {
  Dialog d;
  d.Open();
  EXPECT_FALSE(d.view().focus.has_value()) << "no mark before the keyboard is used";
  std::vector<FocusStop> seen;
  // One press more than there are stops, so the last one has to come round to the first again.
  for (size_t i = 0; i < kFocusStopCount + 1; ++i) {
    EXPECT_TRUE(d.model.OnKeyDown(Key::Tab, false));
    seen.push_back(d.view().focus->stop);
  }
  EXPECT_EQ(seen.front(), FocusStop::OrderOptions);
  EXPECT_EQ(seen[kFocusStopCount - 1], FocusStop::Link);
  EXPECT_EQ(seen.back(), FocusStop::OrderOptions) << "round the end";
  // The focus stands on the first stop here, so a single step back must go round to the link.
  d.model.OnKeyDown(Key::Tab, true);
  EXPECT_EQ(d.view().focus->stop, FocusStop::Link) << "Shift+Tab goes back round the start";
  d.model.OnKeyDown(Key::Tab, true);
  EXPECT_EQ(d.view().focus->stop, FocusStop::Cancel);

  Dialog fresh;
  fresh.Open();
  fresh.model.OnKeyDown(Key::Tab, true);
  EXPECT_EQ(fresh.view().focus->stop, FocusStop::Link) << "the first Shift+Tab takes the last control";
}

// Key sequences against a dialog opened on a folder of two pictures, with the
// order sequential and the size fitted, 20 cuts and strength 100.
TEST(DialogModel, KeySequencesReachWhatTheMouseReaches) {
  struct Case {
    const char* what;
    std::vector<Stroke> keys;
    std::function<void(const Dialog&)> check;
  };
  const Case cases[] = {
      {"Tab, Right selects random", Tabs(1) + std::vector<Stroke>{{Key::Right}},
       [](const Dialog& d) {
         EXPECT_EQ(d.edits().RandomOrder, 1);
         EXPECT_EQ(d.view().orderMarks[1], 1);
         EXPECT_EQ(d.view().orderMarks[0], 0);
         // The focus moves with the selection, so it now names option 1 of the pair.
         EXPECT_EQ(d.view().focus, (Focus{FocusStop::OrderOptions, 1}));
       }},
      {"the arrows go round a pair", Tabs(1) + std::vector<Stroke>{{Key::Down}, {Key::Down}, {Key::Up}},
       [](const Dialog& d) { EXPECT_EQ(d.edits().RandomOrder, 1); }},
      {"Tab Tab, Up selects own size", Tabs(2) + std::vector<Stroke>{{Key::Up}},
       [](const Dialog& d) {
         EXPECT_EQ(d.edits().SizeMode, 0);
         EXPECT_EQ(d.view().sizeMarks[0], 1);
       }},
      {"Space on the selected option changes nothing", Tabs(2) + std::vector<Stroke>{{Key::Space}},
       [](const Dialog& d) { EXPECT_EQ(d.edits().SizeMode, 1); }},
      {"a bar steps by one", Tabs(3) + std::vector<Stroke>{{Key::Right}, {Key::Right}, {Key::Down}, {Key::Left}},
       [](const Dialog& d) {
         // From 20: two steps right and one down add 3, and one step left takes 1 away, which
         // gives 22.
         EXPECT_EQ(d.edits().EmergeCuts, 22);
         EXPECT_EQ(d.view().cutValue, 22);
         EXPECT_EQ(d.view().cutText, u"22");
       }},
      {"a bar pages by its large change", Tabs(3) + std::vector<Stroke>{{Key::PageDown}} + Tabs(1) +
                                              std::vector<Stroke>{{Key::PageUp}, {Key::PageUp}},
       [](const Dialog& d) {
         // The large changes are 2 and 10: one page from 20 is 22, and two pages back from 100 are
         // 80.
         EXPECT_EQ(d.edits().EmergeCuts, 22);
         EXPECT_EQ(d.edits().EmergeDegree, 80);
         EXPECT_EQ(d.view().degText, u"80");
       }},
      {"Home and End take the ends, and the ends hold",
       Tabs(3) + std::vector<Stroke>{{Key::End}, {Key::Right}, {Key::PageDown}} + Tabs(1) +
           std::vector<Stroke>{{Key::Home}, {Key::Left}},
       [](const Dialog& d) {
         // End goes to 60, and the two steps after it must not pass that; Home goes to 50, and
         // Left stays there.
         EXPECT_EQ(d.edits().EmergeCuts, 60);
         EXPECT_EQ(d.edits().EmergeDegree, 50);
       }},
      {"Space on a kind switches it and lists again", Tabs(7) + std::vector<Stroke>{{Key::Space}},
       [](const Dialog& d) {
         EXPECT_EQ(d.edits().KindEnabled[0], 0);
         EXPECT_EQ(d.view().kindMarks[0], 0);
         EXPECT_EQ(d.view().rows, (std::vector<std::u16string>{u"b.gif"}));
       }},
      {"Enter on the last kind switches WMF", Tabs(10) + std::vector<Stroke>{{Key::Enter}},
       [](const Dialog& d) { EXPECT_EQ(d.edits().KindEnabled[3], 0); }},
      {"the list takes steps", Tabs(6) + std::vector<Stroke>{{Key::Down}, {Key::End}, {Key::Up}, {Key::PageDown},
                                                             {Key::PageUp}, {Key::Home}},
       [](const Dialog& d) {
         // The model does not move the selection itself. It passes each key on to the host as a
         // step, so the check is on what the host was asked.
         EXPECT_EQ(d.host.steps, (std::vector<ListStep>{ListStep::Next, ListStep::Last, ListStep::Previous,
                                                       ListStep::PageNext, ListStep::PagePrevious,
                                                       ListStep::First}));
       }},
      {"Enter on the folder button browses", Tabs(5) + std::vector<Stroke>{{Key::Enter}},
       [](const Dialog& d) {
         EXPECT_EQ(d.view().folderText, u"D:\\other");
         EXPECT_EQ(d.view().rows, (std::vector<std::u16string>{u"z.jpg"}));
       }},
      {"bars moved, Tab to set, Enter saves them",
       Tabs(3) + std::vector<Stroke>{{Key::Right}, {Key::Right}} + Tabs(1) + std::vector<Stroke>{{Key::PageUp}} +
           Tabs(9) + std::vector<Stroke>{{Key::Enter}},
       [](const Dialog& d) {
         // Two steps from 20 make 22, and one page back from 100 makes 90. With 3 + 1 + 9 tabs the
         // focus is on the set button.
         ASSERT_EQ(d.host.saved.size(), 1u);
         EXPECT_EQ(d.host.saved[0].EmergeCuts, 22);
         EXPECT_EQ(d.host.saved[0].EmergeDegree, 90);
         EXPECT_EQ(d.host.saved[0].PictureFolder, u"C:\\p");
         EXPECT_EQ(d.host.closes, 1);
       }},
      {"clear then set by keyboard stores an empty folder",
       Tabs(11) + std::vector<Stroke>{{Key::Enter}} + Tabs(2) + std::vector<Stroke>{{Key::Space}},
       [](const Dialog& d) {
         ASSERT_EQ(d.host.saved.size(), 1u);
         EXPECT_EQ(d.host.saved[0].PictureFolder, u"");
       }},
      {"the fifth kind's stop follows the clear button, and Space switches it",
       Tabs(12) + std::vector<Stroke>{{Key::Space}},
       [](const Dialog& d) {
         EXPECT_EQ(d.view().focus, (Focus{StopOfKind(int(PictureKind::Imaging))}));
         EXPECT_EQ(d.edits().KindEnabled[4], 0);
         EXPECT_EQ(d.view().kindMarks[4], 0);
         EXPECT_EQ(d.edits().KindEnabled[0], 1);
       }},
      {"Space holds the cancel plate down and cancels on release",
       std::vector<Stroke>{{Key::Tab, true}, {Key::Tab, true}, {Key::Space, false, Stroke::Down}},
       [](const Dialog& d) {
         // Only the press was sent. A button held with Space stays down and acts when the key
         // comes up, just as it does with the mouse.
         EXPECT_TRUE(d.view().buttonPressed[3]);
         EXPECT_EQ(d.host.closes, 0) << "not before the key comes up";
       }},
      {"... and the release closes without saving",
       std::vector<Stroke>{{Key::Tab, true}, {Key::Tab, true}, {Key::Space}},
       [](const Dialog& d) {
         EXPECT_FALSE(d.view().buttonPressed[3]);
         EXPECT_EQ(d.host.closes, 1);
         EXPECT_TRUE(d.host.saved.empty());
       }},
      {"Esc cancels with the focus anywhere, or none",
       std::vector<Stroke>{{Key::Escape}},
       [](const Dialog& d) {
         EXPECT_EQ(d.host.closes, 1);
         EXPECT_TRUE(d.host.saved.empty());
       }},
      {"Esc after changes leaves them unsaved", Tabs(1) + std::vector<Stroke>{{Key::Right}, {Key::Escape}},
       [](const Dialog& d) {
         EXPECT_EQ(d.host.closes, 1);
         EXPECT_TRUE(d.host.saved.empty());
       }},
      {"Enter on the link opens it once", std::vector<Stroke>{{Key::Tab, true}, {Key::Enter}},
       [](const Dialog& d) { EXPECT_EQ(d.host.opened, 1); }},
      {"Space on the link opens it on release",
       std::vector<Stroke>{{Key::Tab, true}, {Key::Space, false, Stroke::Down}},
       [](const Dialog& d) { EXPECT_EQ(d.host.opened, 0); }},
      {"Space on the link, released", std::vector<Stroke>{{Key::Tab, true}, {Key::Space}},
       [](const Dialog& d) { EXPECT_EQ(d.host.opened, 1); }},
      {"without a stop only Tab and Esc act",
       std::vector<Stroke>{{Key::Right}, {Key::Space}, {Key::Enter}, {Key::End}},
       [](const Dialog& d) {
         // With no stop chosen there is nothing for these keys to act on, and they must not bring
         // up the mark either.
         EXPECT_EQ(d.edits().RandomOrder, 0);
         EXPECT_EQ(d.edits().EmergeCuts, 20);
         EXPECT_TRUE(d.host.saved.empty());
         EXPECT_EQ(d.host.closes, 0);
         EXPECT_FALSE(d.view().focus.has_value());
       }},
  };
  for (const Case& c : cases) {
    // Adds the name of the case to a failure, which would otherwise point only at a line in a
    // lambda.
    SCOPED_TRACE(c.what);
    Dialog d;
    d.fs.Add(u"C:\\p", u"b.gif");
    d.fs.Add(u"C:\\p", u"a.bmp");
    d.fs.Add(u"D:\\other", u"z.jpg");
    d.host.chosen = u"D:\\other";
    d.settings.PictureFolder = u"C:\\p";
    // The folder, the list and the fake files agree at the start, so a change in the rows comes
    // from the keys.
    d.pictures.files = {u"", u"C:\\p\\a.bmp", u"C:\\p\\b.gif"};
    d.pictures.count = 2;
    d.Open();
    Type(d, c.keys);
    c.check(d);
  }
}

TEST(DialogModel, KeysTheFocusedControlDoesNotTakeAreLeftToTheSystem) {
  struct Case { int tabs; Key key; };
  const Case cases[] = {{5, Key::Left}, {5, Key::Down}, {6, Key::Left}, {6, Key::Right}, {6, Key::Space},
                        {3, Key::Enter}, {1, Key::Home}, {12, Key::PageDown}};
  for (const Case& c : cases) {
    Dialog d;
    d.Open();
    for (int i = 0; i < c.tabs; ++i) d.model.OnKeyDown(Key::Tab, false);
    // False tells the caller that the key was not used. By the tab counts, the folder button
    // refuses arrows, the list refuses Left, Right and Space, a bar refuses Enter, an option pair
    // refuses Home and a kind refuses PageDown.
    EXPECT_FALSE(d.model.OnKeyDown(c.key, false)) << c.tabs << " tabs, key " << int(c.key);
    EXPECT_FALSE(d.model.OnKeyUp(c.key));
    EXPECT_TRUE(d.host.saved.empty());
    EXPECT_EQ(d.host.closes, 0);
  }
}

TEST(DialogModel, AStoredValueBeyondABarShowsUntilAKeyMovesTheBar) {
  Dialog d;
  d.settings.EmergeCuts = 5;  // the bar stands at 10
  d.Open();
  for (int i = 0; i < 3; ++i) d.model.OnKeyDown(Key::Tab, false);
  // The bar stands at its lower end 10 and cannot go further left. Writing the bar's value back
  // here would silently turn the stored 5 into 10.
  d.model.OnKeyDown(Key::Left, false);
  EXPECT_EQ(d.view().cutText, u"5") << "the thumb did not move, so nothing changed";
  // The step counts from where the bar stands, not from the stored 5, so the result is 11.
  d.model.OnKeyDown(Key::Right, false);
  EXPECT_EQ(d.view().cutText, u"11");
  EXPECT_EQ(d.edits().EmergeCuts, 11);
}

TEST(DialogModel, WhileAListingRunsKeysMoveTheMarkButActOnNothing) {
  Dialog d;
  for (auto n : {u"a.bmp", u"b.bmp", u"c.bmp"}) d.fs.Add(u"D:\\f", n);
  d.host.chosen = u"D:\\f";
  d.Open();
  for (int i = 0; i < 5; ++i) d.model.OnKeyDown(Key::Tab, false);  // the folder button
  int pumps = 0;
  std::function<void()> user = [&] {
    if (++pumps == 2) {
      // Going back from the folder button, one step reaches the strength bar, and three more reach
      // the order options.
      d.model.OnKeyDown(Key::Tab, true);  // the strength bar: bars move while a listing runs, as by mouse
      d.model.OnKeyDown(Key::PageUp, false);
      d.model.OnKeyDown(Key::Tab, true);
      d.model.OnKeyDown(Key::Tab, true);
      d.model.OnKeyDown(Key::Tab, true);  // the order options
      d.model.OnKeyDown(Key::Right, false);
      d.model.OnKeyDown(Key::Space, false);
      d.model.OnKeyDown(Key::Escape, false);
      EXPECT_EQ(d.view().focus, (Focus{FocusStop::OrderOptions, 0}));
      EXPECT_EQ(d.host.closes, 0);
    }
    d.host.duringPump = user;
  };
  d.host.duringPump = user;
  // Enter acts when it is pressed, so the whole listing, with the pumps that run the function
  // above, takes place within this call.
  d.model.OnKeyDown(Key::Enter, false);
  EXPECT_EQ(d.edits().RandomOrder, 0);
  EXPECT_EQ(d.edits().EmergeDegree, 90);
  // Esc is dropped during a listing and not kept for later, unlike a click on the close box, so
  // all three files are listed.
  EXPECT_EQ(d.view().rows.size(), 3u) << "the listing ran to its end";
  EXPECT_EQ(d.host.closes, 0) << "Esc, the cancel button, did nothing while the listing ran";
}

TEST(DialogModel, TheKeysGoOnWhereTheMouseWentDown) {
  Dialog d;
  d.Open();
  // The click sets the place the keys work from but shows no mark; the first key that is used then
  // brings the mark up.
  d.model.OnPointerDown({FocusStop::CutBar});
  EXPECT_FALSE(d.view().focus.has_value()) << "no mark for the mouse alone";
  EXPECT_TRUE(d.model.OnKeyDown(Key::Right, false));
  EXPECT_EQ(d.edits().EmergeCuts, 21);
  EXPECT_EQ(d.view().focus, (Focus{FocusStop::CutBar}));
  d.model.OnPointerDown({FocusStop::SizeOptions, 0});
  EXPECT_EQ(d.view().focus, (Focus{FocusStop::SizeOptions, 0})) << "once shown, the mark follows the mouse";
  // Tab goes on from the place clicked last: the stop after the size options is the cuts bar.
  d.model.OnKeyDown(Key::Tab, false);
  EXPECT_EQ(d.view().focus, (Focus{FocusStop::CutBar}));
  d.model.OnPointerDown({FocusStop::List});
  d.model.OnKeyDown(Key::Down, false);
  EXPECT_EQ(d.host.steps, std::vector<ListStep>{ListStep::Next});
}

TEST(DialogModel, TheLinkOpensOncePerRelease) {
  Dialog d;
  d.Open();
  d.model.OnLinkUp();
  d.model.OnLinkUp();
  EXPECT_EQ(d.host.opened, 2);
}

TEST(DialogModel, ASaveIntoThePerUserFileSaysWhereOnceAndCloses) {
  Dialog d;
  d.host.saveOutcome = SaveResult::SavedPerUser;
  d.Open();
  d.model.OnButtonUp(2);
  ASSERT_EQ(d.host.told.size(), 1u);
  EXPECT_NE(d.host.told[0].find(d.host.PerUserSettingsFile()), std::u16string::npos) << "where the settings went";
  EXPECT_EQ(d.host.notices[0], Notice::Information);
  // Saving into the other file counts as success: the user is told and the dialog closes, without
  // a second attempt.
  EXPECT_EQ(d.host.closes, 1);
  EXPECT_EQ(d.host.saved.size(), 1u);
}

TEST(DialogModel, TheNoticeOfEachMessage) {
  Dialog d;
  d.fs.Add(u"D:\\f", u"a.bmp");
  d.fs.Fail(u"D:\\f\\*.gif");
  d.host.chosen = u"D:\\f";
  d.host.saveOutcome = SaveResult::Failed;
  d.Open();
  // The GIF pattern fails on the retry and in the later passes too, yet it gives one message, so
  // the save's message is the second of two.
  d.model.OnButtonUp(0);  // the listing fails once
  d.model.OnButtonUp(2);  // the save fails
  ASSERT_EQ(d.host.notices.size(), 2u);
  EXPECT_EQ(d.host.notices[0], Notice::Plain) << "the listing's error: OK only, no icon";
  EXPECT_EQ(d.host.notices[1], Notice::Warning);
}

std::vector<Rgb> Walk(Dialog& d, int ticks) {
  std::vector<Rgb> colours;
  for (int i = 0; i < ticks; ++i) {
    d.model.OnTick();
    // The colour is dereferenced directly, which relies on a tick always leaving one set.
    colours.push_back(*d.view().linkColour);
  }
  return colours;
}

TEST(DialogModel, TheLinkWalksTheSameWayAtEveryOpeningAndLeavesTheProcessGeneratorAlone) {
  // A copy of the generator's whole state, taken before either dialog opens, to be compared at the
  // end.
  const std::mt19937 processBefore = ProcessRandom();
  Dialog first, second;
  first.Open();
  EXPECT_FALSE(first.view().linkColour.has_value()) << "its own colour until the first tick";
  const std::vector<Rgb> a = Walk(first, 400);
  // Another opening, after the process generator has been drawn from.
  ProcessRandom()();
  second.Open();
  const std::vector<Rgb> b = Walk(second, 400);
  EXPECT_EQ(a, b);
  EXPECT_GT(std::count_if(a.begin(), a.end(), [](Rgb c) { return c != Rgb{}; }), 100) << "the colour moves";
  std::mt19937 expected = processBefore;
  // Repeats the single draw made between the two openings. If a walk had taken even one number,
  // the states would differ.
  expected();
  EXPECT_TRUE(ProcessRandom() == expected) << "the walk drew from the show's generator";
}

}  // namespace

// A settings file that exists but could not be read: the dialog shows the
// defaults, says so with the file and the cause once it is shown, and never
// writes those defaults over the user's settings.
TEST(DialogModel, AFileThatCouldNotBeReadIsToldAndNeverOverwritten) {
  // These are the problems in which a file is there but its contents did not arrive; the next test
  // has those that are not worth telling.
  const FileProblem problems[] = {FileProblem::InUse, FileProblem::Denied, FileProblem::TooLarge,
                                  FileProblem::NoMemory, FileProblem::Failed};
  std::vector<std::u16string> causes;
  for (const FileProblem problem : problems) {
    Dialog d;
    d.read = {u"C:\\Saver\\Sorvane.ini", problem};
    // Open must stay silent, since a message at this point would appear before there is a dialog
    // behind it.
    d.Open();
    EXPECT_TRUE(d.host.told.empty()) << "nothing before the dialog shows";
    d.model.OnShown();
    ASSERT_EQ(d.host.told.size(), 1u);
    EXPECT_EQ(d.host.told[0], DialogModel::ReadMessage(d.read));
    EXPECT_NE(d.host.told[0].find(u"C:\\Saver\\Sorvane.ini"), std::u16string::npos) << "names the file";
    const std::u16string cause = DialogModel::CauseText(problem);
    ASSERT_FALSE(cause.empty());
    EXPECT_NE(d.host.told[0].find(cause), std::u16string::npos) << "names the cause";
    causes.push_back(cause);
    EXPECT_EQ(d.host.notices[0], Notice::Warning);
    // The values shown are defaults, not the user's own. Setting therefore gives a second message
    // in place of a save, and the dialog stays open.
    d.model.OnButtonUp(2);
    EXPECT_TRUE(d.host.saved.empty()) << "the defaults are not saved";
    ASSERT_EQ(d.host.told.size(), 2u);
    EXPECT_EQ(d.host.told[1], DialogModel::UnreadSaveMessage(d.read));
    EXPECT_NE(d.host.told[1].find(cause), std::u16string::npos);
    EXPECT_EQ(d.host.closes, 0);
  }
  // std::unique only notices equal neighbours, so the texts are sorted first. It returns the end
  // exactly when no two causes share the same words.
  std::sort(causes.begin(), causes.end());
  EXPECT_EQ(std::unique(causes.begin(), causes.end()), causes.end()) << "each cause its own words";
}

TEST(DialogModel, AFileReadOrMissingIsNotTold) {
  // A missing file is the normal first run, and a folder of that name holds no settings either.
  // Nothing would be lost, so saving goes ahead without a message.
  for (const FileProblem problem : {FileProblem::None, FileProblem::Missing, FileProblem::IsFolder}) {
    Dialog d;
    d.read = {u"C:\\Saver\\Sorvane.ini", problem};
    d.Open();
    d.model.OnShown();
    EXPECT_TRUE(d.host.told.empty());
    d.model.OnButtonUp(2);
    EXPECT_EQ(d.host.saved.size(), 1u);
    EXPECT_EQ(d.host.closes, 1);
  }
}

TEST(DialogModel, AFailedSaveNamesTheFileAndTheRealCause) {
  Dialog d;
  // The full form of the outcome carries the cause and the path, and both must be added to the
  // message.
  d.host.saveOutcome = SaveOutcome(SaveResult::Failed, FileProblem::InUse, u"C:\\Saver\\Sorvane.ini");
  d.Open();
  d.model.OnButtonUp(2);
  ASSERT_EQ(d.host.told.size(), 1u);
  const std::u16string& told = d.host.told[0];
  // Position 0 means that the message starts with the fixed text; a mere mention further on would
  // give a larger number or npos.
  EXPECT_EQ(told.find(DialogModel::MessageFor(SaveResult::Failed)), 0u) << "the old words come first";
  EXPECT_NE(told.find(u"C:\\Saver\\Sorvane.ini"), std::u16string::npos);
  EXPECT_NE(told.find(DialogModel::CauseText(FileProblem::InUse)), std::u16string::npos);
  EXPECT_EQ(told.find(u"ｽｸﾘｰﾝｾｰﾊﾞｰと同じﾌｫﾙﾀﾞ"), std::u16string::npos) << "not the folder's fault";
  EXPECT_EQ(d.host.closes, 0);
}
