// The decoders' extension lists over arbitrary text (UTF-16, low byte first;
// a NUL ends one decoder's list). Besides crashes it checks what the scan relies
// on: every pattern is "\*." and a bounded plain extension in lower case, none a
// classic kind's, each once, sorted, at most the cap; and the patterns read back
// as a list give themselves.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "pictures/imaging_formats.h"
#include "pictures/picture_kinds.h"

using namespace sorvane;

namespace {

bool Plain(std::u16string_view ext) {
  if (ext.size() < 2 || ext.size() > kMaxImagingExtensionLength + 1 || ext[0] != u'.') return false;
  return std::all_of(ext.begin() + 1, ext.end(), [](char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-' || c == u'+';
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::u16string> lists(1);
  for (size_t i = 0; i + 1 < size; i += 2) {
    const auto c = char16_t(data[i] | data[i + 1] << 8);
    if (c == 0) lists.emplace_back();
    else lists.back().push_back(c);
  }
  for (const auto& list : lists)
    for (const auto& ext : ParseDecoderExtensions(list))
      if (!Plain(ext)) std::abort();

  const std::vector<std::u16string> patterns = ImagingPatterns(lists);
  if (patterns.size() > kMaxImagingPatterns) std::abort();
  std::u16string again;
  for (size_t i = 0; i < patterns.size(); ++i) {
    const std::u16string_view p = patterns[i];
    if (!p.starts_with(u"\\*") || !Plain(p.substr(2)) || IsListedExtension(p.substr(2))) std::abort();
    if (i > 0 && !(patterns[i - 1] < patterns[i])) std::abort();
    again += std::u16string(p.substr(2)) + u';';
  }
  if (ImagingPatterns(std::vector<std::u16string>{again}) != patterns) std::abort();
  return 0;
}
