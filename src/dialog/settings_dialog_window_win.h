#pragma once
// The settings dialog's window: one class, its code split by concern.
//   settings_dialog_win.cpp            host and lifecycle: load, modal loop, close,
//                                      the folder browser, the save, messages, the link
//   settings_dialog_form_win.cpp       the form built from the control table, its
//                                      relayout on a DPI change, and what the view shows
//   settings_dialog_skin_win.cpp       skin bitmaps, fonts, icon and cursor per DPI;
//                                      the tiled texture and the raised edge
//   settings_dialog_input_win.cpp      mouse and keys into the model, the focus mark
//   settings_dialog_thumbnail_win.cpp  decoding the picture of a row into the thumbnail
// The control table keeps its legacy names; here every control goes by its role.
#include <windows.h>

#include <deque>
#include <map>
#include <optional>

#include "dialog/dialog_controls.h"
#include "dialog/dialog_metrics.h"
#include "dialog/dialog_model.h"
#include "platform/dib_section_win.h"
#include "platform/handles_win.h"
#include "settings/settings_file.h"
#include "ui/base_window_win.h"
#include "ui/container_win.h"
#include "ui/controls_win.h"
#include "ui/disabled_owner_win.h"

namespace sorvane::dialog {

// The controls of the table by what they are for.
namespace role {
constexpr ControlRef kBackground{Name::Pic_C};
constexpr ControlRef kLeftPanel{Name::Pic_1, 1};   // file list, thumbnail and kinds
constexpr ControlRef kRightPanel{Name::Pic_1, 0};  // order, size and the emergence values
constexpr ControlRef kThumbnailBox{Name::Pic_K};
constexpr ControlRef kLoadingBox{Name::Pic_F};  // hidden: holds the picture the thumbnail is drawn from
constexpr ControlRef kFileList{Name::List_1};
constexpr ControlRef kCutBar{Name::HS_Cut};
constexpr ControlRef kDegreeBar{Name::HS_Deg};
constexpr ControlRef kCounter{Name::lbl_Kei};
constexpr ControlRef kPictureSize{Name::lbl_PreSize};
constexpr ControlRef kFolderBox{Name::Folder_Path};
constexpr ControlRef kCutNumber{Name::lbl_Cut};
constexpr ControlRef kDegreeNumber{Name::lbl_Deg};
constexpr ControlRef kLink{Name::lbl_URL};
constexpr ControlRef kLinkTimer{Name::Timer1};
constexpr ControlRef kStockHeading{Name::Img_H, 0};

// Arrays, by element index.
constexpr Name kButtonLabels = Name::lbl_Button;  // 0 folder, 1 clear, 2 set, 3 cancel
constexpr Name kButtonPlates = Name::Img_Button;
constexpr Name kHeadingPlates = Name::Img_H;       // 1..7; 0 is the stock one
constexpr Name kKindMarks = Name::Img_Kind;
constexpr Name kKindLabels = Name::lbl_Kind;
constexpr Name kOrderMarks = Name::Img_SR;
constexpr Name kOrderLabels = Name::lbl_Rdm_Seq;
constexpr Name kSizeMarks = Name::Img_Size;
constexpr Name kSizeLabels = Name::lbl_Size;
constexpr Name kStockPlates = Name::Img_O_button;     // 1 raised, 0 pressed
constexpr Name kStockKindMarks = Name::Img_Ra;        // 1 on, 0 off
constexpr Name kStockOptionMarks = Name::Img_Opt;     // 1 selected, 0 not

constexpr ControlRef Element(Name array, int index) { return ControlRef{array, int8_t(index)}; }
}  // namespace role

// Owns the dialog when no window was given, so that it stays out of the task bar.
class OwnerWindow : public ui::BaseWindow<OwnerWindow> {
 public:
  bool Create() noexcept;
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcW(hwnd(), msg, wp, lp); }
};

class SettingsDialog final : public DialogHost {
 public:
  SettingsDialog();
  ~SettingsDialog() override;

