/*
 * Wraps raw handles in objects whose destructors give them back, so early returns need no cleanup
 * code. UniqueHandle holds one value and asks a traits struct what empty looks like and which call
 * frees it. The classes after the aliases pair calls that need more than the handle: the window,
 * the paint structure or the object selected before. ComRef does the same for a COM reference.
 * Locals end in reverse order, so a SelectObjectScope declared after its DC and object deselects
 * before either is deleted.
 */
#pragma once
// Move-only owners for every kind of Win32 handle the saver uses. Copying is
// impossible, so a handle is freed exactly once, by the owner that made it.
#include <windows.h>
#include <objbase.h>

#include <utility>

namespace sorvane {

// h_ is either Traits::invalid() or a handle this object must close; each method keeps to that.
template <typename H, typename Traits>
class UniqueHandle {
 public:
  UniqueHandle() noexcept = default;
  explicit UniqueHandle(H h) noexcept : h_(h) {}
  ~UniqueHandle() { reset(); }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle(UniqueHandle&& o) noexcept : h_(std::exchange(o.h_, Traits::invalid())) {}
  UniqueHandle& operator=(UniqueHandle&& o) noexcept {
    if (this != &o) reset(std::exchange(o.h_, Traits::invalid()));
    return *this;
  }
  // Closes the held handle before storing h, so h must not be the handle already held: it would be
  // closed and kept.
  void reset(H h = Traits::invalid()) noexcept {
    if (h_ != Traits::invalid()) Traits::close(h_);
    h_ = h;
  }
  // Gives up the handle without closing it; the caller has to.
  [[nodiscard]] H release() noexcept { return std::exchange(h_, Traits::invalid()); }
  H get() const noexcept { return h_; }
  explicit operator bool() const noexcept { return h_ != Traits::invalid(); }

 private:
  H h_ = Traits::invalid();
};

namespace handle_traits {
struct Kernel {
  static HANDLE invalid() noexcept { return nullptr; }
  static void close(HANDLE h) noexcept { CloseHandle(h); }
};
// CreateFileW reports failure as INVALID_HANDLE_VALUE, not null. Held under Kernel, a failed open
// would test as true and be passed to CloseHandle.
struct File {
  static HANDLE invalid() noexcept { return INVALID_HANDLE_VALUE; }
  static void close(HANDLE h) noexcept { CloseHandle(h); }
};
// Search handles share the file's empty value but need FindClose, not CloseHandle.
struct Find {
  static HANDLE invalid() noexcept { return INVALID_HANDLE_VALUE; }
  static void close(HANDLE h) noexcept { FindClose(h); }
};
// DeleteObject fails on a bitmap still selected into a DC, so the selection has to end first.
template <typename T>
struct GdiObject {
  static T invalid() noexcept { return nullptr; }
  static void close(T h) noexcept { DeleteObject(h); }
};
struct MemoryDc {
  static HDC invalid() noexcept { return nullptr; }
  static void close(HDC h) noexcept { DeleteDC(h); }
};
// Functions looked up in the module must not be called once its owner has ended.
struct Module {
  static HMODULE invalid() noexcept { return nullptr; }
  static void close(HMODULE h) noexcept { FreeLibrary(h); }
};
struct Icon {
  static HICON invalid() noexcept { return nullptr; }
  static void close(HICON h) noexcept { DestroyIcon(h); }
};
struct Window {
  static HWND invalid() noexcept { return nullptr; }
  static void close(HWND h) noexcept { DestroyWindow(h); }
};
// Memory the shell hands out with its task allocator (item id lists).
template <typename T>
struct TaskMemory {
  static T invalid() noexcept { return nullptr; }
  static void close(T p) noexcept { CoTaskMemFree(p); }
};
}  // namespace handle_traits

using UniqueKernelHandle = UniqueHandle<HANDLE, handle_traits::Kernel>;
using UniqueFile = UniqueHandle<HANDLE, handle_traits::File>;
using UniqueFind = UniqueHandle<HANDLE, handle_traits::Find>;
using UniqueBitmap = UniqueHandle<HBITMAP, handle_traits::GdiObject<HBITMAP>>;
using UniqueFont = UniqueHandle<HFONT, handle_traits::GdiObject<HFONT>>;
using UniqueBrush = UniqueHandle<HBRUSH, handle_traits::GdiObject<HBRUSH>>;
using UniqueRegion = UniqueHandle<HRGN, handle_traits::GdiObject<HRGN>>;
using UniqueMemoryDc = UniqueHandle<HDC, handle_traits::MemoryDc>;
using UniqueModule = UniqueHandle<HMODULE, handle_traits::Module>;
using UniqueIcon = UniqueHandle<HICON, handle_traits::Icon>;
using UniqueWindow = UniqueHandle<HWND, handle_traits::Window>;
template <typename T>
using UniqueTaskMemory = UniqueHandle<T, handle_traits::TaskMemory<T>>;

// A DC from GetDC, released to its window.
class WindowDc {
 public:
  // A null window gives the DC of the whole screen. The window is kept because ReleaseDC asks for
  // it again.
  explicit WindowDc(HWND wnd) noexcept : wnd_(wnd), dc_(GetDC(wnd)) {}
  ~WindowDc() {
    if (dc_) ReleaseDC(wnd_, dc_);
  }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  HDC get() const noexcept { return dc_; }
  explicit operator bool() const noexcept { return dc_ != nullptr; }

 private:
  HWND wnd_;
  HDC dc_;
};

// BeginPaint/EndPaint.
class PaintDc {
 public:
  // BeginPaint runs in the body because ps_ is declared last: called from dc_'s initialiser, it
  // would fill ps_ before ps_'s own initialiser zeroed it.
  explicit PaintDc(HWND wnd) noexcept : wnd_(wnd) { dc_ = BeginPaint(wnd, &ps_); }
  ~PaintDc() { EndPaint(wnd_, &ps_); }
  PaintDc(const PaintDc&) = delete;
  PaintDc& operator=(const PaintDc&) = delete;
  HDC get() const noexcept { return dc_; }
  const RECT& dirty() const noexcept { return ps_.rcPaint; }

 private:
  HWND wnd_;
  HDC dc_;
  PAINTSTRUCT ps_{};
};

// Selects an object into a DC and puts the previous one back when it ends.
class SelectObjectScope {
 public:
  SelectObjectScope(HDC dc, HGDIOBJ obj) noexcept : dc_(dc), old_(SelectObject(dc, obj)) {}
  ~SelectObjectScope() {
    if (old_ && old_ != HGDI_ERROR) SelectObject(dc_, old_);
  }
  SelectObjectScope(const SelectObjectScope&) = delete;
  SelectObjectScope& operator=(const SelectObjectScope&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// A COM interface pointer, released exactly once. put() hands out the slot for a
// function that returns a new reference (OleLoadPicture, SHCreateMemStream).
template <typename T>
class ComRef {
 public:
  ComRef() noexcept = default;
  ~ComRef() { reset(); }
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  ComRef(ComRef&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  ComRef& operator=(ComRef&& o) noexcept {
    // Without this test a self-move would release the pointer and leave null.
    if (this != &o) {
      reset();
      p_ = std::exchange(o.p_, nullptr);
    }
    return *this;
  }
  void reset() noexcept {
    // p_ is cleared before Release runs, so code reached from there finds this owner empty.
    if (p_) std::exchange(p_, nullptr)->Release();
  }
  // Drops the held reference first, since the callee overwrites the slot without releasing it.
  T** put() noexcept {
    reset();
    return &p_;
  }
  T* get() const noexcept { return p_; }
  T* operator->() const noexcept { return p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

}  // namespace sorvane
