/*
 * Prepares what a show will find on the screen and in its picture folder, and measures what it
 * does there. DesktopColour is the shared reference: the full-screen DesktopWindow is filled from
 * it, and ScreenShowsTheDesktop compares the real screen with it. That window has to be up before
 * the saver starts. Screenshots, pattern functions and BMP writing share the form 0x00RRGGBB, so
 * their values compare directly.
 */
#include "e2e/support/show_support.h"

#include <gtest/gtest.h>
#include <wincodec.h>

#include <cstdio>
#include <algorithm>

#include "e2e/support/saver_process.h"

namespace e2e {

// Depends on the position alone, so a shifted copy gives other values. For example (16, 0) has red
// 48, green 0 and blue 0x30, which makes 0x300030.
uint32_t DesktopColour(int x, int y) {
  // Stripes and a gradient: every row and column differs from its neighbours.
  const uint32_t r = uint32_t(x * 3 + y) & 0xFF;
  const uint32_t g = uint32_t(y * 5) & 0xFF;
  const uint32_t b = ((x / 16 + y / 16) % 2) ? 0x30 : 0xC0;
  return r << 16 | g << 8 | b;
}

namespace {

const wchar_t kDesktopClass[] = L"SorvaneE2EDesktop";

}  // namespace

LRESULT CALLBACK PaintFromUserDataDc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(wnd, &ps);
    // Still null for messages that arrive during CreateWindowExW; such a paint is completed
    // without drawing anything.
    const HDC source = reinterpret_cast<HDC>(GetWindowLongPtrW(wnd, GWLP_USERDATA));
    if (source)
      BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
             ps.rcPaint.bottom - ps.rcPaint.top, source, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
    EndPaint(wnd, &ps);
    return 0;
  }
  // Claims the background is erased, so no blank area flashes up before the bitmap is copied.
  if (msg == WM_ERASEBKGND) return 1;
  return DefWindowProcW(wnd, msg, wp, lp);
}

// The delegated constructor has already created and painted the window. Here the screen itself is
// read back, as a finished paint call does not prove that the pixels are visible. If no window was
// made, the wait is skipped.
DesktopWindow::DesktopWindow()
    : DesktopWindow(RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}, DesktopColour) {
  // The saver copies the screen as it finds it, so it must be painted first.
  if (wnd_ && !WaitUntil([] { return ScreenShowsTheDesktop(); }, kReacts))
    ADD_FAILURE() << "the desktop window never showed";
}

DesktopWindow::DesktopWindow(const RECT& area, const std::function<uint32_t(int, int)>& colour) {
  const int w = area.right - area.left, h = area.bottom - area.top;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap_) {
    ADD_FAILURE() << "no desktop bitmap";
    return;
  }
  auto* px = static_cast<uint32_t*>(bits);
  // The bitmap starts at 0 while colour gets screen coordinates: with area.left 100, the first
  // pixel of a row is colour(100, y + area.top).
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[size_t(y) * size_t(w) + size_t(x)] = colour(x + area.left, y + area.top);
  dc_ = CreateCompatibleDC(nullptr);
  // The DC's original bitmap is kept so that the destructor can put it back; a bitmap still
  // selected into a DC cannot be deleted.
  old_ = SelectObject(dc_, bitmap_);

  WNDCLASSW wc{};
  wc.lpfnWndProc = PaintFromUserDataDc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kDesktopClass;
  // For a later DesktopWindow this fails because the class exists already, which does no harm: the
  // first registration stays valid.
  RegisterClassW(&wc);
  wnd_ = CreateWindowExW(WS_EX_TOOLWINDOW, kDesktopClass, L"desktop", WS_POPUP, area.left, area.top, w, h, nullptr,
                         nullptr, GetModuleHandleW(nullptr), nullptr);
  // Has to precede ShowWindow, or the first paint would find no source.
  SetWindowLongPtrW(wnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(dc_));
  // Shows the window without activating it, so the foreground window keeps the keyboard.
  ShowWindow(wnd_, SW_SHOWNOACTIVATE);
  UpdateWindow(wnd_);
}

bool ScreenShowsTheDesktop() {
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  const HDC screen = GetDC(nullptr);
  bool all = true;
  // Samples the middle and points near the edges, which is quick enough to be polled.
  for (const POINT p : {POINT{0, 0}, POINT{w / 2, h / 2}, POINT{w - 1, h - 1}, POINT{w / 7, h - 9}, POINT{w - 5, 3}}) {
    const COLORREF c = GetPixel(screen, p.x, p.y);
    // A COLORREF has red in the low byte, so the channels are swapped round. A failed GetPixel
    // becomes 0xFFFFFF, which never matches because blue is always 0x30 or 0xC0 in the pattern.
    const uint32_t rgb = uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
    all = all && rgb == DesktopColour(p.x, p.y);
  }
  ReleaseDC(nullptr, screen);
  return all;
}

