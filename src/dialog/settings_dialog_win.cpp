// The settings dialog's host side and lifecycle: the load and unload events, the
// modal loop, and what the model asks of the window (the folder browser, the
// save, messages, the link's address). The rest of the class is split by
// concern; settings_dialog_window_win.h lists the files.
#include "dialog/settings_dialog_win.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include "dialog/settings_dialog_window_win.h"
#include "pictures/imaging_formats_win.h"
#include "platform/com_scope_win.h"
#include "platform/file_lister_win.h"
#include "platform/message_pump_win.h"
#include "platform/text_win.h"
#include "settings/settings_store_win.h"
#include "ui/cursors_win.h"
#include "ui/key_route_win.h"

namespace sorvane {
namespace dialog {
namespace {

constexpr wchar_t kBrowseTitle[] = L"ﾌｫﾙﾀﾞをｸﾘｯｸして選択状態にしてから ＯＫ を押してください";
constexpr wchar_t kMessageTitle[] = L"Sorvane";
constexpr wchar_t kOwnerClass[] = L"SorvaneDialogOwner";
constexpr UINT_PTR kLinkTimerId = 1;

}  // namespace

// A popup of no size and without WS_VISIBLE, since it only has to serve as an owner.
bool OwnerWindow::Create() noexcept {
  return RegisterClassOnce(kOwnerClass) && CreateAs(kOwnerClass, 0, WS_POPUP, L"Sorvane", 0, 0, 0, 0, nullptr);
}

// model_ is the first member, so it receives *this before the form, the list and the other members
// are constructed. Its constructor may keep the reference but must not call the host through it.
SettingsDialog::SettingsDialog() : model_(SystemFileLister(), *this) {}

// The key route's lambda holds this. Clearing it here as well as in Close covers a dialog
// destroyed without having been closed.
SettingsDialog::~SettingsDialog() { ui::SetKeyRoute(nullptr, nullptr); }

bool SettingsDialog::Load(const Settings& settings, const PictureList& pictures, HWND owner,
                          const SettingsRead& read) {
  ui::SetBusyPointer(true);
  if (!Build(owner)) return false;

  SizeAndCentre(true);
  TileBackgrounds();

  // Counting starts at 1 because element 0 is the stock heading that the others show. The four
  // button plates below all start with the raised stock plate.
  for (int i = 1; i <= 7; ++i) SetPicture(role::Element(role::kHeadingPlates, i), PictureOf(role::kStockHeading));
  for (int i = 0; i <= 3; ++i)
    SetPicture(role::Element(role::kButtonPlates, i), PictureOf(role::Element(role::kStockPlates, 1)));

  // The model works the window through the DialogHost calls, so the form has to be built before
  // this.
  model_.Open(settings, pictures, read);

  if (thumbnailBox_) DrawRaisedEdge(*thumbnailBox_, EDGE_RAISED);

  POINT p{};
  // Kept in a member because AnimateClose shrinks the window back to the same point. If the
  // pointer's position cannot be read, the screen's origin serves.
  openPoint_ = GetCursorPos(&p) ? p : POINT{0, 0};
  AnimateOpen();

  SetTimer(form_.hwnd(), kLinkTimerId, UINT(FindControl(role::kLinkTimer)->interval), nullptr);
  ui::SetKeyRoute(form_.hwnd(), [this](UINT message, WPARAM key) { return OnKey(message, key); });
  ShowWindow(form_.hwnd(), SW_SHOW);
  SetForegroundWindow(form_.hwnd());
  ui::SetBusyPointer(false);
  // Called last, so that a message the model raises through Tell has a visible form as its owner
  // and the busy pointer is already gone.
  model_.OnShown();
  return true;
}

// Close sets closed_, which ends the loop. Load must have succeeded first, as it makes the form
// and sets the key route.
void SettingsDialog::RunModal() { RunMessageLoop([this] { return closed_; }, ui::TakeRoutedKey); }

void SettingsDialog::AnimateOpen() {
  const RECT from{openPoint_.x, openPoint_.y, openPoint_.x, openPoint_.y};
  RECT to{};
  GetWindowRect(form_.hwnd(), &to);
  DrawAnimatedRects(form_.hwnd(), IDANI_CAPTION, &from, &to);
}

void SettingsDialog::AnimateClose() {
  RECT from{};
  GetWindowRect(form_.hwnd(), &from);
  const RECT to{openPoint_.x, openPoint_.y, openPoint_.x, openPoint_.y};
  DrawAnimatedRects(form_.hwnd(), IDANI_CAPTION, &from, &to);
}

void SettingsDialog::ProcessPendingEvents() { ui::ProcessPendingEvents(); }

void SettingsDialog::Tell(const std::u16string& message, Notice notice) {
  const UINT icon = notice == Notice::Warning       ? MB_ICONEXCLAMATION
                    : notice == Notice::Information ? MB_ICONINFORMATION
                                                    : 0;
  MessageBoxW(form_.hwnd(), AsWide(message), kMessageTitle, MB_OK | icon);
}

std::u16string SettingsDialog::PerUserSettingsFile() { return DefaultSettingsLocations().perUser; }

std::vector<std::u16string> SettingsDialog::ImagingPatterns() { return InstalledImagingPatterns(); }

void SettingsDialog::OnTimer() { model_.OnTick(); }

void SettingsDialog::OpenAddress() {
  // After Close the form's handle is no longer valid, so a late request is dropped.
  if (closed_) return;
  ui::SetBusyPointer(true);
  // The caption is the program's own constant; nothing from outside reaches it.
  const std::wstring address = ToWide(kProjectAddress);
  ShellExecuteW(form_.hwnd(), L"open", address.c_str(), L"", L"", SW_SHOWNORMAL);
  ui::SetBusyPointer(false);
}

namespace {
// Opens the picker at the folder the dialog works on; a folder it cannot find
// leaves the picker where it starts.
int CALLBACK StartAtFolder(HWND picker, UINT message, LPARAM, LPARAM data) {
  if (message == BFFM_INITIALIZED && data) SendMessageW(picker, BFFM_SETSELECTIONW, TRUE, data);
  return 0;
}
}  // namespace

std::u16string SettingsDialog::ChooseFolder(const std::u16string& startAt) {
  wchar_t displayName[MAX_PATH] = {};
  const std::wstring start = ToWide(startAt);
  BROWSEINFOW info{};
  info.hwndOwner = form_.hwnd();
  info.pszDisplayName = displayName;
  info.lpszTitle = kBrowseTitle;
  if (!start.empty()) {
    info.lpfn = StartAtFolder;
    info.lParam = reinterpret_cast<LPARAM>(start.c_str());
  }
  const UniqueTaskMemory<PIDLIST_ABSOLUTE> chosen(SHBrowseForFolderW(&info));
  wchar_t path[MAX_PATH] = {};
  if (chosen && !SHGetPathFromIDListW(chosen.get(), path)) path[0] = L'\0';
  return FromWide(path);
}

SaveOutcome SettingsDialog::Save(const Settings& values) { return SaveSettings(values); }

void SettingsDialog::Close() {
  if (closed_) return;
  // Set before anything else, so a second Close arriving during the teardown returns at once.
  closed_ = true;
  ui::SetKeyRoute(nullptr, nullptr);
  KillTimer(form_.hwnd(), kLinkTimerId);
  AnimateClose();
  // The owner is enabled while the form still exists. Otherwise Windows could not activate it when
  // the form goes and would pick another window.
  ownerDisabled_.Release();
  // The list and the bars go with the form.
  DestroyWindow(form_.hwnd());
}

}  // namespace dialog

void RunSettingsDialog(const Settings& settings, const PictureList& pictures, HWND owner, const SettingsRead& read) {
  // Declared before the dialog so that it is destroyed after it, once the dialog's members are
  // gone.
  const ComScope com;  // the folder browser and the picture loader need it
  dialog::SettingsDialog dialog;
  if (!dialog.Load(settings, pictures, owner, read)) return;
  dialog.RunModal();
}

}  // namespace sorvane
