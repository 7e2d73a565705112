/*
 * Copies pixels from the screen, or from a picture file decoded by OLE, into plain 32-bit arrays.
 * Both ways end in ReadDc, so a capture and a reference picture have the same layout and can be
 * compared value by value. A step that fails yields an empty result and reports nothing to the
 * test framework, so callers check empty() before reading pixels.
 */
#include "e2e/support/screen_capture.h"

#include <ocidl.h>
#include <olectl.h>

#include "platform/handles_win.h"

namespace e2e {
namespace {

using sorvane::SelectObjectScope;
using sorvane::UniqueBitmap;
using sorvane::UniqueMemoryDc;
using sorvane::UniqueModule;
using sorvane::WindowDc;

// The test support links no OLE libraries; the decoder is bound by name.
const IID kIidIPicture = {0x7BF80980, 0xBF32, 0x101A, {0x8B, 0xBB, 0x00, 0xAA, 0x00, 0x30, 0x0C, 0xAB}};

Pixels ReadDc(HDC from, int x, int y, int width, int height) {
  Pixels out;
  if (width <= 0 || height <= 0) return out;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = width;
  // A negative height puts row 0 at the top.
  bi.bmiHeader.biHeight = -height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  UniqueBitmap dib(CreateDIBSection(from, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
  UniqueMemoryDc mem(CreateCompatibleDC(from));
  if (!dib || !mem) return out;
  bool copied;
  {
    SelectObjectScope select(mem.get(), dib.get());
    copied = BitBlt(mem.get(), 0, 0, width, height, from, x, y, SRCCOPY) != FALSE;
  }
  if (!copied) return out;
  // GDI may batch its drawing, so the copy has to be finished before the bits are read directly.
  GdiFlush();
  out.width = width;
  out.height = height;
  const auto* p = static_cast<const uint32_t*>(bits);
  // Rows of 32-bit pixels need no padding, so the image is one continuous block.
  out.bgrx.assign(p, p + size_t(width) * height);
  return out;
}

template <typename F>
F Bind(HMODULE module, const char* name) {
  return module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

}  // namespace

Pixels CaptureScreen(const RECT& rect) {
  WindowDc screen(nullptr);
  return ReadDc(screen.get(), rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

RECT ClientRectOnScreen(HWND wnd) {
  RECT r{};
  GetClientRect(wnd, &r);
  // Maps the rectangle as two points; the null target stands for the screen.
  MapWindowPoints(wnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

Pixels DecodePictureFile(const std::wstring& path) {
  using LoadPath = HRESULT(WINAPI*)(LPOLESTR, LPUNKNOWN, DWORD, OLE_COLOR, REFIID, LPVOID*);
  using CoInit = HRESULT(WINAPI*)(LPVOID, DWORD);
  using CoUninit = void(WINAPI*)();
  UniqueModule ole(LoadLibraryW(L"ole32.dll"));
  UniqueModule oleaut(LoadLibraryW(L"oleaut32.dll"));
  const auto coInit = Bind<CoInit>(ole.get(), "CoInitializeEx");
  const auto coUninit = Bind<CoUninit>(ole.get(), "CoUninitialize");
  const auto load = Bind<LoadPath>(oleaut.get(), "OleLoadPicturePath");
  Pixels out;
  if (!coInit || !coUninit || !load) return out;
  // S_FALSE, when COM was already set up on this thread, also counts as success and needs its own
  // CoUninitialize. A refusal must not be balanced by one.
  const bool com = SUCCEEDED(coInit(nullptr, COINIT_APARTMENTTHREADED));
  {
    // The inner block releases the picture before CoUninitialize runs and while both libraries are
    // still loaded.
    sorvane::ComRef<IPicture> picture;
    std::wstring p = path;
    OLE_HANDLE handle = 0;
    BITMAP info{};
    if (SUCCEEDED(load(p.data(), nullptr, 0, 0, kIidIPicture, reinterpret_cast<void**>(picture.put()))) &&
        picture && SUCCEEDED(picture->get_Handle(&handle)) &&
        GetObjectW(reinterpret_cast<HBITMAP>(static_cast<UINT_PTR>(handle)), sizeof info, &info)) {
      WindowDc screen(nullptr);
      UniqueMemoryDc source(CreateCompatibleDC(screen.get()));
      // The picture owns this bitmap, so it is not deleted here. Being declared last, the
      // selection is undone before the DC and the picture go.
      SelectObjectScope select(source.get(), reinterpret_cast<HBITMAP>(static_cast<UINT_PTR>(handle)));
      out = ReadDc(source.get(), 0, 0, info.bmWidth, info.bmHeight);
    }
  }
  if (com) coUninit();
  return out;
}

}  // namespace e2e
