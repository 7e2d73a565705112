/*
 * Turns an absolute drive or UNC path into its prefixed form, or gives nothing where the prefix
 * would change the meaning. The path is split into prefix and rest, the rest is cut at
 * backslashes, and the checked parts are joined with single ones.
 */
#include "base/literal_path.h"

#include <vector>

namespace sorvane {

std::optional<std::u16string> LiteralPathOf(std::u16string_view path) {
  std::u16string prefix;
  std::u16string_view rest;
  if (path.size() >= 3 && path[1] == u':' && path[2] == u'\\' &&
      ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z'))) {
    prefix = std::u16string(u"\\\\?\\") + std::u16string(path.substr(0, 2));
    rest = path.substr(2);
  } else if (path.size() > 2 && path[0] == u'\\' && path[1] == u'\\' && path[2] != u'?' && path[2] != u'.') {
    prefix = u"\\\\?\\UNC";
    // Dropping one leading backslash suffices, as the join supplies its own: \\server\share\a.jpg
    // becomes \\?\UNC\server\share\a.jpg.
    rest = path.substr(1);
  } else {
    return std::nullopt;
  }
  if (rest.find(u'/') != std::u16string_view::npos) return std::nullopt;

  std::vector<std::u16string_view> parts;
  size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && rest[i] == u'\\') ++i;
    size_t j = i;
    while (j < rest.size() && rest[j] != u'\\') ++j;
    if (j > i) parts.push_back(rest.substr(i, j - i));
    i = j;
  }
  if (parts.empty() || rest.back() == u'\\') return std::nullopt;  // a folder, not a file
  // C:\Pics.\a.jpg is refused, but a dot ending the last part passes and is kept.
  for (size_t p = 0; p < parts.size(); ++p) {
    const auto part = parts[p];
    if (part == u"." || part == u"..") return std::nullopt;
    // The system drops a trailing dot or space from a folder name; keep its reading.
    if (p + 1 < parts.size() && (part.back() == u'.' || part.back() == u' ')) return std::nullopt;
  }
  std::u16string out = prefix;
  for (const auto part : parts) {
    out += u'\\';
    out += part;
  }
  return out;
}

}  // namespace sorvane