  // The load event; false when the window could not be made.
  [[nodiscard]] bool Load(const Settings& settings, const PictureList& pictures, HWND owner,
                          const SettingsRead& read);
  void RunModal();

  // DialogHost
  void Show(const DialogView& view) override;
  void ProcessPendingEvents() override;
  std::u16string ChooseFolder(const std::u16string& startAt) override;
  SaveOutcome Save(const Settings& values) override;
  void Tell(const std::u16string& message, Notice notice) override;
  std::u16string PerUserSettingsFile() override;
  std::vector<std::u16string> ImagingPatterns() override;
  void Close() override;
  void StepList(ListStep step) override;
  void OpenAddress() override;

 private:
  struct Placed {
    ui::Container* container = nullptr;
    int id = -1;
  };

  // --- the form (settings_dialog_form_win.cpp)
  int Px(int twips) const { return TwipsToPixels(twips, dpi_); }
  RECT PlaceOf(const ControlSpec& c) const;
  ui::Container* ContainerOf(ControlRef ref);
  static int Slot(ControlRef r) { return int(r.name) * 256 + r.index + 1; }
  [[nodiscard]] bool Build(HWND owner);
  [[nodiscard]] bool LayOut();
  void Wire(ui::Container& box, bool isForm);
  void SizeAndCentre(bool centre);
  void OnDpiChanged(int dpi, const RECT& suggested);
  ui::ImageControl* Image(ControlRef ref);
  ui::LabelControl* Label(ControlRef ref);
  void SetPicture(ControlRef ref, const DibSection* picture);
  const DibSection* PictureOf(ControlRef ref);
  void SetText(ControlRef ref, const std::u16string& text);
  void SetForeColour(ControlRef ref, COLORREF colour);

  // --- the skin (settings_dialog_skin_win.cpp)
  void MeasureDpi();
  void MakeSkin();   // every skin picture at the current DPI; images keep pointing at them
  void MakeFonts();  // replaces the fonts: whatever holds the old ones must take the new
  void TileBackgrounds();
  void TileBackground(ui::Container& box);
  void DrawRaisedEdge(ui::Container& box, UINT edge);

  // --- input (settings_dialog_input_win.cpp)
  void OnMouse(int id, ui::MouseAction action);
  bool OnKey(UINT message, WPARAM virtualKey);
  void ShowFocus(const std::optional<Focus>& focus);

  // --- the thumbnail (settings_dialog_thumbnail_win.cpp)
  void Preview();
  void DrawThumbnail();

  // --- lifecycle (settings_dialog_win.cpp)
  void AnimateOpen();
  void AnimateClose();
  void OnTimer();

  DialogModel model_;
  int dpi_ = kDesignDpi;
  std::map<SkinPicture, DibSection> skin_;
  UniqueFont font_, underlined_;
  OwnerWindow owner_;
  ui::Container form_;
  ui::DisabledOwner ownerDisabled_;  // after form_: enabled again before the form goes
  std::deque<ui::Container> boxStore_;
  std::map<int, ui::Container*> boxes_;
  std::map<int, Placed> placed_;  // windowless controls by Slot
  ui::Container* thumbnailBox_ = nullptr;
  ui::ListBox fileList_;
  ui::HScrollBar cutBar_, degreeBar_;
  DibSection loadingBox_;  // what the thumbnail is drawn from
  SIZE pictureSize_{};     // the loaded picture's upright size; none yet: the box's own
  POINT openPoint_{};
  bool thumbnailShown_ = false;
  uint32_t shownRows_ = ~0u;
  ui::Container* framed_ = nullptr;  // where the focus mark is drawn
  std::optional<Focus> shownFocus_;
  bool closed_ = false;
};

// A colour of the table: its own, a system colour, or the fallback system colour.
COLORREF ColourOf(uint32_t colour, int fallbackSystemColour);
HICON LoadWindowIcon();
HCURSOR LoadHandCursor();

}  // namespace sorvane::dialog
