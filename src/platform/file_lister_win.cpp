#include "platform/file_lister_win.h"

#include "base/literal_path.h"

#include <windows.h>

#include "platform/handles_win.h"
#include "platform/text_win.h"

namespace sorvane {
namespace {

UniqueFind FindFirst(const std::wstring& path, WIN32_FIND_DATAW& data) {
  // The basic info level (no short names) and large fetches exist from Windows 7
  // on; older systems refuse them as an invalid parameter.
  static bool basicRefused = false;
  if (!basicRefused) {
    UniqueFind find(FindFirstFileExW(path.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                     FIND_FIRST_EX_LARGE_FETCH));
    if (find || GetLastError() != ERROR_INVALID_PARAMETER) return find;
    basicRefused = true;
  }
  return UniqueFind(FindFirstFileExW(path.c_str(), FindExInfoStandard, &data, FindExSearchNameMatch, nullptr, 0));
}

class SystemLister final : public FileLister {
 public:
  bool List(const std::u16string& pattern, uint32_t mask,
            const std::function<bool(const ListedEntry&)>& onEntry) const override {
    WIN32_FIND_DATAW data;
    const UniqueFind find = FindFirst(ExtendedLengthPath(ToWide(pattern)), data);
    if (!find) {
      const DWORD error = GetLastError();
      return error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES;  // nothing matched
    }
    ListedEntry entry;
    do {
      if (!ListingMaskAdmits(data.dwFileAttributes, mask)) continue;
      entry.name = FromWide(data.cFileName);
      entry.attributes = data.dwFileAttributes;
      if (!onEntry(entry)) return true;
    } while (FindNextFileW(find.get(), &data));
    return GetLastError() == ERROR_NO_MORE_FILES;
  }
};

}  // namespace

const FileLister& SystemFileLister() {
  static const SystemLister lister;
  return lister;
}

std::wstring ListedFilePath(std::wstring_view path) {
  if (const auto literal = LiteralPathOf(std::u16string(path.begin(), path.end())))
    return std::wstring(literal->begin(), literal->end());
  return ExtendedLengthPath(path);
}

std::wstring ExtendedLengthPath(std::wstring_view path) {
  // Short paths keep the system's own reading (relative paths, "/", trailing dots).
  // The prefix turns all of that off, so it goes only onto a path that
  // GetFullPathNameW has already made absolute and canonical.
  std::wstring given(path);
  if (path.size() < MAX_PATH || path.starts_with(L"\\\\?\\") || path.starts_with(L"\\\\.\\")) return given;
  std::wstring full(given.size() + MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetFullPathNameW(given.c_str(), DWORD(full.size()), full.data(), nullptr);
    if (n == 0) return given;
    if (n < full.size()) {
      full.resize(n);
      break;
    }
    full.resize(n);  // too small: n is the size needed
  }
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  if (full.size() >= 3 && full[1] == L':' && full[2] == L'\\') return L"\\\\?\\" + full;
  return given;
}

}  // namespace sorvane
