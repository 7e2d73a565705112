#pragma once
// Reading a file's bytes, shared with other readers and writers.
#include <windows.h>
#include <objidl.h>

#include <cstdint>
#include <memory>
#include <string>

#include "base/read_window.h"
#include "platform/handles_win.h"

namespace sorvane {

enum class [[nodiscard]] FileRead {
  Ok,
  Missing,   // no such file or folder
  TooLarge,  // larger than the caller accepts
  NoMemory,  // no memory to hold what was asked for
  Failed,    // anything else: locked, a device, a read error
};

// The whole file, or with headOnly its first maxBytes. A file larger than
// maxBytes is TooLarge unless headOnly. A file that shrinks while it is read
// gives what it still held. fileBytes, when given, receives the file's size.
FileRead ReadFileBytes(const wchar_t* path, int64_t maxBytes, std::string& bytes, bool headOnly = false,
                       int64_t* fileBytes = nullptr);

// An open file with the bytes read from its start so far (its head); a stream
// over it serves those from memory. Shared by the reader and its streams.
struct OpenedFile final : ReadSource {
  UniqueFile file;
  std::wstring path;
  int64_t size = 0;  // as it was when opened
  std::string head;
  bool ended = false;  // the file held no more than head

  // The head from memory, the rest from the file.
  int64_t ReadAt(int64_t offset, uint8_t* to, size_t n) noexcept override;
  // From the file itself.
  int64_t ReadFileAt(int64_t offset, uint8_t* to, size_t n) noexcept;
};

// A file opened once for a reader that looks at its head before it knows how
// the rest is to be read (in memory, or through a stream): no byte is read twice.
class FileReader {
 public:
  [[nodiscard]] FileRead Open(const wchar_t* path) noexcept;
  int64_t size() const noexcept { return file_ ? file_->size : 0; }  // as it was when opened
  // Reads on until head() holds the file's first upTo bytes, or all it still
  // has; the head is emptied on failure.
  [[nodiscard]] FileRead ReadTo(int64_t upTo) noexcept;
  const std::string& head() const noexcept;
  // True when the head holds all the file has.
  bool whole() const noexcept { return file_ && (file_->ended || int64_t(file_->head.size()) >= file_->size); }
  // Hands the file's first upTo bytes (all of it unless said) over, the head and
  // what is read after it, and lets the file go. Streams given out before must
  // be released first.
  [[nodiscard]] FileRead TakeAll(std::string& bytes, int64_t upTo = INT64_MAX) noexcept;
  // A read-only stream over the file from its start (file_stream_win.cpp): the
  // head from memory, the rest a window at a time. It keeps the file open.
  ComRef<IStream> Stream() const noexcept;
  void Close() noexcept { file_.reset(); }

 private:
  std::shared_ptr<OpenedFile> file_;
};

}  // namespace sorvane
