#include "e2e/support/screen_capture.h"

#include <ocidl.h>
#include <olectl.h>

namespace e2e {
namespace {

// The test support links no OLE libraries; the decoder is bound by name.
const IID kIidIPicture = {0x7BF80980, 0xBF32, 0x101A, {0x8B, 0xBB, 0x00, 0xAA, 0x00, 0x30, 0x0C, 0xAB}};

Pixels ReadDc(HDC from, int x, int y, int width, int height) {
  Pixels out;
  if (width <= 0 || height <= 0) return out;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(from, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!dib) return out;
  HDC mem = CreateCompatibleDC(from);
  HGDIOBJ old = SelectObject(mem, dib);
  if (BitBlt(mem, 0, 0, width, height, from, x, y, SRCCOPY)) {
    GdiFlush();
    out.width = width;
    out.height = height;
    const auto* p = static_cast<const uint32_t*>(bits);
    out.bgrx.assign(p, p + size_t(width) * height);
  }
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(dib);
  return out;
}

}  // namespace

Pixels CaptureScreen(const RECT& rect) {
  HDC screen = GetDC(nullptr);
  Pixels out = ReadDc(screen, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  ReleaseDC(nullptr, screen);
  return out;
}

RECT ClientRectOnScreen(HWND wnd) {
  RECT r{};
  GetClientRect(wnd, &r);
  MapWindowPoints(wnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

Pixels DecodePictureFile(const std::wstring& path) {
  using LoadPath = HRESULT(WINAPI*)(LPOLESTR, LPUNKNOWN, DWORD, OLE_COLOR, REFIID, LPVOID*);
  using CoInit = HRESULT(WINAPI*)(LPVOID, DWORD);
  HMODULE ole = LoadLibraryW(L"ole32.dll");
  HMODULE oleaut = LoadLibraryW(L"oleaut32.dll");
  Pixels out;
  auto coInit = ole ? reinterpret_cast<CoInit>(reinterpret_cast<void*>(GetProcAddress(ole, "CoInitializeEx"))) : nullptr;
  auto load = oleaut ? reinterpret_cast<LoadPath>(reinterpret_cast<void*>(GetProcAddress(oleaut, "OleLoadPicturePath")))
                     : nullptr;
  if (coInit && load) {
    coInit(nullptr, COINIT_APARTMENTTHREADED);
    IPicture* picture = nullptr;
    std::wstring p = path;
    if (SUCCEEDED(load(p.data(), nullptr, 0, 0, kIidIPicture, reinterpret_cast<void**>(&picture))) && picture) {
      OLE_HANDLE handle = 0;
      BITMAP info{};
      if (SUCCEEDED(picture->get_Handle(&handle)) &&
          GetObjectW(reinterpret_cast<HBITMAP>(static_cast<UINT_PTR>(handle)), sizeof info, &info)) {
        HDC screen = GetDC(nullptr);
        HDC src = CreateCompatibleDC(screen);
        HGDIOBJ old = SelectObject(src, reinterpret_cast<HBITMAP>(static_cast<UINT_PTR>(handle)));
        out = ReadDc(src, 0, 0, info.bmWidth, info.bmHeight);
        SelectObject(src, old);
        DeleteDC(src);
        ReleaseDC(nullptr, screen);
      }
      picture->Release();
    }
  }
  // Left loaded: COM stays initialised on this thread for the rest of the run.
  return out;
}

}  // namespace e2e
