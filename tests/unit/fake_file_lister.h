#pragma once
// An in-memory folder listing for the tests of everything that lists folders.
// Folders are keyed by their text with trailing backslashes dropped, as the
// platform folds "C:\\" into "C:\". Wildcards: "*.*" matches every name, "*.ext" a
// case-insensitive suffix of the name or of its short name, anything else the
// name itself.
#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/file_listing.h"
#include "pictures/picture_kinds.h"

namespace sorvane::testing {

// Every kind's flag on, however many kinds there are.
inline constexpr auto kAllKinds = [] {
  std::array<int16_t, kKindCount> on{};
  on.fill(1);
  return on;
}();

class FakeFolders : public FileLister {
 public:
  struct Entry {
    std::u16string name;
    uint32_t attributes = kAttrArchive;
    std::u16string shortName;  // the 8.3 name the system may also match, if any
  };
  struct Folder {
    std::vector<Entry> entries;
    int failAfter = -1;  // the listing fails once this many entries were handed out
  };

  void Add(const std::u16string& folder, const std::u16string& name, uint32_t attributes = kAttrArchive,
           const std::u16string& shortName = {}) {
    folders[Key(folder)].entries.push_back({name, attributes, shortName});
  }
  void MakeFolder(const std::u16string& folder) { folders[Key(folder)]; }

  // The pattern fails this many times, then lists normally (-1: always fails).
  void Fail(const std::u16string& pattern, int times = -1) {
    failing.insert(pattern);
    failuresLeft[pattern] = times;
  }

  bool List(const std::u16string& pattern, uint32_t mask,
            const std::function<bool(const ListedEntry&)>& onEntry) const override {
    calls.emplace_back(pattern, mask);
    if (failing.count(pattern)) {
      int& left = failuresLeft[pattern];
      if (left < 0) return false;
      if (left > 0) {
        --left;
        return false;
      }
    }
    const size_t cut = pattern.rfind(u'\\');
    if (cut == pattern.npos) return false;
    const auto it = folders.find(Key(pattern.substr(0, cut)));
    if (it == folders.end()) return false;  // no such folder
    const std::u16string wildcard = pattern.substr(cut + 1);
    int handed = 0;
    for (const Entry& entry : it->second.entries) {
      if (!Matches(wildcard, entry.name) && (entry.shortName.empty() || !Matches(wildcard, entry.shortName)))
        continue;
      if (!ignoreMask && !ListingMaskAdmits(entry.attributes, mask)) continue;
      if (handed == it->second.failAfter) return false;
      ++handed;
      if (!onEntry(ListedEntry{entry.name, entry.attributes})) return true;
    }
    return true;
  }

  // The patterns listed so far, in order.
  std::vector<std::u16string> Patterns() const {
    std::vector<std::u16string> out;
    for (const auto& c : calls) out.push_back(c.first);
    return out;
  }

  std::map<std::u16string, Folder> folders;
  bool ignoreMask = false;  // a listing that hands out everything, whatever the mask
  std::set<std::u16string> failing;
  mutable std::map<std::u16string, int> failuresLeft;
  mutable std::vector<std::pair<std::u16string, uint32_t>> calls;

 private:
  static std::u16string Key(std::u16string folder) {
    while (!folder.empty() && folder.back() == u'\\') folder.pop_back();
    return folder;
  }
  static char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }
  static bool Matches(const std::u16string& wildcard, const std::u16string& name) {
    if (wildcard == u"*.*") return true;
    if (wildcard.size() < 2 || wildcard[0] != u'*') return wildcard == name;
    const std::u16string tail = wildcard.substr(1);
    return name.size() >= tail.size() &&
           std::equal(tail.begin(), tail.end(), name.end() - ptrdiff_t(tail.size()),
                      [](char16_t a, char16_t b) { return Lower(a) == Lower(b); });
  }
};

}  // namespace sorvane::testing
