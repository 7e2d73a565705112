// Entry point: the single-instance guard and the choice of mode.
#include <windows.h>

#include <string>

#include "dialog/settings_dialog_win.h"
#include "pictures/show_order.h"
#include "platform/saver_services_win.h"
#include "platform/text_win.h"
#include "preview/preview_window_win.h"
#include "settings/settings_store_win.h"
#include "show/show_window_win.h"
#include "startup/app_state.h"
#include "startup/command_line.h"

using namespace sorvane;

namespace {

constexpr wchar_t kShowCaption[] = L"Sorvane_Main";
constexpr wchar_t kDialogCaption[] = L"Sorvaneの設定";

bool AnotherInstanceIsOpen() {
  // Both questions are always asked.
  const bool show = FindWindowW(nullptr, kShowCaption) != nullptr;
  const bool dialog = FindWindowW(nullptr, kDialogCaption) != nullptr;
  return show || dialog;
}

HWND HandleFromNumber(int32_t n) {
  // Window handles are 32-bit values sign-extended on 64-bit Windows.
  return reinterpret_cast<HWND>(static_cast<intptr_t>(n));
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR cmdLine, int) {
  const std::u16string commandLine = FromWide(cmdLine ? cmdLine : L"");
  if (AnotherInstanceIsOpen()) return 0;

  const Mode mode = ModeOf(commandLine);
  if (mode == Mode::Preview) {
    const auto handle = ReadLeadingNumber(HandleArgument(commandLine));
    if (!handle) return 0;  // not a window handle at all: nothing to show in
    return RunPreview(HandleFromNumber(*handle));
  }

  static AppState app;  // outlives every window; the show ends the process from inside
  ReadSettings(app);

  switch (mode) {
    case Mode::ChangePassword:
      if (!IsWindowsNT()) {
        if (const auto owner = ReadWholeNumber(HandleArgument(commandLine)))
          ChangeScreenSaverPassword(HandleFromNumber(*owner));
      }
      return 0;
    case Mode::Settings:
      RunSettingsDialog(app);
      return 0;
    case Mode::Show: {
      const bool saverSwitch = SwitchOf(commandLine) == u'S';
      if (app.pictures.count != 0) {
        app.showOrder.assign(size_t(app.pictures.count) + 1, 0);
        BuildShowOrder(app.settings.RandomOrder, app.pictures.count, app.showOrder);
      }
      if (saverSwitch) app.cursorCount = ShowCursor(FALSE);
      return RunShow(app, saverSwitch);
    }
    default:
      return 0;
  }
}