DesktopWindow::~DesktopWindow() {
  // The window goes first because its painting reads from dc_; then the bitmap leaves the DC
  // before either is deleted.
  if (wnd_) DestroyWindow(wnd_);
  if (dc_) {
    SelectObject(dc_, old_);
    DeleteDC(dc_);
  }
  if (bitmap_) DeleteObject(bitmap_);
  PumpMessages(100);
}

Screenshot TakeScreenshot() {
  return TakeScreenshot(RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
}

Screenshot TakeScreenshot(const RECT& area) {
  Screenshot shot;
  shot.width = area.right - area.left;
  shot.height = area.bottom - area.top;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = shot.width;
  info.bmiHeader.biHeight = -shot.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, bitmap);
  HDC screen = GetDC(nullptr);
  BitBlt(mem, 0, 0, shot.width, shot.height, screen, area.left, area.top, SRCCOPY);
  ReleaseDC(nullptr, screen);
  GdiFlush();
  const auto* px = static_cast<const uint32_t*>(bits);
  shot.pixels.assign(px, px + size_t(shot.width) * size_t(shot.height));
  // The top byte of a 32-bit GDI pixel carries no colour, so it is cleared for direct comparison.
  for (auto& p : shot.pixels) p &= 0xFFFFFF;
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(bitmap);
  return shot;
}

void WriteBmp(const std::wstring& path, int width, int height, const std::function<uint32_t(int, int)>& colour) {
  // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16, a
  // width of 4 stays at 12.
  const int rowBytes = (width * 3 + 3) & ~3;
  // The 54 bytes are the 14-byte file header and the 40-byte info header. Fields not set below
  // stay zero, which for the compression field means none, and so does the row padding.
  std::string data(size_t(54) + size_t(rowBytes) * size_t(height), '\0');
  auto put16 = [&](size_t at, uint32_t v) { data[at] = char(v & 0xFF); data[at + 1] = char(v >> 8 & 0xFF); };
  auto put32 = [&](size_t at, uint32_t v) { put16(at, v & 0xFFFF); put16(at + 2, v >> 16); };
  data[0] = 'B';
  data[1] = 'M';
  put32(2, uint32_t(data.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, uint32_t(width));
  put32(22, uint32_t(height));  // bottom-up
  put16(26, 1);
  put16(28, 24);
  for (int y = 0; y < height; ++y) {
    // Rows are stored from the bottom up: with a height of 3, y = 0 goes into the last of the
    // three.
    const size_t row = 54 + size_t(height - 1 - y) * size_t(rowBytes);
    for (int x = 0; x < width; ++x) {
      const uint32_t c = colour(x, y);
      data[row + size_t(x) * 3 + 0] = char(c & 0xFF);
      data[row + size_t(x) * 3 + 1] = char(c >> 8 & 0xFF);
      data[row + size_t(x) * 3 + 2] = char(c >> 16 & 0xFF);
    }
  }
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(h, data.data(), DWORD(data.size()), &written, nullptr);
  CloseHandle(h);
}

void MoveMouseTo(int x, int y) {
  SetCursorPos(x, y);
  PumpMessages(50);
}

// The button events carry no position and act where the cursor is, so it is moved first. SendInput
// queues press and release together, with no other input between them, and does not wait for a
// reaction.
void ClickAt(int x, int y) {
  SetCursorPos(x, y);
  INPUT in[2] = {};
  in[0].type = in[1].type = INPUT_MOUSE;
  in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, in, sizeof(INPUT));
}

bool CursorShowing() {
  CURSORINFO info{};
  info.cbSize = sizeof info;
  // An unanswered query counts as showing, so it cannot pass for a hidden cursor.
  if (!GetCursorInfo(&info)) return true;
  return (info.flags & CURSOR_SHOWING) != 0;
}

HWND WaitForCaption(DWORD pid, const std::wstring& caption, DWORD ms) {
  const DWORD start = GetTickCount();
  for (;;) {
    HWND found = nullptr;
    // Each search resumes behind the previous hit, so a window of another process with the same
    // caption does not hide the wanted one. If several match, the last one found is returned.
    for (HWND w = FindWindowExW(nullptr, nullptr, nullptr, caption.c_str()); w;
         w = FindWindowExW(nullptr, w, nullptr, caption.c_str())) {
      DWORD owner = 0;
      GetWindowThreadProcessId(w, &owner);
      if (owner == pid && IsWindowVisible(w)) found = w;
    }
    if (found || GetTickCount() - start > ms) return found;
    PumpMessages(50);
  }
}

namespace {
struct ChildSearch {
  std::wstring className;
  std::vector<std::wstring> texts;
};
BOOL CALLBACK CollectChild(HWND wnd, LPARAM lp) {
  auto* search = reinterpret_cast<ChildSearch*>(lp);
  if (_wcsicmp(ClassName(wnd).c_str(), search->className.c_str()) == 0) search->texts.push_back(WindowCaption(wnd));
  return TRUE;
}
}  // namespace

