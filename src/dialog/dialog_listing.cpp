/*
 * Collects the picture files of a browsed folder for the dialog. WalkPictureFolder drives the work
 * and calls back into Listing, which gathers the paths, passes progress and failures to the
 * caller's events, and decides whether the walk goes on.
 */
#include "dialog/dialog_listing.h"

namespace sorvane::dialog {
namespace {

class Listing final : public PictureWalk {
 public:
  // Keeps references only, so both must outlive the walk.
  Listing(const ListingEvents& events, int16_t& attrPass) : events_(events), attrPass_(attrPass) {}

  // Written straight through to the caller, so the last pass begun is known even when the walk
  // ends early.
  void BeginPass(int16_t attribute) override { attrPass_ = attribute; }

  WalkStep Found(std::u16string path) override {
    files_.push_back(std::move(path));
    // The file is stored before the call, so the count includes it, and it stays in the result if
    // the answer is false.
    if (events_.fileAdded && !events_.fileAdded(int16_t(files_.size()))) return WalkStep::EndWalk;
    return WalkStep::Next;
  }

  WalkStep Full() override {
    Report(std::u16string(kTooManyFilesMessage));
    return WalkStep::EndWalk;
  }

  bool RetryAfterFailure(const std::u16string& pattern, bool delivered) override {
    // Entries already taken would come twice on a retry; told once already: skip quietly.
    if (delivered || reported_) return false;
    Report(u"ﾌｫﾙﾀﾞの中を調べられませんでした。\n" + pattern);
    return true;
  }

  std::vector<std::u16string> Take() { return std::move(files_); }

 private:
  // One flag serves both messages: after a failure has been told, reaching the cap is not. It is
  // set even without a report callback, so RetryAfterFailure still grants just one retry.
  void Report(const std::u16string& message) {
    if (reported_) return;
    reported_ = true;
    if (events_.report) events_.report(message);
  }

  const ListingEvents& events_;
  int16_t& attrPass_;
  std::vector<std::u16string> files_;
  bool reported_ = false;
};

}  // namespace

std::vector<std::u16string> ListFolderForDialog(const std::u16string& folder, KindFlags kindEnabled,
                                                std::span<const std::u16string> imagingPatterns,
                                                int16_t& attrPass, const FileLister& lister,
                                                const ListingEvents& events) {
  Listing listing(events, attrPass);
  WalkPictureFolder(folder, kindEnabled, imagingPatterns, lister, listing);
  return listing.Take();
}

// "C:\a\b.bmp" and "C:b.bmp" both give "b.bmp"; without a separator the whole text comes back, and
// a path ending in one gives an empty name.
std::u16string FileNameOf(std::u16string_view path) {
  const size_t cut = path.find_last_of(u"\\:");
  return std::u16string(cut == std::u16string_view::npos ? path : path.substr(cut + 1));
}

}  // namespace sorvane::dialog
