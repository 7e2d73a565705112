#include "pictures/folder_scan.h"

#include <algorithm>
#include <exception>
#include <set>

namespace sorvane {
namespace {

char16_t LowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

// ASCII letters in either case, as the system matches the kinds' extensions.
bool EndsWithCaseless(std::u16string_view name, std::u16string_view suffix) {
  if (name.size() < suffix.size()) return false;
  return std::equal(suffix.begin(), suffix.end(), name.end() - ptrdiff_t(suffix.size()),
                    [&](char16_t a, char16_t b) { return LowerAscii(a) == LowerAscii(b); });
}

// ".tiff" for "a.TIFF"; empty without a dot.
std::u16string LowerExtension(std::u16string_view name) {
  const size_t dot = name.find_last_of(u'.');
  if (dot == std::u16string_view::npos) return {};
  std::u16string ext(name.substr(dot));
  for (char16_t& c : ext) c = LowerAscii(c);
  return ext;
}

class Walker {
 public:
  Walker(std::span<const PictureKindRow> kinds, const FileLister& lister, PictureWalk& walk,
         std::span<const std::u16string> imagingPatterns)
      : kinds_(kinds), lister_(lister), walk_(walk), imagingPatterns_(imagingPatterns.begin(), imagingPatterns.end()) {
    for (const std::u16string_view p : imagingPatterns_) imagingExtensions_.push_back(LowerExtension(p));
    std::sort(imagingExtensions_.begin(), imagingExtensions_.end());
  }

  void BeginPass() { unowned_.clear(); }

  // false once the walk is to end altogether.
  bool Kind(const std::u16string& folder, size_t kind, int16_t attribute) {
    const PictureKindRow& row = kinds_[kind];
    switch (row.names) {
      case KindNames::Listed: return Listed(folder, row.patterns, attribute);
      case KindNames::FromImaging: {
        const auto later = kinds_.subspan(kind + 1);
        const bool listedLater = std::any_of(later.begin(), later.end(),
                                             [](const PictureKindRow& r) { return r.names == KindNames::Listed; });
        return Imaging(folder, attribute, listedLater);
      }
    }
    return true;
  }

 private:
  bool Listed(const std::u16string& folder, std::span<const std::u16string_view> patterns, int16_t attribute) {
    seen_.clear();
    for (size_t i = 0; i < patterns.size(); ++i) {
      const auto later = patterns.subspan(i + 1);
      // A name listed here that a later pattern of its kind matches as well (the
      // system also matches short names) is remembered, and skipped there.
      const auto take = [&](const std::u16string& name) {
        return (seen_.empty() || !seen_.count(name)) && (unowned_.empty() || !unowned_.count(name));
      };
      const auto taken = [&](const std::u16string& name) {
        for (const std::u16string_view p : later)
          if (EndsWithCaseless(name, p.substr(2))) seen_.insert(name);
        // Matched by its short name only, with an extension the imaging kind may list.
        if (!OwnedByAListedKind(name)) unowned_.insert(name);
      };
      if (!Pattern(folder + std::u16string(patterns[i]), attribute, take, taken)) return false;
    }
    return true;
  }

  // Each file's own extension is one pattern's at most; any other pattern that
  // lists it matched its short name. Such a name is taken by its own pattern,
  // or, when it has none, by the first that lists it; never when a listed
  // kind owns it or took it already.
  bool Imaging(const std::u16string& folder, int16_t attribute, bool listedLater) {
    seen_.clear();
    for (const std::u16string_view pattern : imagingPatterns_) {
      const std::u16string own = LowerExtension(pattern);
      const auto take = [&](const std::u16string& name) {
        if (OwnedByAListedKind(name) || unowned_.count(name)) return false;
        const std::u16string ext = LowerExtension(name);
        if (ext == own) return true;
        if (std::binary_search(imagingExtensions_.begin(), imagingExtensions_.end(), ext)) return false;
        return !seen_.count(name);
      };
      const auto taken = [&](const std::u16string& name) {
        if (LowerExtension(name) != own) seen_.insert(name);
        if (listedLater) unowned_.insert(name);  // which might match its short name
      };
      if (!Pattern(folder + std::u16string(pattern), attribute, take, taken)) return false;
    }
    return true;
  }

