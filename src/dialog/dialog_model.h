#pragma once
// What the settings dialog decides: the opening state, the marks, the kind switch
// with its rescan, the buttons and their guard while a listing runs. The model
// holds what the dialog edits; the window side only shows DialogView and
// answers DialogHost. Portable.
#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "dialog/dialog_keys.h"
#include "dialog/dialog_metrics.h"
#include "dialog/dialog_link_colour.h"
#include "pictures/folder_scan.h"
#include "pictures/picture_list.h"
#include "settings/settings.h"
#include "settings/settings_file.h"

namespace sorvane::dialog {

// What the controls show. A mark holds the index of the stock picture it shows
// (1 selected or on, 0 not); empty when the setting names neither.
struct DialogView {
  std::array<std::optional<int>, 2> orderMarks, sizeMarks;
  std::array<std::optional<int>, kKindCount> kindMarks;
  std::array<bool, 4> buttonPressed{};
  std::vector<std::u16string> rows;  // in the order added; the list box sorts them
  uint32_t rowsVersion = 0;          // changes whenever rows are rebuilt
  std::u16string countText, preSizeText, folderText, cutText, degText;
  int16_t cutValue = kCutBarRange.value, degValue = kDegreeBarRange.value;  // where the bars stand
  std::optional<Focus> focus;            // the keyboard's mark; none until a key is used
  std::optional<Rgb> linkColour;         // empty: the designed colour, until the first tick
};

// How a message box looks: the listing's error is plain text with OK (no icon,
// no sound), a save that went elsewhere informs, a save that failed warns.
enum class Notice { Plain, Information, Warning };

class DialogHost {
 public:
  virtual ~DialogHost() = default;
  virtual void Show(const DialogView& view) = 0;
  virtual void ProcessPendingEvents() = 0;
  // Opens at startAt where it can; empty when cancelled.
  virtual std::u16string ChooseFolder(const std::u16string& startAt) = 0;
  virtual SaveOutcome Save(const Settings& values) = 0;
  virtual void Tell(const std::u16string& message, Notice notice) = 0;
  virtual void Close() = 0;
  // Moves the list's selection as a click on a row does, preview included.
  virtual void StepList(ListStep step) = 0;
  virtual void OpenAddress() = 0;
  // Where a save goes when the file beside the saver cannot be written.
  virtual std::u16string PerUserSettingsFile() = 0;
  // The imaging kind's scan patterns; asked only while that kind is on.
  virtual std::vector<std::u16string> ImagingPatterns() { return {}; }
};

enum class OptionPair { Order, Size };
enum class Bar { Cut, Degree };


class DialogModel {
 public:
  DialogModel(const FileLister& lister, DialogHost& host) : lister_(lister), host_(host) {}

  // The load event, over the settings read at start-up, how their reading went
  // and the pictures found for them.
  void Open(const Settings& stored, PictureList pictures, SettingsRead read = {});
  // The dialog is on the screen: a settings file that could not be read is told now.
  void OnShown();
  void OnOption(OptionPair pair, int index);
  void OnKind(int kind);
  void OnBar(Bar bar, int value);  // both Change and Scroll
  void OnButtonDown(int index);
  void OnButtonUp(int index);
  void OnCloseRequest();  // the close box
  void OnLinkUp();        // a button released on the link
  // A mouse button went down on a control: the keyboard goes on from there, as
  // in any dialog. The mark shows only once the keyboard is used.
  void OnPointerDown(Focus where);
  void OnTick();          // the timer: one step of the link's colour
  // Keys are one more way into the handlers above. True when the dialog took the
  // key; shift is for Tab. Space presses on the way down and acts on the way up,
  // as a mouse button does; Enter does both at once.
  bool OnKeyDown(Key key, bool shift);
  bool OnKeyUp(Key key);
  // A row was clicked: the picture's full path, or empty when none is selected.
  std::u16string PreviewPath(int selectedRow, const std::u16string& rowText) const;
  // The loaded picture measured w by h pixels: the size label and the thumbnail.
  Thumbnail OnPictureMeasured(double w, double h, double limit);

  // What the set button writes: the settings as edited, with the folder the
  // dialog works on and the values the bars stand at.
  const Settings& edits() const { return edits_; }
  // The picture list, rebuilt by a kind switch.
  const PictureList& pictures() const { return pictures_; }
  const DialogView& view() const { return view_; }
  bool busy() const { return busy_; }

  // What a save that did not go as planned tells the user; empty for a plain save.
  static std::u16string MessageFor(const SaveOutcome& outcome, const std::u16string& perUserFile = {});
  // What the user is told when the settings file exists but could not be read,
  // on opening and on a save; empty when it was read or is missing.
  static std::u16string ReadMessage(const SettingsRead& read);
  static std::u16string UnreadSaveMessage(const SettingsRead& read);
  // Why a file could not be read or written, in a line.
  static std::u16string CauseText(FileProblem problem);
  // What the user is told when the stored folder cannot be reached now.
  static std::u16string UnreachableMessage(const std::u16string& folder);

  // The link's walk draws from a generator of the dialog's own with this seed:
  // the same walk at every opening, and the show's clock-seeded order untouched.
  static constexpr uint32_t kLinkSeed = 5489u;

 private:
  void Publish();
  void SetRows(std::vector<std::u16string> rows);
  void ShowPictureList();
  void Browse();
  void Save();
  void EndBusy();
  std::vector<std::u16string> PatternsForScan();
  bool OnArrow(Key key);
  bool OnPress(Key key);

  const FileLister& lister_;
  DialogHost& host_;
  Settings edits_;
  SettingsRead read_;
  PictureList pictures_;
  DialogView view_;
  bool busy_ = false;
  bool folderUnreachable_ = false;  // at opening: told once the dialog shows
  bool closeWanted_ = false;
  LinkColour link_;
  std::mt19937 linkRandom_{kLinkSeed};
  std::optional<Focus> focus_;  // where the keyboard acts
  bool markShown_ = false;
  int keyPressedButton_ = -1;  // held down by Space
  bool keyPressedLink_ = false;
};

}  // namespace sorvane::dialog
