#pragma once
// Building the picture list from a folder, over a listing that tests can fake.
#include <cstdint>
#include <functional>
#include <string>

#include "pictures/picture_list.h"

namespace sorvane {

// Attribute bits that take part in exact comparisons; others (normal, compressed,
// not indexed, offline, ...) are masked away.
constexpr uint32_t kAttrReadOnly = 1, kAttrHidden = 2, kAttrSystem = 4, kAttrDirectory = 16,
                   kAttrArchive = 32;
constexpr uint32_t kComparedAttributes = kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrDirectory | kAttrArchive;

struct ListedEntry {
  std::u16string name;  // without folder
  uint32_t attributes;  // as the platform reports them, not yet masked
};

// Lists the entries matching a wildcard pattern (folder + "\" + wildcard) that the
// attribute mask lets through; returns false when the listing fails. The
// callback returns false to stop the listing early.
class FileLister {
 public:
  virtual ~FileLister() = default;
  virtual bool List(const std::u16string& pattern, uint32_t mask,
                    const std::function<bool(const ListedEntry&)>& onEntry) const = 0;
};

bool FolderExists(const std::u16string& path, const FileLister& lister);
std::u16string AddTrailingBackslash(std::u16string_view path);
std::u16string ParentPath(std::u16string_view path);

// Three exact-attribute passes (0, 32, 1) over the enabled kinds, then the sort.
void ScanPictureFolder(const std::u16string& folder, const int16_t kindEnabled[4], PictureList& list,
                       const FileLister& lister);

// Entries 1..count in binary order of their UTF-16 code units.
void SortPictureList(PictureList& list);

}  // namespace sorvane
