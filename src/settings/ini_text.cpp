#include "settings/ini_text.h"

#include <vector>

namespace sorvane::ini {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The profile functions count Ctrl-Z (DOS end of file) as a blank too. None of
// these bytes can be the second byte of a double-byte character.
bool IsBlank(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r') || c == 0x1A; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && IsBlank(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

unsigned char FoldAscii(unsigned char c) { return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c; }

// ASCII letters match in either case; the second byte of a double-byte
// character may look like a letter and must match exactly.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (IsLeadByte(x) && i + 1 < a.size()) {
      if (x != y || a[i + 1] != b[i + 1]) return false;
      ++i;
    } else if (FoldAscii(x) != FoldAscii(y)) {
      return false;
    }
  }
  return true;
}

struct Line {
  size_t start = 0;    // first byte
  size_t bodyEnd = 0;  // where the line break ("\r\n", "\n", "\r" or nothing) begins
  size_t next = 0;     // first byte of the following line
  std::string_view text;  // trimmed, without a leading byte-order mark
  bool isHeader = false;
  std::string_view name;  // section name, or key name
  std::optional<size_t> equals;  // offset of "=" in the file, for key lines
};

// Offset of the last "]" after the opening bracket, walking whole characters.
std::optional<size_t> ClosingBracket(std::string_view text) {
  std::optional<size_t> found;
  for (size_t i = 1; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == ']') found = i;
    else if (IsLeadByte(c)) ++i;
  }
  return found;
}

// A line ends at CR LF, LF or a lone CR, as the profile functions split them.
std::vector<Line> SplitLines(std::string_view file) {
  std::vector<Line> lines;
  size_t pos = 0;
  while (pos < file.size()) {
    Line line;
    line.start = pos;
    const size_t brk = file.find_first_of("\r\n", pos);
    line.bodyEnd = brk == std::string_view::npos ? file.size() : brk;
    line.next = line.bodyEnd;
    if (line.next < file.size()) {
      line.next += (file[line.next] == '\r' && line.next + 1 < file.size() && file[line.next + 1] == '\n') ? 2 : 1;
    }
    size_t from = pos;
    if (pos == 0 && file.substr(0, kUtf8Bom.size()) == kUtf8Bom) from = kUtf8Bom.size();
    line.text = Trim(file.substr(from, line.bodyEnd - from));
    if (!line.text.empty() && line.text.front() == '[') {
      if (const auto close = ClosingBracket(line.text)) {
        line.isHeader = true;
        line.name = Trim(line.text.substr(1, *close - 1));
      }
    }
    if (!line.isHeader && !line.text.empty()) {
      const size_t eq = line.text.find('=');
      if (eq == std::string_view::npos) {
        line.name = line.text;
      } else {
        line.name = Trim(line.text.substr(0, eq));
        line.equals = static_cast<size_t>(line.text.data() + eq - file.data());
      }
    }
    lines.push_back(line);
    pos = line.next;
  }
  return lines;
}

// Lines [first, last) of the first section so named; lines before any header
// form the section with the empty name.
struct SectionSpan {
  size_t header;  // index of the header line, or npos for the unnamed section
  size_t first, last;
};

std::optional<SectionSpan> FindSection(const std::vector<Line>& lines, std::string_view section) {
  size_t i = 0;
  if (section.empty()) {
    while (i < lines.size() && !lines[i].isHeader) ++i;
    if (i == 0) return std::nullopt;
    return SectionSpan{std::string_view::npos, 0, i};
  }
  for (; i < lines.size(); ++i) {
    if (!lines[i].isHeader || !SameName(lines[i].name, section)) continue;
    size_t end = i + 1;
    while (end < lines.size() && !lines[end].isHeader) ++end;
    return SectionSpan{i, i + 1, end};
  }
  return std::nullopt;
}

std::optional<size_t> FindKey(const std::vector<Line>& lines, const SectionSpan& span, std::string_view key) {
  for (size_t i = span.first; i < span.last; ++i)
    if (!lines[i].text.empty() && SameName(lines[i].name, key)) return i;
  return std::nullopt;
}

bool HasLineBreakOrNul(std::string_view s) { return s.find_first_of(std::string_view("\r\n\0", 3)) != s.npos; }

}  // namespace

bool IsLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

std::optional<std::string> FindValue(std::string_view file, std::string_view section, std::string_view key) {
  section = Trim(section);
  key = Trim(key);
  const auto lines = SplitLines(file);
  const auto span = FindSection(lines, section);
  if (!span) return std::nullopt;
  const auto at = FindKey(lines, *span, key);
  if (!at || !lines[*at].equals) return std::nullopt;

  const Line& line = lines[*at];
  const size_t textEnd = static_cast<size_t>(line.text.data() - file.data()) + line.text.size();
  std::string_view value = file.substr(*line.equals + 1, textEnd - (*line.equals + 1));
  while (!value.empty() && IsBlank(static_cast<unsigned char>(value.front()))) value.remove_prefix(1);
  // Callers of the profile functions get a C string: it ends at the first NUL.
  if (const size_t nul = value.find('\0'); nul != value.npos) value = value.substr(0, nul);
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return std::string(value);
}

std::optional<std::string> WithValue(std::string_view file, std::string_view section, std::string_view key,
                                     std::string_view value) {
  section = Trim(section);
  key = Trim(key);
  if (section.empty() || key.empty() || HasLineBreakOrNul(section) || HasLineBreakOrNul(key) ||
      HasLineBreakOrNul(value) || key.find('=') != key.npos || key.front() == '[')
    return std::nullopt;

  const auto lines = SplitLines(file);
  const auto span = FindSection(lines, section);
  std::string out;
  out.reserve(file.size() + section.size() + key.size() + value.size() + 8);
  const auto newLine = [&] {
    out.append(key);
    out += '=';
    out.append(value);
    out += "\r\n";
  };

  if (!span) {
    out.append(file);
    const bool onlyBom = file == kUtf8Bom;
    if (!file.empty() && !onlyBom && file.back() != '\n') out += "\r\n";
    out += '[';
    out.append(section);
    out += "]\r\n";
    newLine();
    return out;
  }

  if (const auto at = FindKey(lines, *span, key)) {
    const Line& line = lines[*at];
    // Keep the key as the file spells it and the line's own break.
    const size_t keep = line.equals ? *line.equals + 1
                                    : static_cast<size_t>(line.text.data() - file.data()) + line.text.size();
    out.append(file.substr(0, keep));
    if (!line.equals) out += '=';
    out.append(value);
    out.append(file.substr(line.bodyEnd));
    return out;
  }

  size_t after = span->header;
  for (size_t i = span->first; i < span->last; ++i)
    if (!lines[i].text.empty()) after = i;
  const Line& last = lines[after];
  out.append(file.substr(0, last.next));
  if (last.next == last.bodyEnd) out += "\r\n";  // the file ended without a line break
  newLine();
  out.append(file.substr(last.next));
  return out;
}

}  // namespace sorvane::ini
