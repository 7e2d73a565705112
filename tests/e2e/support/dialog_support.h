#pragma once
// Driving the settings dialog from outside: clicks at places of its layout,
// and reading what its windowed controls show.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "e2e/support/saver_process.h"  // WaitUntil

namespace e2e {

// The dialog's panels, whose inner areas its controls are placed in.
enum class Panel { Background, Left, Right };

// A control's place as designed, in twips inside its panel.
struct Spot {
  Panel panel;
  int left, top, width, height;
};

class DialogDriver {
 public:
  explicit DialogDriver(HWND dialog) : dialog_(dialog) {}
  HWND hwnd() const { return dialog_; }
  SIZE ClientSize() const;
  // Presses and releases the left button over the middle of a spot (96 DPI).
  void Click(const Spot& spot) const;
  void Press(const Spot& spot, bool down) const;
  // The first list box, scroll bars left to right by position, and the picture
  // boxes without a border (the thumbnail), as the child windows report them.
  HWND ListBox() const;
  std::vector<std::wstring> ListRows() const;
  int ScrollValueAt(int index) const;  // 0 the cut bar, 1 the strength bar
  // What a bar tells its parent when clicked beside the thumb (SB_PAGELEFT...).
  void ScrollBy(int index, int code) const;
  SIZE ThumbnailSize() const;
  void ClickListRow(int row) const;
  // The colour on screen at a point of the client area, or of a spot's top-left
  // corner moved by (dx, dy) pixels.
  COLORREF ScreenColour(POINT clientPoint) const;
  COLORREF ColourInSpot(const Spot& spot, int dx, int dy) const;

 private:
  POINT ClientPoint(const Spot& spot) const;
  HWND ScrollBarAt(int index) const;
  void SendClick(POINT clientPoint, bool down, bool up) const;
  HWND dialog_;
};

// A key as the user types it: pressed and released, with Shift or Alt held
// around it, through the system's input, so it reaches the foreground window.
struct Keystroke {
  WORD key;
  bool shift = false;
  bool alt = false;
};
void TypeKeys(const std::vector<Keystroke>& keys);
std::vector<Keystroke> Repeat(WORD key, int times);
std::vector<Keystroke> operator+(std::vector<Keystroke> a, const std::vector<Keystroke>& b);

// While it lives, the user's application-data folder (where the per-user
// settings file is looked for) is the given folder. Wine takes it from the
// registry, not from the environment.
class AppDataRedirect {
 public:
  explicit AppDataRedirect(const std::wstring& folder);
  ~AppDataRedirect();
  AppDataRedirect(const AppDataRedirect&) = delete;
  AppDataRedirect& operator=(const AppDataRedirect&) = delete;

 private:
  std::wstring old_;
  DWORD oldType_ = REG_EXPAND_SZ;
  bool saved_ = false;
};

// The pixels of a 24-bit BMP file, top row first; empty when it cannot be read.
struct Bitmap24 {
  int width = 0, height = 0;
  std::vector<COLORREF> pixels;
  COLORREF At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};
Bitmap24 ReadBmp(const std::wstring& path);

// The bytes of a 24-bit BMP of the given size, one colour.
std::string BmpBytes(int width, int height, COLORREF colour);

// The bytes of a PNG or TIFF file of the given size, one colour, as the imaging
// component's encoders write them; empty on failure.
std::string PngBytes(int width, int height, COLORREF colour);
std::string TiffBytes(int width, int height, COLORREF colour);
// The bytes of a PNG with straight alpha whose pixel (x, y) is argb(x, y), 0xAARRGGBB.
std::string AlphaPngBytes(int width, int height, const std::function<uint32_t(int, int)>& argb);

}  // namespace e2e
