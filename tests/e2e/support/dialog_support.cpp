/*
 * Works the saver's dialog from outside by finding its controls through window class and position,
 * posting mouse and scroll messages to them, and pumping messages for a fixed time so that the
 * dialog can react. Spots are given in fifteenths of a pixel relative to a panel, and clicks and
 * colour checks share one table of panel origins to turn them into client pixels. A registry
 * redirect lasts as long as its object does. The remaining functions make one-colour or per-pixel
 * image files in memory, by hand for BMP and through WIC for PNG and TIFF, and read a BMP back as
 * rows from the top down.
 */
#include "e2e/support/dialog_support.h"

#include <algorithm>
#include <cstdint>

#include <objbase.h>
#include <wincodec.h>

#include "e2e/support/saver_process.h"

namespace e2e {
namespace {

// Where each panel's inner area starts in the dialog's client area at 96 DPI:
// the background's sunken edge is 2 pixels, the panels stand 12 pixels in with
// an edge of their own.
POINT PanelOrigin(Panel p) {
  switch (p) {
    case Panel::Background: return {2, 2};
    // Both panels start at y = 16; the left one starts at x = 2 + 12 + 2 = 16 and the right one at
    // x = 2 + 336 + 2 = 340.
    case Panel::Left: return {2 + 12 + 2, 2 + 12 + 2};
    case Panel::Right: return {2 + 336 + 2, 2 + 12 + 2};
  }
  return {0, 0};
}

struct Children {
  std::vector<HWND> all;
};
BOOL CALLBACK Collect(HWND wnd, LPARAM lp) {
  reinterpret_cast<Children*>(lp)->all.push_back(wnd);
  // TRUE keeps the enumeration going; FALSE would end it at the first child.
  return TRUE;
}
std::vector<HWND> ChildrenOf(HWND parent) {
  Children c;
  // EnumChildWindows also descends into children of children, so controls that sit inside a panel
  // are found from the dialog handle.
  EnumChildWindows(parent, Collect, reinterpret_cast<LPARAM>(&c));
  return c.all;
}

// Window class names ignore case in Windows, so the comparison does too.
bool ClassIs(HWND wnd, const wchar_t* name) { return _wcsicmp(ClassName(wnd).c_str(), name) == 0; }

}  // namespace

SIZE DialogDriver::ClientSize() const {
  RECT r{};
  GetClientRect(dialog_, &r);
  // A client rectangle starts at 0,0, so its right and bottom are the width and height. If the
  // call fails, the zeroed rectangle gives 0 by 0.
  return {r.right, r.bottom};
}

POINT DialogDriver::ClientPoint(const Spot& s) const {
  const POINT o = PanelOrigin(s.panel);
  // Aims at the middle of the spot. In the left panel, left 300 and width 600 give x = 16 + (300 +
  // 300) / 15 = 56.
  return {o.x + (s.left + s.width / 2) / 15, o.y + (s.top + s.height / 2) / 15};
}

void DialogDriver::SendClick(POINT p, bool down, bool up) const {
  POINT screen = p;
  ClientToScreen(dialog_, &screen);
  // The hit test picks the window that is on top at that point, so a child control gets the click
  // itself, and so would another window covering the dialog.
  HWND target = WindowFromPoint(screen);
  if (!target) return;
  POINT local = screen;
  ScreenToClient(target, &local);
  const LPARAM at = MAKELPARAM(local.x, local.y);
  // Posting returns at once, so a click that opens a modal window does not block the test. Mouse
  // messages carry coordinates of the window that receives them, hence the conversion above.
  if (down) PostMessageW(target, WM_LBUTTONDOWN, MK_LBUTTON, at);
  if (up) PostMessageW(target, WM_LBUTTONUP, 0, at);
  PumpMessages(150);
}

void DialogDriver::Click(const Spot& spot) const { SendClick(ClientPoint(spot), true, true); }
// Sends one half of a click: true presses the button and false releases it, so a test can look at
// the dialog between the two calls.
void DialogDriver::Press(const Spot& spot, bool down) const { SendClick(ClientPoint(spot), down, !down); }

HWND DialogDriver::ListBox() const {
  for (HWND w : ChildrenOf(dialog_))
    if (ClassIs(w, L"ListBox")) return w;
  return nullptr;
}

std::vector<std::wstring> DialogDriver::ListRows() const {
  std::vector<std::wstring> rows;
  const HWND list = ListBox();
  if (!list) return rows;
  const LRESULT n = SendMessageW(list, LB_GETCOUNT, 0, 0);
  // A failed count is -1, which runs no rounds and gives an empty list.
  for (LRESULT i = 0; i < n; ++i) {
    wchar_t buf[1024] = {};
    // A row of 1024 characters or more would leave no room for the closing null. It is left out,
    // so the rows after it move up one place in the result.
    if (SendMessageW(list, LB_GETTEXTLEN, WPARAM(i), 0) >= 1024) continue;
    SendMessageW(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(buf));
    rows.push_back(buf);
  }
  return rows;
}

HWND DialogDriver::ScrollBarAt(int index) const {
  std::vector<std::pair<LONG, HWND>> bars;
  for (HWND w : ChildrenOf(dialog_))
    if (ClassIs(w, L"ScrollBar")) {
      RECT r{};
      GetWindowRect(w, &r);
      // The top edge comes first in the pair, so sorting numbers the bars from the top of the
      // screen down, whatever order the enumeration gave.
      bars.push_back({r.top, w});
    }
  std::sort(bars.begin(), bars.end());
  if (index < 0 || size_t(index) >= bars.size()) return nullptr;
  return bars[size_t(index)].second;
}

int DialogDriver::ScrollValueAt(int index) const {
  const HWND bar = ScrollBarAt(index);
  // -1 stands for a bar that was not found, which keeps it apart from a real position of 0.
  return bar ? GetScrollPos(bar, SB_CTL) : -1;
}

void DialogDriver::ScrollBy(int index, int code) const {
  const HWND bar = ScrollBarAt(index);
  if (!bar) return;
  // A scroll bar control reports to its parent with its own handle in lParam, so this message
  // looks like one caused by the user. The position half is 0, which suits line and page codes.
  PostMessageW(GetParent(bar), WM_HSCROLL, MAKEWPARAM(code, 0), reinterpret_cast<LPARAM>(bar));
  PumpMessages(150);
}

SIZE DialogDriver::ThumbnailSize() const {
  for (HWND w : ChildrenOf(dialog_)) {
    // Picture boxes with a sunken edge are passed over; the first one without it is measured, any
    // border included.
    if (!ClassIs(w, L"SorvanePictureBox") || (GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_CLIENTEDGE)) continue;
    RECT r{};
    GetWindowRect(w, &r);
    return {r.right - r.left, r.bottom - r.top};
  }
  return {0, 0};
}

void DialogDriver::ClickListRow(int row) const {
  const HWND list = ListBox();
  if (!list) return;
  const LRESULT h = SendMessageW(list, LB_GETITEMHEIGHT, 0, 0);
  // Hits the middle of the row, counted from the first visible one. With a height of 13, row 2
  // gives y = 13 * 2 + 6 = 32. The 13 also serves when the list reports no height.
  const int y = int(h > 0 ? h : 13) * row + int(h > 0 ? h : 13) / 2;
  const LPARAM at = MAKELPARAM(8, y);
  PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(list, WM_LBUTTONUP, 0, at);
  PumpMessages(300);
}

void TypeKeys(const std::vector<Keystroke>& keys) {
  auto input = [](WORD key, bool up) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = key;
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return in;
  };
  // Modifiers go down before the key and come up after it in reverse order, so none stays held for
  // the next stroke. Each stroke is a single SendInput call, which keeps other input from slipping
  // in between, and it goes to whichever window has the focus.
  for (const Keystroke& k : keys) {
    std::vector<INPUT> in;
    if (k.shift) in.push_back(input(VK_SHIFT, false));
    if (k.alt) in.push_back(input(VK_MENU, false));
    in.push_back(input(k.key, false));
    in.push_back(input(k.key, true));
    if (k.alt) in.push_back(input(VK_MENU, true));
    if (k.shift) in.push_back(input(VK_SHIFT, true));
    SendInput(UINT(in.size()), in.data(), sizeof(INPUT));
    PumpMessages(20);
  }
}

