/*
 * Reads a file front to back into a string, in one go through ReadFileBytes or in growing steps
 * through FileReader. Open must succeed before ReadTo, and the caller passes the same string each
 * time, because its length stands for how far the file has been read.
 */
#include "platform/file_read_win.h"

#include <algorithm>

namespace sorvane {

FileRead FileReader::Open(const wchar_t* path) noexcept {
  // Sharing everything lets other programs write, rename or delete the file while it is open here.
  file_.reset(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  size_ = 0;
  ended_ = false;
  if (!file_) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? FileRead::Missing : FileRead::Failed;
  }
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file_.get(), &size) || size.QuadPart < 0) {
    file_.reset();
    return FileRead::Failed;
  }
  size_ = size.QuadPart;
  return FileRead::Ok;
}

FileRead FileReader::ReadTo(int64_t upTo, std::string& bytes) noexcept {
  if (!file_) {
    bytes.clear();
    return FileRead::Failed;
  }
  // Capped at the size seen on opening, so bytes appended later are not read.
  const int64_t wanted = std::min<int64_t>(size_, std::max<int64_t>(upTo, 0));
  if (ended_ || wanted <= int64_t(bytes.size())) return FileRead::Ok;
  if (uint64_t(wanted) > bytes.max_size()) return FileRead::TooLarge;
  // Reading resumes at the string's end: after ReadTo(4096), ReadTo(65536) fetches only the 61440
  // bytes that follow.
  size_t done = bytes.size();
  try {
    bytes.resize(size_t(wanted));
  } catch (...) {
    bytes.clear();
    return FileRead::Failed;
  }
  while (done < bytes.size()) {
    DWORD got = 0;
    const DWORD chunk = DWORD(std::min<size_t>(bytes.size() - done, size_t(1) << 24));
    if (!ReadFile(file_.get(), bytes.data() + done, chunk, &got, nullptr)) {
      bytes.clear();
      return FileRead::Failed;
    }
    if (got == 0) {  // shrank while we read
      ended_ = true;
      break;
    }
    done += got;
  }
  // Cuts off the zero filling that resize added beyond what was really read.
  bytes.resize(done);
  return FileRead::Ok;
}

FileRead ReadFileBytes(const wchar_t* path, int64_t maxBytes, std::string& bytes, bool headOnly,
                       int64_t* fileBytes) {
  bytes.clear();
  FileReader file;
  if (const FileRead opened = file.Open(path); opened != FileRead::Ok) return opened;
  // Set before the size check, so a caller told TooLarge still learns how large.
  if (fileBytes) *fileBytes = file.size();
  if (file.size() > maxBytes && !headOnly) return FileRead::TooLarge;
  return file.ReadTo(maxBytes, bytes);
}

}  // namespace sorvane
