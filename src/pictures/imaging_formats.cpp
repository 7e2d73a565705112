/*
 * Turns the decoders' extension lists into the imaging kind's scan patterns. Each list is split at
 * commas and semicolons and each item normalised or dropped; the results of all lists are then
 * filtered, sorted, made unique, capped and given their prefix. Nothing is kept between calls.
 */
#include "pictures/imaging_formats.h"

#include <algorithm>

#include "pictures/picture_kinds.h"

namespace sorvane {
namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

bool IsExtensionCharacter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-' || c == u'+';
}

std::u16string_view Trimmed(std::u16string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// ".png" for " .PNG ", "png" or ".png"; empty when item is no plain extension.
std::u16string Extension(std::u16string_view item) {
  item = Trimmed(item);
  // Takes off one dot only: a second one, as in "..png" or "tar.gz", fails the character check
  // below and drops the item.
  if (!item.empty() && item.front() == u'.') item.remove_prefix(1);
  if (item.empty() || item.size() > kMaxImagingExtensionLength) return {};
  std::u16string ext(1, u'.');
  for (char16_t c : item) {
    // Lowered before the check, which accepts lower-case letters only.
    if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
    if (!IsExtensionCharacter(c)) return {};
    ext.push_back(c);
  }
  return ext;
}

}  // namespace

std::vector<std::u16string> ParseDecoderExtensions(std::u16string_view list) {
  std::vector<std::u16string> out;
  while (!list.empty()) {
    const size_t cut = list.find_first_of(u",;");
    const std::u16string_view item = list.substr(0, cut);
    if (std::u16string ext = Extension(item); !ext.empty()) out.push_back(std::move(ext));
    if (cut == std::u16string_view::npos) break;
    list.remove_prefix(cut + 1);
  }
  return out;
}

std::vector<std::u16string> ImagingPatterns(std::span<const std::u16string> decoderLists) {
  std::vector<std::u16string> extensions;
  for (const std::u16string& list : decoderLists)
    for (std::u16string& ext : ParseDecoderExtensions(list))
      if (!IsListedExtension(ext)) extensions.push_back(std::move(ext));
  std::sort(extensions.begin(), extensions.end());
  extensions.erase(std::unique(extensions.begin(), extensions.end()), extensions.end());
  // Capped after sorting and removing repeats, so repeats use up no places and the extensions kept
  // are the first in binary order, whatever the order of the lists.
  if (extensions.size() > kMaxImagingPatterns) extensions.resize(kMaxImagingPatterns);
  std::vector<std::u16string> patterns;
  patterns.reserve(extensions.size());
  for (const std::u16string& ext : extensions) patterns.push_back(u"\\*" + ext);
  return patterns;
}

}  // namespace sorvane
