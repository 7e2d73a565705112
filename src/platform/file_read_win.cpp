/*
 * Reads files through Win32 into a head, the bytes from offset 0 on, which grows as callers ask
 * for more. Open comes first; ReadTo extends the head, and TakeAll hands it over and lets the file
 * go. The open file is held by a shared pointer, and its ReadAt serves offsets inside the head
 * from memory and later ones from disk.
 */
#include "platform/file_read_win.h"

#include <algorithm>
#include <cstring>

namespace sorvane {

// Returns the bytes read, 0 at the end, -1 on failure. A read never crosses from head to file:
// with a head of 100 bytes, 50 asked at 90 give 10, and the caller asks again at 100.
int64_t OpenedFile::ReadAt(int64_t offset, uint8_t* to, size_t n) noexcept {
  if (offset < 0) return -1;
  if (offset < int64_t(head.size())) {
    const size_t take = std::min(n, head.size() - size_t(offset));
    std::memcpy(to, head.data() + offset, take);
    return int64_t(take);
  }
  return ReadFileAt(offset, to, n);
}

int64_t OpenedFile::ReadFileAt(int64_t offset, uint8_t* to, size_t n) noexcept {
  OVERLAPPED at{};
  // The handle is synchronous, so the OVERLAPPED only carries the position and ReadFile still
  // waits. Its two halves allow offsets past 4 GiB.
  at.Offset = DWORD(uint64_t(offset));
  at.OffsetHigh = DWORD(uint64_t(offset) >> 32);
  DWORD got = 0;
  // The count must fit a DWORD, so one call reads at most 1 GiB and may return less than n.
  const DWORD ask = DWORD(std::min<size_t>(n, 1u << 30));
  if (!ReadFile(file.get(), to, ask, &got, &at)) return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
  return int64_t(got);
}

FileRead FileReader::Open(const wchar_t* path) noexcept {
  file_.reset();
  std::shared_ptr<OpenedFile> file;
  try {
    file = std::make_shared<OpenedFile>();
    file->path = path;
  } catch (...) {
    return FileRead::NoMemory;
  }
  file->file.reset(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file->file) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? FileRead::Missing : FileRead::Failed;
  }
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file->file.get(), &size) || size.QuadPart < 0) return FileRead::Failed;
  file->size = size.QuadPart;
  // Set only once everything has succeeded, so a failed Open leaves the reader without a file.
  file_ = std::move(file);
  return FileRead::Ok;
}

const std::string& FileReader::head() const noexcept {
  static const std::string kNone;
  return file_ ? file_->head : kNone;
}

FileRead FileReader::ReadTo(int64_t upTo) noexcept {
  if (!file_) return FileRead::Failed;
  std::string& bytes = file_->head;
  const int64_t wanted = std::min<int64_t>(file_->size, std::max<int64_t>(upTo, 0));
  if (file_->ended || wanted <= int64_t(bytes.size())) return FileRead::Ok;
  // Where size_t has 32 bits, this also keeps the cast below from cutting a huge size short.
  if (uint64_t(wanted) > bytes.max_size()) return FileRead::NoMemory;
  size_t done = bytes.size();
  try {
    bytes.resize(size_t(wanted));
  } catch (...) {
    bytes.clear();
    return FileRead::NoMemory;
  }
  while (done < bytes.size()) {
    const int64_t got = file_->ReadFileAt(int64_t(done), reinterpret_cast<uint8_t*>(bytes.data() + done),
                                      std::min<size_t>(bytes.size() - done, size_t(1) << 24));
    if (got < 0) {
      // The resize filled the unread part with zeros; keeping it would pass them off as file
      // bytes.
      bytes.clear();
      return FileRead::Failed;
    }
    if (got == 0) {  // shrank while we read
      // From now on whole() is true although the head is shorter than the size noted at opening.
      file_->ended = true;
      break;
    }
    done += size_t(got);
  }
  bytes.resize(done);
  return FileRead::Ok;
}

FileRead FileReader::TakeAll(std::string& bytes, int64_t upTo) noexcept {
  bytes.clear();
  const FileRead read = ReadTo(std::min(upTo, size()));
  if (read == FileRead::Ok && file_) bytes.swap(file_->head);
  // Done on failure too, so the reader must be opened again before further use.
  file_.reset();
  return read;
}

FileRead ReadFileBytes(const wchar_t* path, int64_t maxBytes, std::string& bytes, bool headOnly,
                       int64_t* fileBytes) {
  bytes.clear();
  FileReader file;
  if (const FileRead opened = file.Open(path); opened != FileRead::Ok) return opened;
  // Set before the size check, so a caller told TooLarge still learns the size.
  if (fileBytes) *fileBytes = file.size();
  if (file.size() > maxBytes && !headOnly) return FileRead::TooLarge;
  return file.TakeAll(bytes, maxBytes);
}

}  // namespace sorvane
