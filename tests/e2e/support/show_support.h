#pragma once
// Helpers for driving the show from outside: a "desktop" of known content for
// the saver to copy, test pictures, reading the screen back, and the user's input.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

// 0xRRGGBB of the known desktop at a screen pixel.
uint32_t DesktopColour(int x, int y);

// The window procedure of a "desktop" window: paints from the memory DC kept in
// its GWLP_USERDATA and never erases.
LRESULT CALLBACK PaintFromUserDataDc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);

// A full-screen window of the test process painted with DesktopColour: what the
// saver finds on the screen when it starts. Made, it is on the screen.
class DesktopWindow {
 public:
  // The primary screen in DesktopColour; waits until the screen shows it.
  DesktopWindow();
  // area (screen coordinates, also off the primary) painted colour(x, y) at each
  // screen point; does not wait.
  DesktopWindow(const RECT& area, const std::function<uint32_t(int, int)>& colour);
  ~DesktopWindow();
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;
  HWND get() const { return wnd_; }

 private:
  HWND wnd_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HDC dc_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

// True when the screen shows the known desktop (at a few points).
bool ScreenShowsTheDesktop();

// The screen as it is now, 0xRRGGBB per pixel.
struct Screenshot {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};
Screenshot TakeScreenshot();
// The part area of the virtual screen (screen coordinates); pixel (0, 0) is its corner.
Screenshot TakeScreenshot(const RECT& area);

// Writes a 24-bit BMP whose pixel (x, y) is colour(x, y) as 0xRRGGBB.
void WriteBmp(const std::wstring& path, int width, int height, const std::function<uint32_t(int, int)>& colour);

// Writes a JPEG of width x height with fine detail everywhere (a decoder has
// real work on every block), through the system's imaging component. False
// when it could not be written.
bool WriteDetailedJpeg(const std::wstring& path, int width, int height, uint32_t seed);

// What a show wrote to the file named by SORVANE_SHOW_TRACE: performance-counter
// microseconds of each staging, the input that ended the show, the moment the
// window began to go and its destruction; 0 where a line is missing.
struct ShowTraceFile {
  std::vector<std::pair<int64_t, int64_t>> stagings;  // begun, ended
  int64_t input = 0, ending = 0, destroyed = 0;
  bool stagingAtEnd = false;  // a staging was still running when the show began to end
};
ShowTraceFile ReadShowTrace(const std::wstring& path);
// The performance counter in microseconds, as the saver reads it.
int64_t NowMicroseconds();

// The user's input, through the system's input queue.
void MoveMouseTo(int x, int y);
void ClickAt(int x, int y);

// Whether the cursor is currently shown to the user (of the foreground thread).
bool CursorShowing();

// A visible top-level window of process pid with this caption, or null; waits up to ms.
HWND WaitForCaption(DWORD pid, const std::wstring& caption, DWORD ms);
// The texts of the window's children of the given class.
std::vector<std::wstring> ChildTexts(HWND parent, const std::wstring& className);

}  // namespace e2e