// The count must not be negative, because the cast would turn it into a huge size.
std::vector<Keystroke> Repeat(WORD key, int times) { return std::vector<Keystroke>(size_t(times), Keystroke{key}); }

std::vector<Keystroke> operator+(std::vector<Keystroke> a, const std::vector<Keystroke>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

namespace {
const wchar_t kShellFolders[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
}

AppDataRedirect::AppDataRedirect(const std::wstring& folder) {
  HKEY key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kShellFolders, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) != ERROR_SUCCESS)
    return;
  wchar_t buf[1024] = {};
  // One character is held back from the query, so the zeroed buffer stays terminated even if the
  // stored text has no null of its own.
  DWORD size = sizeof buf - sizeof(wchar_t);
  // The old type is kept with the text because such a value may hold unexpanded variables, which
  // work only under their own type. If the value is missing or too long, nothing is changed and
  // the destructor has nothing to restore.
  if (RegQueryValueExW(key, L"AppData", nullptr, &oldType_, reinterpret_cast<BYTE*>(buf), &size) == ERROR_SUCCESS) {
    old_ = buf;
    saved_ = true;
    RegSetValueExW(key, L"AppData", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                   DWORD((folder.size() + 1) * sizeof(wchar_t)));
  }
  RegCloseKey(key);
}

