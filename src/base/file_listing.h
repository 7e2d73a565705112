#pragma once
// Listing a folder through an interface, so the scan and the dialog's listing can
// be tested over a fake and run over the system's listing.
#include <cstdint>
#include <functional>
#include <string>

namespace sorvane {

// Attribute bits that take part in exact comparisons; others (normal, compressed,
// not indexed, offline, ...) are masked away, so a picture on a compressed or
// cloud-synced folder still counts as plain.
constexpr uint32_t kAttrReadOnly = 1, kAttrHidden = 2, kAttrSystem = 4, kAttrDirectory = 16,
                   kAttrArchive = 32;
constexpr uint32_t kComparedAttributes = kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrDirectory | kAttrArchive;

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

}  // namespace sorvane
