#pragma once
// Building the picture list from a folder, over a listing that tests can fake.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "base/file_listing.h"
#include "base/folder_paths.h"
#include "pictures/picture_kinds.h"
#include "pictures/picture_list.h"

namespace sorvane {

// The exact attribute values a picture may have, in the order the passes take
// them: plain, archive only, read-only only. No file can match two of them.
constexpr int16_t kAttributePasses[3] = {0, 32, 1};

// The patterns a listed kind appends to the folder text (kPictureKinds). The
// imaging kind's are the system's (ImagingPatterns): empty here.
std::span<const std::u16string_view> KindPatterns(int kind);

// Every kind's flag, indexed as kPictureKinds.
using KindFlags = std::span<const int16_t, kKindCount>;

// How a walk over a folder's picture files goes on after a step.
enum class WalkStep {
  Next,        // on with the listing
  EndListing,  // the rest of this pattern's listing is not taken
  EndWalk,     // nothing more at all
};

// The owner of a walk: the scan for the show, the dialog's own listing.
class PictureWalk {
 public:
  virtual ~PictureWalk() = default;
  // Before each pass, with its exact attribute value.
  virtual void BeginPass(int16_t attribute) {}
  // A matching file, as ParentPath(pattern) + "\" + its listed name.
  virtual WalkStep Found(std::u16string path) = 0;
  // A further matching file when kMaxPictureCount have been found already.
  virtual WalkStep Full() { return WalkStep::EndListing; }
  // The listing of pattern failed, after handing out entries or not. True lists
  // the pattern once more (entries already handed out would then come twice).
  virtual bool RetryAfterFailure(const std::u16string& pattern, bool delivered) { return false; }
};

// Three exact-attribute passes (0, 32, 1) over the kinds whose flag is exactly 1,
// in the order of kPictureKinds, folder and pattern joined as they are, each
// listing in the platform's order; the imaging kind's patterns are
// imagingPatterns. A file that two patterns both match (a .jpeg file with a .JPG
// short name, a .tiff file with a .TIF one) is found once; the imaging kind never
// takes a name a listed kind owns. An empty folder text walks nothing.
void WalkPictureFolder(const std::u16string& folder, KindFlags kindEnabled,
                       std::span<const std::u16string> imagingPatterns, const FileLister& lister, PictureWalk& walk);

// The same walk over any table of kinds, with a flag for each: tables the
// program does not have yet are tried this way.
void WalkPictureKinds(std::span<const PictureKindRow> kinds, std::span<const int16_t> kindEnabled,
                      const std::u16string& folder, std::span<const std::u16string> imagingPatterns,
                      const FileLister& lister, PictureWalk& walk);

// The walk into list, then the sort. Ends a pattern's listing quietly at its
// first failure (the listing failing, the list already holding kMaxPictureCount
// files, or memory); the scan goes on with the next. An empty folder text gives an
// empty list and leaves attrPass alone.
void ScanPictureFolder(const std::u16string& folder, KindFlags kindEnabled,
                       std::span<const std::u16string> imagingPatterns, PictureList& list, const FileLister& lister);

// Entries 1..count in binary order of their UTF-16 code units (upper case before
// lower case, a prefix before the longer text).
void SortPictureList(PictureList& list);

}  // namespace sorvane
