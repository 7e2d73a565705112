#pragma once
// The kinds of picture the show knows, told apart by a file's extension: the
// four classic kinds that the system's picture loader reads, and every other
// format that the imaging component decodes.
#include <string_view>

namespace sorvane {

enum class PictureKind { Bmp, Gif, Jpeg, Wmf, Imaging };

inline constexpr int kClassicKindCount = 4;
inline constexpr int kKindCount = 5;

// The classic kind whose extension (".bmp", ".gif", ".jpg", ".jpeg", ".wmf",
// ASCII letters in either case) ends path; Imaging for every other name.
PictureKind KindOfPath(std::u16string_view path) noexcept;

// True when ext (with its dot, e.g. ".JPEG") belongs to a classic kind.
bool IsClassicExtension(std::u16string_view ext) noexcept;

}  // namespace sorvane
