#pragma once
// Reading pixels as the user sees them: from the screen, and from a picture file
// decoded by the system's own loader for comparison.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> bgrx;  // row 0 at the top
  bool empty() const { return bgrx.empty(); }
  // 0x00RRGGBB
  uint32_t rgb(int x, int y) const { return bgrx[size_t(y) * width + x] & 0xffffff; }
};

// The screen's pixels inside rect (screen coordinates).
Pixels CaptureScreen(const RECT& rect);

// A BMP, GIF, JPEG or WMF file decoded with OleLoadPicturePath; empty on failure.
Pixels DecodePictureFile(const std::wstring& path);

// The window's client area in screen coordinates.
RECT ClientRectOnScreen(HWND wnd);

inline int Red(uint32_t rgb) { return int(rgb >> 16) & 0xff; }
inline int Green(uint32_t rgb) { return int(rgb >> 8) & 0xff; }
inline int Blue(uint32_t rgb) { return int(rgb) & 0xff; }

}  // namespace e2e
