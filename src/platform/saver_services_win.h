#pragma once
// The operating system's screen-saver services, bound by name when first used
// so that the saver also starts where they are missing.
#include <windows.h>

namespace sorvane {

// True on the Windows NT family; a failed query counts as Windows 9x.
bool IsWindowsNT();

// Windows 9x: the system's dialog for changing the screen-saver password.
void ChangeScreenSaverPassword(HWND owner);

// Windows 9x: asks the system to verify the password. True when it passes or when
// the verifier is missing.
bool VerifyScreenSaverPassword(HWND owner);

}  // namespace sorvane