std::vector<std::wstring> ChildTexts(HWND parent, const std::wstring& className) {
  ChildSearch search{className, {}};
  // Also visits children of children and hidden controls.
  EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&search));
  return search.texts;
}

bool WriteDetailedJpeg(const std::wstring& path, int width, int height, uint32_t seed) {
  const HRESULT init = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  bool ok = false;
  IWICImagingFactory* factory = nullptr;
  IWICStream* stream = nullptr;
  IWICBitmapEncoder* encoder = nullptr;
  IWICBitmapFrameEncode* frame = nullptr;
  // Each step runs only if those before it succeeded. The pointers start as null, so the cleanup
  // below releases just what was obtained.
  if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                 reinterpret_cast<void**>(&factory))) &&
      SUCCEEDED(factory->CreateStream(&stream)) &&
      SUCCEEDED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)) &&
      SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, &encoder)) &&
      SUCCEEDED(encoder->Initialize(stream, WICBitmapEncoderNoCache)) &&
      SUCCEEDED(encoder->CreateNewFrame(&frame, nullptr)) && SUCCEEDED(frame->Initialize(nullptr)) &&
      SUCCEEDED(frame->SetSize(UINT(width), UINT(height)))) {
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    // SetPixelFormat may replace the requested format with one the encoder supports. The rows
    // below are laid out as 24-bit BGR, so a different answer counts as failure.
    ok = SUCCEEDED(frame->SetPixelFormat(&format)) && IsEqualGUID(format, GUID_WICPixelFormat24bppBGR);
    const UINT stride = UINT(width) * 3;
    // Working in bands keeps the buffer small for tall pictures: a height of 150 is written as 64,
    // 64 and 22 rows.
    constexpr int kBand = 64;
    std::vector<BYTE> band(size_t(stride) * kBand);
    uint32_t noise = seed * 2654435761u + 1;
    for (int top = 0; ok && top < height; top += kBand) {
      const int rows = std::min(kBand, height - top);
      for (int y = 0; y < rows; ++y) {
        BYTE* row = band.data() + size_t(y) * stride;
        for (int x = 0; x < width; ++x) {
          // The generator starts from the seed alone, so equal arguments give equal pixels. Its
          // high bits are used since the low bits of such a generator repeat quickly: noise >> 28
          // adds 0 to 15, noise >> 26 adds 0 to 63.
          noise = noise * 1664525u + 1013904223u;
          const int yy = top + y;
          row[x * 3 + 0] = BYTE(((x * 7) ^ (yy * 3)) + (noise >> 28));
          row[x * 3 + 1] = BYTE((x + yy) / 3 + (noise >> 26));
          row[x * 3 + 2] = BYTE(((x / 5) * (yy / 7)) + seed * 40);
        }
      }
      ok = SUCCEEDED(frame->WritePixels(UINT(rows), stride, UINT(stride) * UINT(rows), band.data()));
    }
    // The frame must be committed before its encoder.
    ok = ok && SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
  }
  if (frame) frame->Release();
  if (encoder) encoder->Release();
  if (stream) stream->Release();
  if (factory) factory->Release();
  // Runs after the interfaces are released, and only if the initialisation above succeeded, so the
  // calls stay paired.
  if (SUCCEEDED(init)) CoUninitialize();
  return ok;
}

ShowTraceFile ReadShowTrace(const std::wstring& path) {
  ShowTraceFile trace;
  FILE* f = _wfopen(path.c_str(), L"rb");
  // A file that cannot be opened gives the trace with its default values.
  if (!f) return trace;
  char line[128];
  while (std::fgets(line, sizeof line, f)) {
    long long a = 0, b = 0;
    // The count returned by sscanf tells whether a line fits, so other or incomplete lines are
    // skipped. Stagings add up, as "staging 100 250" appends the pair (100, 250), while for the
    // other kinds a later line replaces an earlier one.
    if (std::sscanf(line, "staging %lld %lld", &a, &b) == 2) trace.stagings.emplace_back(a, b);
    else if (std::sscanf(line, "input %lld", &a) == 1) trace.input = a;
    else if (int busy = 0; std::sscanf(line, "ending %lld %d", &a, &busy) == 2) {
      trace.ending = a;
      trace.stagingAtEnd = busy != 0;
    }
    else if (std::sscanf(line, "destroyed %lld", &a) == 1) trace.destroyed = a;
  }
  std::fclose(f);
  return trace;
}

int64_t NowMicroseconds() {
  LARGE_INTEGER f{}, c{};
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&c);
  // Whole seconds and the remainder are converted separately, because multiplying the full count
  // by a million could overflow. With 10,000,000 ticks a second, a count of 25,000,000 gives
  // 2,000,000 + 500,000.
  return c.QuadPart / f.QuadPart * 1'000'000 + c.QuadPart % f.QuadPart * 1'000'000 / f.QuadPart;
}

}  // namespace e2e
