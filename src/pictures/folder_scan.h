#pragma once
// Building the picture list from a folder, over a listing that tests can fake.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/file_listing.h"
#include "base/folder_paths.h"
#include "pictures/picture_list.h"

namespace sorvane {

// The exact attribute values a picture may have, in the order the passes take
// them: plain, archive only, read-only only. No file can match two of them.
constexpr int16_t kAttributePasses[3] = {0, 32, 1};

// Appended to the folder text as it is, per kind: BMP, GIF, JPEG, WMF.
constexpr std::u16string_view kKindPatterns[4] = {u"\\*.bmp", u"\\*.gif", u"\\*.jpg", u"\\*.wmf"};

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
