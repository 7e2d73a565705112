#include "base/folder_paths.h"

#include <exception>

namespace sorvane {

bool FolderExists(const std::u16string& path, const FileLister& lister) {
  bool found = false;
  try {
    lister.List(AddTrailingBackslash(path) + u"*.*", kAttrDirectory, [&](const ListedEntry& entry) {
      found = !entry.name.empty();
      return false;  // the first entry decides
    });
  } catch (const std::exception&) {
    return false;
  }
  return found;
}

std::u16string AddTrailingBackslash(std::u16string_view path) {
  const size_t end = path.find_last_not_of(u' ');
  std::u16string result(end == path.npos ? std::u16string_view() : path.substr(0, end + 1));
  if (result.empty() || result.back() != u'\\') result += u'\\';
  return result;
}

std::u16string ParentPath(std::u16string_view path) {
  // UTF-16 code units: a lead or trail byte of a double-byte character can never
  // pass for a separator here.
  const size_t pos = path.find_last_of(u":\\");
  if (pos == path.npos) return {};
  std::u16string head(path.substr(0, pos + 1));
  if (head.back() == u'\\') head.pop_back();
  return head;
}

}  // namespace sorvane