AppDataRedirect::~AppDataRedirect() {
  if (!saved_) return;
  HKEY key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kShellFolders, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
  RegSetValueExW(key, L"AppData", 0, oldType_, reinterpret_cast<const BYTE*>(old_.c_str()),
                 DWORD((old_.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
}

COLORREF DialogDriver::ScreenColour(POINT p) const {
  ClientToScreen(dialog_, &p);
  const HDC screen = GetDC(nullptr);
  // Reads the screen and not the dialog's own surface, so the colour is what a user would see
  // there, including a window on top.
  const COLORREF c = GetPixel(screen, p.x, p.y);
  ReleaseDC(nullptr, screen);
  return c;
}

COLORREF DialogDriver::ColourInSpot(const Spot& s, int dx, int dy) const {
  const POINT o = PanelOrigin(s.panel);
  // The spot is in fifteenths of a pixel, but dx and dy are whole pixels. In the left panel, left
  // 300 with dx 3 gives x = 16 + 20 + 3 = 39.
  return ScreenColour({o.x + s.left / 15 + dx, o.y + s.top / 15 + dy});
}

Bitmap24 ReadBmp(const std::wstring& path) {
  Bitmap24 out;
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return out;
  std::string bytes;
  char buf[65536];
  DWORD got = 0;
  while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) bytes.append(buf, got);
  CloseHandle(h);
  // 54 bytes are the 14-byte file header and the 40-byte info header, so the fixed offsets read
  // below lie inside the data.
  if (bytes.size() < 54 || bytes.compare(0, 2, "BM") != 0) return out;
  // Each byte passes through uint8_t first, since a signed char of 0x80 or more would spread its
  // sign over the higher bytes.
  auto u32 = [&](size_t at) { return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
                                      uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24; };
  const uint32_t offset = u32(10);
  const int w = int(u32(18)), hgt = int(int32_t(u32(22)));
  if (w <= 0 || hgt == 0 || (uint8_t(bytes[28]) | uint8_t(bytes[29]) << 8) != 24) return out;
  const int rows = hgt < 0 ? -hgt : hgt;
  // Rows are padded to a multiple of four bytes: a width of 5 needs 15 and takes 16.
  const size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
  if (bytes.size() < offset + stride * size_t(rows)) return out;
  out.width = w;
  out.height = rows;
  out.pixels.resize(size_t(w) * size_t(rows));
  for (int y = 0; y < rows; ++y) {
    // A positive height means the bottom row is stored first. With 10 rows, y = 0 then reads
    // stored row 9, while a negative height reads row 0.
    const size_t row = offset + stride * size_t(hgt < 0 ? y : rows - 1 - y);
    for (int x = 0; x < w; ++x) {
      const size_t at = row + size_t(x) * 3;
      out.pixels[size_t(y) * size_t(w) + size_t(x)] = RGB(uint8_t(bytes[at + 2]), uint8_t(bytes[at + 1]), uint8_t(bytes[at]));
    }
  }
  return out;
}

std::string BmpBytes(int width, int height, COLORREF colour) {
  // The same padding as in ReadBmp; a width of 2 needs 6 bytes and takes 8.
  const int stride = (width * 3 + 3) & ~3;
  const uint32_t image = uint32_t(stride) * uint32_t(height);
  std::string b;
  auto u16 = [&](uint16_t v) { b.push_back(char(v & 0xFF)), b.push_back(char(v >> 8)); };
  auto u32 = [&](uint32_t v) { u16(uint16_t(v & 0xFFFF)), u16(uint16_t(v >> 16)); };
  b += "BM";
  u32(54 + image), u32(0), u32(54);
  u32(40), u32(uint32_t(width)), u32(uint32_t(height)), u16(1), u16(24), u32(0), u32(image), u32(2835), u32(2835),
      u32(0), u32(0);
  // Starts as zeros, so the padding after the last pixel is already filled in.
  std::string row(size_t(stride), '\0');
  for (int x = 0; x < width; ++x) {
    row[size_t(x) * 3] = char(GetBValue(colour));
    row[size_t(x) * 3 + 1] = char(GetGValue(colour));
    row[size_t(x) * 3 + 2] = char(GetRValue(colour));
  }
  // All rows are alike, so the bottom-up order that the positive height implies makes no
  // difference.
  for (int y = 0; y < height; ++y) b += row;
  return b;
}

}  // namespace e2e

namespace e2e {
namespace {

// pixels: rows of width pixels of bytesPerPixel bytes in the given format, top row first.
std::string EncodedBytes(const GUID& container, int width, int height, const GUID& pixelFormat, int bytesPerPixel,
                         const std::vector<BYTE>& pixels) {
  // A success here, even when COM was already running on the thread, needs its own CoUninitialize.
  // A failure must not get one.
  const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  std::string bytes;
  IWICImagingFactory* factory = nullptr;
  IStream* stream = nullptr;
  IWICBitmapEncoder* encoder = nullptr;
  IWICBitmapFrameEncode* frame = nullptr;
  const size_t stride = size_t(width) * size_t(bytesPerPixel);
  // SetPixelFormat may replace this with the nearest format the encoder supports, so it works on a
  // copy. The comparison in the chain then gives up, because the pixels would be read in the wrong
  // layout.
  WICPixelFormatGUID format = pixelFormat;
  // The chain stops at the first failure. Pointers not yet reached stay null for the releases
  // below, and the result is an empty string.
  if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                 reinterpret_cast<void**>(&factory))) &&
      SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)) &&
      SUCCEEDED(factory->CreateEncoder(container, nullptr, &encoder)) &&
      SUCCEEDED(encoder->Initialize(stream, WICBitmapEncoderNoCache)) &&
      SUCCEEDED(encoder->CreateNewFrame(&frame, nullptr)) && SUCCEEDED(frame->Initialize(nullptr)) &&
      SUCCEEDED(frame->SetSize(UINT(width), UINT(height))) && SUCCEEDED(frame->SetPixelFormat(&format)) &&
      format == pixelFormat &&
      SUCCEEDED(frame->WritePixels(UINT(height), UINT(stride), UINT(pixels.size()), const_cast<BYTE*>(pixels.data()))) &&
      SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit())) {
    HGLOBAL memory = nullptr;
    STATSTG stat{};
    if (SUCCEEDED(GetHGlobalFromStream(stream, &memory)) && SUCCEEDED(stream->Stat(&stat, STATFLAG_NONAME))) {
      if (const void* p = GlobalLock(memory)) {
        // The length comes from the stream, since the memory block can be larger than what was
        // written. The copy is made before the stream is released, because that frees the block.
        bytes.assign(static_cast<const char*>(p), size_t(stat.cbSize.QuadPart));
        GlobalUnlock(memory);
      }
    }
  }
  // The interfaces are released before CoUninitialize, as COM must still be running for them.
  if (frame) frame->Release();
  if (encoder) encoder->Release();
  if (stream) stream->Release();
  if (factory) factory->Release();
  if (com) CoUninitialize();
  return bytes;
}

