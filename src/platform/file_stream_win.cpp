/*
 * Serves an open file as a read-only COM stream. FileReader::Stream wraps the reader's file in a
 * FileStream, and OpenFileStream opens a path first and then does the same. Reads go through a 64
 * KiB window and advance a position; Seek changes only that position, and CopyTo is built on Read.
 * Clones share the open file but have a window and position of their own. The last Release deletes
 * the object and with it its hold on the file.
 */
#include "platform/file_stream_win.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "base/read_window.h"
#include "platform/file_read_win.h"

namespace sorvane {
namespace {

constexpr size_t kWindowBytes = 64 * 1024;

class FileStream final : public IStream {
 public:
  FileStream(std::shared_ptr<OpenedFile> file, int64_t position) : file_(std::move(file)), position_(position) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ISequentialStream) || IsEqualIID(iid, IID_IStream)) {
      *out = static_cast<IStream*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(InterlockedIncrement(&refs_)); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = InterlockedDecrement(&refs_);
    if (left == 0) delete this;
    return ULONG(left);
  }

  // A short read still succeeds: if the window gives 40 of 100 bytes, *read is 40, position_ moves
  // by 40 and the result is S_FALSE. On a read fault position_ stays where it was and *read is 0.
  HRESULT STDMETHODCALLTYPE Read(void* to, ULONG n, ULONG* read) override {
    if (read) *read = 0;
    if (!to && n > 0) return STG_E_INVALIDPOINTER;
    const int64_t got = window_.Read(*file_, position_, static_cast<uint8_t*>(to), n);
    if (got < 0) return STG_E_READFAULT;
    position_ += got;
    if (read) *read = ULONG(got);
    return ULONG(got) == n ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG* written) override {
    if (written) *written = 0;
    return STG_E_ACCESSDENIED;
  }
  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* now) override {
    int64_t base = 0;
    switch (origin) {
      case STREAM_SEEK_SET: base = 0; break;
      case STREAM_SEEK_CUR: base = position_; break;
      case STREAM_SEEK_END: base = file_->size; break;
      default: return STG_E_INVALIDFUNCTION;
    }
    const int64_t to = base + move.QuadPart;
    if ((move.QuadPart > 0 && to < base) || to < 0) return STG_E_INVALIDFUNCTION;
    // A target before the start was refused above, but one past the end is accepted. With a size
    // of 100, a move of -10 from STREAM_SEEK_END gives 90.
    position_ = to;
    if (now) now->QuadPart = uint64_t(to);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return STG_E_ACCESSDENIED; }
  HRESULT STDMETHODCALLTYPE CopyTo(IStream* to, ULARGE_INTEGER n, ULARGE_INTEGER* read,
                                   ULARGE_INTEGER* written) override {
    if (read) read->QuadPart = 0;
    if (written) written->QuadPart = 0;
    if (!to) return STG_E_INVALIDPOINTER;
    uint8_t chunk[4096];
    uint64_t left = n.QuadPart;
    while (left > 0) {
      ULONG got = 0;
      // The minimum is taken in 64 bits before the cast, so a count beyond 4 GiB is not truncated.
      // A copy of 10000 bytes goes in pieces of 4096, 4096 and 1808.
      const HRESULT hr = Read(chunk, ULONG(std::min<uint64_t>(left, sizeof chunk)), &got);
      if (FAILED(hr)) return hr;
      // Running out of file is no error: the copy ends with S_OK, and *read tells how much there
      // was.
      if (got == 0) break;
      if (read) read->QuadPart += got;
      ULONG put = 0;
      const HRESULT w = to->Write(chunk, got, &put);
      if (written) written->QuadPart += put;
      if (FAILED(w)) return w;
      left -= got;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Revert() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD flags) override {
    if (!stat) return STG_E_INVALIDPOINTER;
    std::memset(stat, 0, sizeof *stat);
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = uint64_t(file_->size);
    stat->grfMode = STGM_READ | STGM_SHARE_DENY_NONE;
    // With STATFLAG_NONAME pwcsName stays null from the memset. Otherwise the caller owns the name
    // and frees it with CoTaskMemFree, so it has to come from CoTaskMemAlloc.
    if (!(flags & STATFLAG_NONAME)) {
      const size_t bytes = (file_->path.size() + 1) * sizeof(wchar_t);
      auto* name = static_cast<wchar_t*>(CoTaskMemAlloc(bytes));
      if (!name) return STG_E_INSUFFICIENTMEMORY;
      std::memcpy(name, file_->path.c_str(), bytes);
      stat->pwcsName = name;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clone(IStream** out) override {
    if (!out) return STG_E_INVALIDPOINTER;
    *out = nullptr;
    // No exception may cross a COM call, so a failed allocation becomes a result code.
    try {
      *out = new FileStream(file_, position_);
    } catch (...) {
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }

 private:
  // Private, so that the object can only end through Release.
  ~FileStream() = default;

  std::shared_ptr<OpenedFile> file_;  // shared with clones, each with its own position
  ReadWindow window_{kWindowBytes};
  int64_t position_ = 0;
  // Starts at 1 for the creator: Stream and Clone hand the new pointer over without an AddRef.
  LONG refs_ = 1;
};

}  // namespace

ComRef<IStream> OpenFileStream(const wchar_t* path) noexcept {
  FileReader file;
  if (file.Open(path) != FileRead::Ok) return {};
  // The stream shares ownership of the opened file, so it stays readable after the local reader is
  // gone.
  return file.Stream();
}

ComRef<IStream> FileReader::Stream() const noexcept {
  ComRef<IStream> stream;
  if (!file_) return stream;
  try {
    *stream.put() = new FileStream(file_, 0);
  } catch (...) {
    stream.reset();
  }
  return stream;
}

}  // namespace sorvane
