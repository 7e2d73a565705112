#pragma once
// Reading a file's bytes in one go, shared with other readers and writers.
#include <windows.h>

#include <cstdint>
#include <string>

namespace sorvane {

enum class FileRead {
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

}  // namespace sorvane
