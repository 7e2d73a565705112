#pragma once
// Folder texts as the scan, the settings and the dialog read them.
#include <string>
#include <string_view>

#include "base/file_listing.h"

namespace sorvane {

// True when "path\*.*" lists at least one entry with directories admitted, which
// any folder but an empty drive root does ("." and ".."). A failed listing is false.
bool FolderExists(const std::u16string& path, const FileLister& lister);

// Trailing spaces removed, then a backslash appended unless one ends the text.
std::u16string AddTrailingBackslash(std::u16string_view path);

// Everything before the last ":" or "\", keeping a ":" but not a "\" at the end:
// C:\Pics\*.bmp gives C:\Pics, C:\*.bmp gives C:, a bare name gives "".
std::u16string ParentPath(std::u16string_view path);

}  // namespace sorvane
