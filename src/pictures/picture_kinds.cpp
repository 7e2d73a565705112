/*
 * Sorts picture files into kinds by name alone, matching the text from the last dot against one
 * small table that both public functions search.
 */
#include "pictures/picture_kinds.h"

#include <algorithm>

namespace sorvane {
namespace {

struct ClassicExtension {
  std::u16string_view ext;
  PictureKind kind;
};

constexpr ClassicExtension kClassic[] = {
    {u".bmp", PictureKind::Bmp},   {u".gif", PictureKind::Gif},  {u".jpg", PictureKind::Jpeg},
    {u".jpeg", PictureKind::Jpeg}, {u".wmf", PictureKind::Wmf},
};

// Letters beyond ASCII pass through unchanged, so matching never depends on the locale.
char16_t LowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

bool EqualCaseless(std::u16string_view a, std::u16string_view b) {
  // The sizes must be compared first: std::equal reads as many characters from b as a has.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return LowerAscii(x) == LowerAscii(y); });
}

}  // namespace

PictureKind KindOfPath(std::u16string_view path) noexcept {
  const size_t dot = path.find_last_of(u'.');
  if (dot == std::u16string_view::npos) return PictureKind::Imaging;
  // Keeps the dot, as the table's entries do: "a.b.JPG" gives ".JPG", which matches ".jpg".
  const std::u16string_view ext = path.substr(dot);
  if (ext.find_first_of(u"\\:") != std::u16string_view::npos) return PictureKind::Imaging;  // a dot in a folder name
  for (const auto& c : kClassic)
    if (EqualCaseless(ext, c.ext)) return c.kind;
  return PictureKind::Imaging;
}

bool IsClassicExtension(std::u16string_view ext) noexcept {
  return std::any_of(std::begin(kClassic), std::end(kClassic), [&](const auto& c) { return EqualCaseless(ext, c.ext); });
}

}  // namespace sorvane