  // Whether the name's own extension is a listed kind's.
  bool OwnedByAListedKind(std::u16string_view name) const {
    const size_t dot = name.find_last_of(u'.');
    if (dot == std::u16string_view::npos) return false;
    const std::u16string_view ext = name.substr(dot);
    for (const PictureKindRow& row : kinds_)
      for (const std::u16string_view p : row.patterns)
        if (ext.size() == p.size() - 2 && EndsWithCaseless(ext, p.substr(2))) return true;
    return false;
  }

  template <class Take, class Taken>
  bool Pattern(const std::u16string& pattern, int16_t attribute, const Take& take, const Taken& taken) {
    const uint32_t wanted = uint16_t(attribute);
    const std::u16string prefix = ParentPath(pattern) + u'\\';
    for (bool retried = false;; retried = true) {
      bool delivered = false, endWalk = false;
      const bool ok = lister_.List(pattern, wanted, [&](const ListedEntry& entry) {
        delivered = true;
        if (!HasExactAttributes(entry.attributes, wanted)) return true;
        if (!take(entry.name)) return true;
        WalkStep step;
        if (found_ >= kMaxPictureCount) {
          step = walk_.Full();
        } else {
          step = walk_.Found(prefix + entry.name);
          if (step == WalkStep::Next) ++found_;
          taken(entry.name);
        }
        endWalk = step == WalkStep::EndWalk;
        return step == WalkStep::Next;
      });
      if (endWalk) return false;
      if (ok || retried || !walk_.RetryAfterFailure(pattern, delivered)) return true;
    }
  }

  std::span<const PictureKindRow> kinds_;
  const FileLister& lister_;
  PictureWalk& walk_;
  std::vector<std::u16string_view> imagingPatterns_;
  std::vector<std::u16string> imagingExtensions_;  // sorted, lower case
  int found_ = 0;
  std::set<std::u16string> seen_;
  // Taken in this pass although no listed kind owns the name: by a listed kind
  // through its short name, or by the imaging kind when a listed kind follows
  // it. No other kind takes it again.
  std::set<std::u16string> unowned_;
};

class ScanInto final : public PictureWalk {
 public:
  explicit ScanInto(PictureList& list) : list_(list) {}
  void BeginPass(int16_t attribute) override { list_.attrPass = attribute; }
  WalkStep Found(std::u16string path) override {
    try {
      const int16_t n = int16_t(list_.count + 1);
      // Resizing to exactly n + 1 also drops entries a longer earlier scan left behind.
      list_.files.resize(size_t(n) + 1);
      list_.files[size_t(n)] = std::move(path);
      list_.count = n;  // only once the entry is really there
      return WalkStep::Next;
    } catch (const std::exception&) {
      return WalkStep::EndListing;  // out of memory: the rest of this listing is dropped
    }
  }

 private:
  PictureList& list_;
};

}  // namespace

std::span<const std::u16string_view> KindPatterns(int kind) {
  if (kind < 0 || kind >= kKindCount) return {};
  return kPictureKinds[kind].patterns;
}

void WalkPictureFolder(const std::u16string& folder, KindFlags kindEnabled,
                       std::span<const std::u16string> imagingPatterns, const FileLister& lister, PictureWalk& walk) {
  WalkPictureKinds(kPictureKinds, kindEnabled, folder, imagingPatterns, lister, walk);
}

void WalkPictureKinds(std::span<const PictureKindRow> kinds, std::span<const int16_t> kindEnabled,
                      const std::u16string& folder, std::span<const std::u16string> imagingPatterns,
                      const FileLister& lister, PictureWalk& walk) {
  if (folder.empty()) return;
  Walker walker(kinds, lister, walk, imagingPatterns);
  for (const int16_t attribute : kAttributePasses) {
    walk.BeginPass(attribute);
    walker.BeginPass();
    for (size_t kind = 0; kind < kinds.size() && kind < kindEnabled.size(); ++kind) {
      if (kindEnabled[kind] != 1) continue;
      if (!walker.Kind(folder, kind, attribute)) return;
    }
  }
}

void ScanPictureFolder(const std::u16string& folder, KindFlags kindEnabled,
                       std::span<const std::u16string> imagingPatterns, PictureList& list, const FileLister& lister) {
  list.count = 0;
  if (folder.empty()) return;
  ScanInto scan(list);
  try {
    WalkPictureFolder(folder, kindEnabled, imagingPatterns, lister, scan);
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
