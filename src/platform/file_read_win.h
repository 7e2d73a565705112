#pragma once
// Reading a file's bytes, shared with other readers and writers.
#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/handles_win.h"

namespace sorvane {

enum class [[nodiscard]] FileRead {
  Ok,
  Missing,   // no such file or folder
  TooLarge,  // larger than the caller accepts
  Failed,    // anything else: locked, a device, a read error, memory
};

// The whole file, or with headOnly its first maxBytes. A file larger than
// maxBytes is TooLarge unless headOnly. A file that shrinks while it is read
// gives what it still held. fileBytes, when given, receives the file's size.
FileRead ReadFileBytes(const wchar_t* path, int64_t maxBytes, std::string& bytes, bool headOnly = false,
                       int64_t* fileBytes = nullptr);

// A file read from its start in steps, for a reader that looks at the head
// before it knows whether it wants the rest: no byte is read twice.
class FileReader {
 public:
  [[nodiscard]] FileRead Open(const wchar_t* path) noexcept;
  int64_t size() const noexcept { return size_; }  // as it was when opened
  // Reads on until bytes holds the file's first upTo bytes, or all it still has.
  // bytes must hold what earlier calls gave; it is emptied on failure.
  [[nodiscard]] FileRead ReadTo(int64_t upTo, std::string& bytes) noexcept;
  void Close() noexcept { file_.reset(); }

 private:
  UniqueFile file_;
  int64_t size_ = 0;
  bool ended_ = false;
};

}  // namespace sorvane
