#pragma once
// The dialog's own listing of a browsed folder: three exact-attribute passes over
// the enabled kinds, in the order found, unsorted. Portable, over a FileLister.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "pictures/folder_scan.h"

namespace sorvane::dialog {

constexpr int16_t kMaxDialogFiles = kMaxPictureCount;  // the walk's own cap

// Told when a folder holds more matching files than a list can.
inline constexpr std::u16string_view kTooManyFilesMessage = u"ﾌｧｲﾙが多すぎます。一覧には 32767 個までを表示します。";

struct ListingEvents {
  // After each file found, with the count so far; false stops the listing (the
  // dialog is being closed).
  std::function<bool(int16_t count)> fileAdded;
  // A failure, told to the user. Called at most once per listing: a step that
  // fails again after being told is skipped quietly.
  std::function<void(const std::u16string& message)> report;
};

// Full paths of the matching files of folder. attrPass is left at the last pass.
std::vector<std::u16string> ListFolderForDialog(const std::u16string& folder, KindFlags kindEnabled,
                                                std::span<const std::u16string> imagingPatterns,
                                                int16_t& attrPass, const FileLister& lister,
                                                const ListingEvents& events);

// The name a list row shows: the text after the last "\" or ":".
std::u16string FileNameOf(std::u16string_view path);

}  // namespace sorvane::dialog
