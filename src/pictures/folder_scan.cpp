#include "pictures/folder_scan.h"

#include <algorithm>
#include <exception>

namespace sorvane {

void AddMatchingFiles(const std::u16string& pattern, int16_t attribute, PictureList& list,
                      const FileLister& lister) {
  const uint32_t wanted = uint16_t(attribute);
  try {
    const std::u16string prefix = ParentPath(pattern) + u'\\';
    lister.List(pattern, wanted, [&](const ListedEntry& entry) {
      if (!HasExactAttributes(entry.attributes, wanted)) return true;
      if (list.count >= kMaxPictureCount) return false;
      const int16_t n = int16_t(list.count + 1);
      // Resizing to exactly n + 1 also drops entries a longer earlier scan left behind.
      list.files.resize(size_t(n) + 1);
      list.files[size_t(n)] = prefix + entry.name;
      list.count = n;  // only once the entry is really there
      return true;
    });
  } catch (const std::exception&) {
    // Out of memory: what was added stays, the rest of this listing is dropped.
  }
}

void ScanPictureFolder(const std::u16string& folder, const int16_t kindEnabled[4], PictureList& list,
                       const FileLister& lister) {
  list.count = 0;
  if (folder.empty()) return;
  try {
    for (const int16_t attribute : kAttributePasses) {
      list.attrPass = attribute;
      for (int kind = 0; kind < 4; ++kind) {
        if (kindEnabled[kind] != 1) continue;
        AddMatchingFiles(folder + std::u16string(kKindPatterns[kind]), attribute, list, lister);
      }
    }
  } catch (const std::exception&) {
    return;  // the list keeps what it has, unsorted
  }
  if (list.count > 1) SortPictureList(list);
}

void SortPictureList(PictureList& list) {
  if (list.count < 2 || list.files.size() < 2) return;
  const auto first = list.files.begin() + 1;
  const auto last = first + ptrdiff_t(std::min(size_t(list.count), list.files.size() - 1));
  // Every path of a scan starts with the same folder; skipping the part all share
  // halves the work of each comparison and leaves the order as it is.
  size_t shared = first->size();
  for (auto it = first + 1; it != last && shared > 0; ++it)
    shared = size_t(std::mismatch(first->begin(), first->begin() + ptrdiff_t(std::min(shared, it->size())),
                                  it->begin()).first - first->begin());
  // std::u16string_view compares char16_t code units as unsigned values, a prefix
  // first: the binary order. Equal paths are indistinguishable, so any correct sort
  // gives the same sequence as the exchange sort.
  std::sort(first, last, [shared](const std::u16string& a, const std::u16string& b) {
    return std::u16string_view(a).substr(shared) < std::u16string_view(b).substr(shared);
  });
}

}  // namespace sorvane
