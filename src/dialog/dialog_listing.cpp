#include "dialog/dialog_listing.h"

namespace sorvane::dialog {
namespace {

class Listing {
 public:
  Listing(const FileLister& lister, const ListingEvents& events) : lister_(lister), events_(events) {}

  // false once the listing is to end altogether.
  bool ListPattern(const std::u16string& pattern, int16_t attribute) {
    const std::u16string folder = ParentPath(pattern) + u"\\";
    for (int attempt = 0; attempt < 2; ++attempt) {
      bool delivered = false;
      const bool ok = lister_.List(pattern, uint32_t(attribute), [&](const ListedEntry& e) {
        delivered = true;
        if (!HasExactAttributes(e.attributes, uint32_t(attribute))) return true;
        if (files_.size() >= size_t(kMaxDialogFiles)) {
          Report(u"ﾌｧｲﾙが多すぎます。一覧には 32767 個までを表示します。");
          full_ = true;
          return false;
        }
        files_.push_back(folder + e.name);
        if (events_.fileAdded && !events_.fileAdded(int16_t(files_.size()))) stopped_ = true;
        return !stopped_;
      });
      if (stopped_ || full_) return false;
      // Entries already taken would come twice on a retry.
      if (ok || delivered) return true;
      if (reported_) return true;  // told once already: skip this one quietly
      Report(u"ﾌｫﾙﾀﾞの中を調べられませんでした。\n" + pattern);
    }
    return true;
  }

  std::vector<std::u16string> Take() { return std::move(files_); }

 private:
  void Report(const std::u16string& message) {
    if (reported_) return;
    reported_ = true;
    if (events_.report) events_.report(message);
  }

  const FileLister& lister_;
  const ListingEvents& events_;
  std::vector<std::u16string> files_;
  bool reported_ = false, stopped_ = false, full_ = false;
};

}  // namespace

std::vector<std::u16string> ListFolderForDialog(const std::u16string& folder, const int16_t kindEnabled[4],
                                                int16_t& attrPass, const FileLister& lister,
                                                const ListingEvents& events) {
  Listing listing(lister, events);
  if (folder.empty()) return {};
  for (const int16_t pass : kAttributePasses) {
    attrPass = pass;
    for (int k = 0; k < 4; ++k) {
      if (kindEnabled[k] != 1) continue;
      if (!listing.ListPattern(folder + std::u16string(kKindPatterns[k]), attrPass)) return listing.Take();
    }
  }
  return listing.Take();
}

std::u16string FileNameOf(std::u16string_view path) {
  const size_t cut = path.find_last_of(u"\\:");
  return std::u16string(cut == std::u16string_view::npos ? path : path.substr(cut + 1));
}

}  // namespace sorvane::dialog
