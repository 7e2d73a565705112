// Entry point: the single-instance guard and the choice of mode.
#include <windows.h>

#include <string>

#include "base/window_captions.h"
#include "dialog/settings_dialog_win.h"
#include "pictures/folder_scan.h"
#include "platform/file_lister_win.h"
#include "platform/saver_services_win.h"
#include "platform/text_win.h"
#include "preview/preview_window_win.h"
#include "settings/settings_store_win.h"
#include "show/show_window_win.h"
#include "startup/command_line.h"

using namespace sorvane;

namespace {

bool AnotherInstanceIsOpen() {
  // Both questions are always asked.
  const bool show = FindWindowW(nullptr, AsWide(kShowCaption)) != nullptr;
  const bool dialog = FindWindowW(nullptr, AsWide(kDialogCaption)) != nullptr;
  return show || dialog;
}

HWND HandleFromNumber(int64_t n) {
  // Already sign-extended from 32 bits, so it fits a 32-bit pointer as well.
  return reinterpret_cast<HWND>(static_cast<intptr_t>(n));
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR cmdLine, int) {
  const std::u16string commandLine = FromWide(cmdLine ? cmdLine : L"");
  if (AnotherInstanceIsOpen()) return 0;

  const Mode mode = ModeOf(commandLine);
  if (mode == Mode::Preview) {
    const auto handle = ReadLeadingHandle(HandleArgument(commandLine));
    if (!handle) return 0;  // not a window handle at all: nothing to show in
    return RunPreview(HandleFromNumber(*handle));
  }

  // Static, so they outlive every window and any thread a mode leaves behind.
  static Settings settings;
  static PictureList pictures;
  settings = ReadSettings();
  ScanPictureFolder(settings.PictureFolder, settings.KindEnabled, pictures, SystemFileLister());

  switch (mode) {
    case Mode::ChangePassword:
      if (!IsWindowsNT()) {
        if (const auto owner = ReadWholeHandle(HandleArgument(commandLine)))
          ChangeScreenSaverPassword(HandleFromNumber(*owner));
      }
      return 0;
    case Mode::Settings: {
      // "/c:HWND" from the Screen Saver settings: the dialog belongs to that window.
      const auto owner = SettingsOwnerNumber(commandLine);
      RunSettingsDialog(settings, pictures, owner ? HandleFromNumber(int32_t(*owner)) : nullptr);
      return 0;
    }
    case Mode::Show:
      return RunShow(settings, pictures, SwitchOf(commandLine) == u'S');
    default:
      return 0;
  }
}
