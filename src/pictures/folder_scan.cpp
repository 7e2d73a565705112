#include "pictures/folder_scan.h"

#include <algorithm>
#include <exception>
#include <set>

namespace sorvane {
namespace {

constexpr std::u16string_view kBmp[] = {u"\\*.bmp"};
constexpr std::u16string_view kGif[] = {u"\\*.gif"};
constexpr std::u16string_view kJpeg[] = {u"\\*.jpg", u"\\*.jpeg"};
constexpr std::u16string_view kWmf[] = {u"\\*.wmf"};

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
  Walker(const FileLister& lister, PictureWalk& walk, std::span<const std::u16string> imagingPatterns)
      : lister_(lister), walk_(walk), imagingPatterns_(imagingPatterns.begin(), imagingPatterns.end()) {
    for (const std::u16string_view p : imagingPatterns_) imagingExtensions_.push_back(LowerExtension(p));
    std::sort(imagingExtensions_.begin(), imagingExtensions_.end());
  }

  void BeginPass() { strays_.clear(); }

  // false once the walk is to end altogether.
  bool Kind(const std::u16string& folder, int kind, int16_t attribute) {
    if (kind == int(PictureKind::Imaging)) return Imaging(folder, attribute);
    const auto patterns = KindPatterns(kind);
    seen_.clear();
    for (size_t i = 0; i < patterns.size(); ++i) {
      const auto later = patterns.subspan(i + 1);
      // A name listed here that a later pattern of its kind matches as well (the
      // system also matches short names) is remembered, and skipped there.
      const auto take = [&](const std::u16string& name) { return seen_.empty() || !seen_.count(name); };
      const auto taken = [&](const std::u16string& name) {
        for (const std::u16string_view p : later)
          if (EndsWithCaseless(name, p.substr(2))) seen_.insert(name);
        // Matched by its short name only, with an extension the fifth kind may list.
        if (KindOfPath(name) == PictureKind::Imaging) strays_.insert(name);
      };
      if (!Pattern(folder + std::u16string(patterns[i]), attribute, take, taken)) return false;
    }
    return true;
  }

 private:
  // Each file's own extension is one pattern's at most; any other pattern that
  // lists it matched its short name. Such a name is taken by its own pattern,
  // or, when it has none, by the first that lists it; never when a classic
  // kind owns it or listed it already.
  bool Imaging(const std::u16string& folder, int16_t attribute) {
    seen_.clear();
    for (const std::u16string_view pattern : imagingPatterns_) {
      const std::u16string own = LowerExtension(pattern);
      const auto take = [&](const std::u16string& name) {
        if (KindOfPath(name) != PictureKind::Imaging || strays_.count(name)) return false;
        const std::u16string ext = LowerExtension(name);
        if (ext == own) return true;
        if (std::binary_search(imagingExtensions_.begin(), imagingExtensions_.end(), ext)) return false;
        return !seen_.count(name);
      };
      const auto taken = [&](const std::u16string& name) {
        if (LowerExtension(name) != own) seen_.insert(name);
      };
      if (!Pattern(folder + std::u16string(pattern), attribute, take, taken)) return false;
    }
    return true;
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

  const FileLister& lister_;
  PictureWalk& walk_;
  std::vector<std::u16string_view> imagingPatterns_;
  std::vector<std::u16string> imagingExtensions_;  // sorted, lower case
  int found_ = 0;
  std::set<std::u16string> seen_;
  std::set<std::u16string> strays_;  // found by a classic kind in this pass, named for none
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
  switch (kind) {
    case 0: return kBmp;
    case 1: return kGif;
    case 2: return kJpeg;
    case 3: return kWmf;
    default: return {};
  }
}

void WalkPictureFolder(const std::u16string& folder, KindFlags kindEnabled,
                       std::span<const std::u16string> imagingPatterns, const FileLister& lister, PictureWalk& walk) {
  if (folder.empty()) return;
  Walker walker(lister, walk, imagingPatterns);
  for (const int16_t attribute : kAttributePasses) {
    walk.BeginPass(attribute);
    walker.BeginPass();
    for (int kind = 0; kind < kKindCount; ++kind) {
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
