#include "pictures/picture_kinds.h"

#include <algorithm>

namespace sorvane {
namespace {

constexpr bool TheNamedKindsAreTheirRows() {
  return kPictureKinds[int(PictureKind::Bmp)].label == u"*.bmp" && kPictureKinds[int(PictureKind::Gif)].label == u"*.gif" &&
         kPictureKinds[int(PictureKind::Jpeg)].label == u"*.jpg" && kPictureKinds[int(PictureKind::Wmf)].label == u"*.wmf";
}

// One kind takes the imaging component's names, and only it lacks patterns of its own.
constexpr bool OneKindFromImaging() {
  int n = 0;
  for (const PictureKindRow& row : kPictureKinds) {
    const bool fromImaging = row.names == KindNames::FromImaging;
    if (fromImaging != row.patterns.empty()) return false;
    n += fromImaging;
  }
  return n == 1 && kPictureKinds[int(PictureKind::Imaging)].names == KindNames::FromImaging;
}

// "\\*." and an extension: the scan and the name tests take the text after "\\*".
constexpr bool IsPattern(std::u16string_view p) {
  return p.size() > 3 && p.substr(0, 3) == u"\\*." && p.find_first_of(u"\\*?.:", 3) == std::u16string_view::npos;
}

constexpr bool PatternsArePlainExtensions() {
  for (const PictureKindRow& row : kPictureKinds)
    for (const std::u16string_view p : row.patterns)
      if (!IsPattern(p)) return false;
  return true;
}

// "画像種類_" and the kind's index, as older versions name the first four: two
// kinds can never share a flag in the file.
constexpr bool KeysFollowTheIndex() {
  constexpr std::u16string_view prefix = u"画像種類_";
  for (int k = 0; k < kKindCount; ++k) {
    std::u16string_view key = kPictureKinds[k].key;
    if (key.substr(0, prefix.size()) != prefix) return false;
    key.remove_prefix(prefix.size());
    int n = k;
    do {
      if (key.empty() || key.back() != char16_t(u'0' + n % 10)) return false;
      key.remove_suffix(1);
    } while (n /= 10);
    if (!key.empty()) return false;
  }
  return true;
}

constexpr bool EveryKindHasALabel() {
  return std::none_of(std::begin(kPictureKinds), std::end(kPictureKinds),
                      [](const PictureKindRow& row) { return row.label.empty(); });
}

static_assert(TheNamedKindsAreTheirRows() && OneKindFromImaging() && PatternsArePlainExtensions() &&
              KeysFollowTheIndex() && EveryKindHasALabel());

// Letters beyond ASCII pass through unchanged, so matching never depends on the locale.
char16_t LowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

bool EqualCaseless(std::u16string_view a, std::u16string_view b) {
  // The sizes must be compared first: std::equal reads as many characters from b as a has.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return LowerAscii(x) == LowerAscii(y); });
}

// The listed kind that owns ext ("." and the rest), -1 for none.
int ListedKindOf(std::u16string_view ext) {
  for (int k = 0; k < kKindCount; ++k)
    for (const std::u16string_view p : kPictureKinds[k].patterns)
      if (EqualCaseless(ext, p.substr(2))) return k;
  return -1;
}

}  // namespace

PictureKind KindOfPath(std::u16string_view path) noexcept {
  const size_t dot = path.find_last_of(u'.');
  if (dot == std::u16string_view::npos) return PictureKind::Imaging;
  const std::u16string_view ext = path.substr(dot);
  if (ext.find_first_of(u"\\:") != std::u16string_view::npos) return PictureKind::Imaging;  // a dot in a folder name
  const int k = ListedKindOf(ext);
  return k < 0 ? PictureKind::Imaging : PictureKind(k);
}

bool IsListedExtension(std::u16string_view ext) noexcept { return ListedKindOf(ext) >= 0; }

}  // namespace sorvane
