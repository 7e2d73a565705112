// Entry point: the single-instance guard and the choice of mode.
#include <windows.h>

#include <string>

#include "base/window_captions.h"
#include "dialog/settings_dialog_win.h"
#include "pictures/folder_scan.h"
#include "pictures/imaging_formats_win.h"
#include "platform/file_lister_win.h"
#include "platform/handles_win.h"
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

// Taken by a show at its very start and held until its process ends, so that a
// second show started in the same instant ends at once: the caption check
// alone misses a show whose window does not exist yet. One per session.
constexpr wchar_t kShowMark[] = L"Local\\Sorvane_Main";

// False when another show holds the mark.
[[nodiscard]] bool ClaimTheShow() {
  static UniqueKernelHandle mark;  // held while the process lives
  const HANDLE made = CreateMutexW(nullptr, FALSE, kShowMark);
  // Without the mark at all the show runs as it would have before.
  const bool another = made && GetLastError() == ERROR_ALREADY_EXISTS;
  mark.reset(made);
  return !another;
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
  if (mode == Mode::Show && !ClaimTheShow()) return 0;
  if (mode == Mode::Preview) {
    const auto handle = ReadLeadingHandle(HandleArgument(commandLine));
    if (!handle) return 0;  // not a window handle at all: nothing to show in
    return RunPreview(HandleFromNumber(*handle));
  }

  // Static, so they outlive every window and any thread a mode leaves behind.
  static Settings settings;
  static PictureList pictures;
  // A file that cannot be read gives the defaults: the show runs on them and
  // writes nothing; the dialog says why.
  SettingsRead read;
  settings = ReadSettings(&read);
  // The imaging component is asked for its decoders only when its kind is on.
  const bool imaging = settings.KindEnabled[int(PictureKind::Imaging)] == 1 && !settings.PictureFolder.empty();
  ScanPictureFolder(settings.PictureFolder, settings.KindEnabled,
                    imaging ? std::span(InstalledImagingPatterns()) : std::span<const std::u16string>(), pictures,
                    SystemFileLister());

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
      RunSettingsDialog(settings, pictures, owner ? HandleFromNumber(int32_t(*owner)) : nullptr, read);
      return 0;
    }
    case Mode::Show:
      return RunShow(settings, pictures, SwitchOf(commandLine) == u'S');
    default:
      return 0;
  }
}
