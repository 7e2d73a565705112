#include "platform/file_read_win.h"

#include <algorithm>

#include "platform/handles_win.h"

namespace sorvane {

FileRead ReadFileBytes(const wchar_t* path, int64_t maxBytes, std::string& bytes, bool headOnly,
                       int64_t* fileBytes) {
  bytes.clear();
  UniqueFile file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? FileRead::Missing : FileRead::Failed;
  }
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.get(), &size) || size.QuadPart < 0) return FileRead::Failed;
  if (fileBytes) *fileBytes = size.QuadPart;
  if (size.QuadPart > maxBytes && !headOnly) return FileRead::TooLarge;
  const int64_t wanted = std::min<int64_t>(size.QuadPart, std::max<int64_t>(maxBytes, 0));
  if (uint64_t(wanted) > bytes.max_size()) return FileRead::TooLarge;
  try {
    bytes.resize(size_t(wanted));
  } catch (...) {
    return FileRead::Failed;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD got = 0;
    const DWORD chunk = DWORD(std::min<size_t>(bytes.size() - done, size_t(1) << 24));
    if (!ReadFile(file.get(), bytes.data() + done, chunk, &got, nullptr)) {
      bytes.clear();
      return FileRead::Failed;
    }
    if (got == 0) break;  // shrank while we read
    done += got;
  }
  bytes.resize(done);
  return FileRead::Ok;
}

}  // namespace sorvane
