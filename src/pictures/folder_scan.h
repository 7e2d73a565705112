#pragma once
// Building the picture list from a folder, over a listing that tests can fake.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "pictures/picture_list.h"

namespace sorvane {

// Attribute bits that take part in exact comparisons; others (normal, compressed,
// not indexed, offline, ...) are masked away, so a picture on a compressed or
// cloud-synced folder still counts as plain.
constexpr uint32_t kAttrReadOnly = 1, kAttrHidden = 2, kAttrSystem = 4, kAttrDirectory = 16,
                   kAttrArchive = 32;
constexpr uint32_t kComparedAttributes = kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrDirectory | kAttrArchive;

// The exact attribute values a picture may have, in the order the passes take
// them: plain, archive only, read-only only. No file can match two of them.
constexpr int16_t kAttributePasses[3] = {0, 32, 1};

// Appended to the folder text as it is, per kind: BMP, GIF, JPEG, WMF.
constexpr std::u16string_view kKindPatterns[4] = {u"\\*.bmp", u"\\*.gif", u"\\*.jpg", u"\\*.wmf"};

// Whether a reported attribute value equals the wanted one, counting only the
// compared bits.
constexpr bool HasExactAttributes(uint32_t reported, uint32_t wanted) {
  return (reported & kComparedAttributes) == wanted;
}

// The toolkit's listing filter: plain files always pass; an entry that is hidden,
// system or a directory passes only when the mask asks for every one of those
// bits it carries. Read-only and archive never keep an entry out.
constexpr bool ListingMaskAdmits(uint32_t reported, uint32_t mask) {
  constexpr uint32_t kSpecial = kAttrHidden | kAttrSystem | kAttrDirectory;
  return (reported & kSpecial & ~mask) == 0;
}

struct ListedEntry {
  std::u16string name;  // without folder
  uint32_t attributes;  // as the platform reports them, not yet masked
};

// Lists the entries matching a wildcard pattern (folder + "\" + wildcard) that
// ListingMaskAdmits lets through, in the platform's order. Returns false when the
// listing fails (entries handed out before the failure stay handed out); a
// pattern that matches nothing is not a failure. The callback returns false to
// stop the listing early, which is not a failure either.
class FileLister {
 public:
  virtual ~FileLister() = default;
  virtual bool List(const std::u16string& pattern, uint32_t mask,
                    const std::function<bool(const ListedEntry&)>& onEntry) const = 0;
};

// True when "path\*.*" lists at least one entry with directories admitted, which
// any folder but an empty drive root does ("." and ".."). A failed listing is false.
bool FolderExists(const std::u16string& path, const FileLister& lister);

// Trailing spaces removed, then a backslash appended unless one ends the text.
std::u16string AddTrailingBackslash(std::u16string_view path);

// Everything before the last ":" or "\", keeping a ":" but not a "\" at the end:
// C:\Pics\*.bmp gives C:\Pics, C:\*.bmp gives C:, a bare name gives "".
std::u16string ParentPath(std::u16string_view path);

// Appends to list every entry of pattern whose attributes are exactly attribute,
// as ParentPath(pattern) + "\" + name. Ends quietly at the first failure: the
// listing failing, the list already holding kMaxPictureCount files, or memory.
void AddMatchingFiles(const std::u16string& pattern, int16_t attribute, PictureList& list,
                      const FileLister& lister);

// Three exact-attribute passes (0, 32, 1) over the kinds whose flag is exactly 1,
// folder and pattern joined as they are, then the sort. An empty folder text gives
// an empty list and leaves attrPass alone.
void ScanPictureFolder(const std::u16string& folder, const int16_t kindEnabled[4], PictureList& list,
                       const FileLister& lister);

// Entries 1..count in binary order of their UTF-16 code units (upper case before
// lower case, a prefix before the longer text).
void SortPictureList(PictureList& list);

}  // namespace sorvane