std::string OneColourBytes(const GUID& container, int width, int height, COLORREF colour) {
  std::vector<BYTE> pixels;
  pixels.reserve(size_t(width) * size_t(height) * 3);
  for (int i = 0; i < width * height; ++i) {
    pixels.push_back(GetBValue(colour));
    pixels.push_back(GetGValue(colour));
    pixels.push_back(GetRValue(colour));
  }
  return EncodedBytes(container, width, height, GUID_WICPixelFormat24bppBGR, 3, pixels);
}

}  // namespace

std::string PngBytes(int width, int height, COLORREF colour) {
  return OneColourBytes(GUID_ContainerFormatPng, width, height, colour);
}

std::string TiffBytes(int width, int height, COLORREF colour) {
  return OneColourBytes(GUID_ContainerFormatTiff, width, height, colour);
}

std::string AlphaPngBytes(int width, int height, const std::function<uint32_t(int, int)>& argb) {
  std::vector<BYTE> pixels;
  pixels.reserve(size_t(width) * size_t(height) * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint32_t c = argb(x, y);
      // The lowest byte goes first, which turns ARGB into the B, G, R, A order of the format:
      // 0x80FF0000 becomes 00 00 FF 80. Alpha is not multiplied into the colours.
      for (int shift : {0, 8, 16, 24}) pixels.push_back(BYTE(c >> shift));
    }
  return EncodedBytes(GUID_ContainerFormatPng, width, height, GUID_WICPixelFormat32bppBGRA, 4, pixels);
}

}  // namespace e2e
