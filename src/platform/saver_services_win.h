#pragma once
// The operating system's screen-saver services, bound by name when first used
// so that the saver also starts where they are missing.
#include <windows.h>

#include <cstdint>

namespace sorvane {

// True on the Windows NT family; a failed query counts as Windows 9x.
bool IsWindowsNT();

// Windows 9x: the system's dialog for changing the screen-saver password.
void ChangeScreenSaverPassword(HWND owner);

// Windows 9x: asks the system to verify the password. True only when the
// verifier was called and let the user through; a verifier that cannot be
// loaded or found does not pass.
bool VerifyScreenSaverPassword(HWND owner);

// Tells the system whether a saver runs: the flag is a -1/0 boolean, and the
// system is given its complement, so -1 says that none runs.
void SetSaverRunning(int16_t flag);

// Switches screen saving back on, without writing the user profile.
void SetScreenSaveActive();

}  // namespace sorvane
