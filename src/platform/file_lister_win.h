#pragma once
// The system's directory listing behind the portable folder scan.
#include <string>
#include <string_view>

#include "base/file_listing.h"

namespace sorvane {

// FindFirstFileExW/FindNextFileW; each entry's attributes come from the find data,
// so a scan never asks the file system twice per file.
const FileLister& SystemFileLister();

// A path that the W functions accept beyond MAX_PATH: shorter paths come back as
// they are, longer ones in full form with the "\\?\" (or "\\?\UNC\") prefix.
// Callers opening a listed file should pass its path through here too.
std::wstring ExtendedLengthPath(std::wstring_view path);

// The path to open a listed file by: its exact name where the path allows it
// (no device names, no MAX_PATH cut), otherwise ExtendedLengthPath.
std::wstring ListedFilePath(std::wstring_view path);

}  // namespace sorvane
