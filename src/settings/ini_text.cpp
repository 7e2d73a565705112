#include "settings/ini_text.h"

#include <vector>

namespace sorvane::ini {
namespace {

// The text of a file in its own units: bytes (code page 932 or UTF-8) or
// UTF-16 units. Only code page 932 pairs units into one character.
template <class Char>
struct Text {
  using View = std::basic_string_view<Char>;
  using String = std::basic_string<Char>;
  bool pairs;

  static unsigned Unit(Char c) {
    if constexpr (sizeof(Char) == 1) return static_cast<unsigned char>(c);
    else return static_cast<unsigned>(c);
  }
  bool Lead(Char c) const { return pairs && IsLeadByte(static_cast<unsigned char>(c)); }

  // The byte-order mark a file may start with, in its own units.
  static View Mark() {
    if constexpr (sizeof(Char) == 1) return View("\xEF\xBB\xBF");
    else return View(u"\uFEFF");
  }
  static View Breaks() {
    static constexpr Char breaks[] = {Char('\r'), Char('\n')};
    return View(breaks, 2);
  }
  static View BreaksOrNul() {
    static constexpr Char units[] = {Char('\r'), Char('\n'), Char(0)};
    return View(units, 3);
  }
  static void Append(String& out, const char* ascii) {
    for (; *ascii; ++ascii) out += Char(*ascii);
  }
};

// The profile functions count Ctrl-Z (DOS end of file) as a blank too. None of
// these can be the second byte of a double-byte character.
template <class Char>
bool IsBlank(Char ch) {
  const unsigned c = Text<Char>::Unit(ch);
  return c == ' ' || (c >= '\t' && c <= '\r') || c == 0x1A;
}

template <class Char>
std::basic_string_view<Char> Trim(std::basic_string_view<Char> s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

unsigned FoldAscii(unsigned c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

// ASCII letters match in either case; the second byte of a double-byte
// character may look like a letter and must match exactly.
template <class Char>
bool SameName(const Text<Char>& t, std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (t.Lead(a[i]) && i + 1 < a.size()) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      ++i;
    } else if (FoldAscii(Text<Char>::Unit(a[i])) != FoldAscii(Text<Char>::Unit(b[i]))) {
      return false;
    }
  }
  return true;
}

template <class Char>
struct Line {
  size_t start = 0;    // first unit
  size_t bodyEnd = 0;  // where the line break ("\r\n", "\n", "\r" or nothing) begins
  size_t next = 0;     // first unit of the following line
  std::basic_string_view<Char> text;  // trimmed, without a leading byte-order mark
  bool isHeader = false;
  std::basic_string_view<Char> name;  // section name, or key name
  std::optional<size_t> equals;       // offset of "=" in the file, for key lines
};

// Offset of the last "]" after the opening bracket, walking whole characters.
template <class Char>
std::optional<size_t> ClosingBracket(const Text<Char>& t, std::basic_string_view<Char> text) {
  std::optional<size_t> found;
  for (size_t i = 1; i < text.size(); ++i) {
    if (text[i] == Char(']')) found = i;
    else if (t.Lead(text[i])) ++i;
  }
  return found;
}

// A line ends at CR LF, LF or a lone CR, as the profile functions split them.
template <class Char>
std::vector<Line<Char>> SplitLines(const Text<Char>& t, std::basic_string_view<Char> file) {
  const auto mark = Text<Char>::Mark();
  std::vector<Line<Char>> lines;
  size_t pos = 0;
  while (pos < file.size()) {
    Line<Char> line;
    line.start = pos;
    const size_t brk = file.find_first_of(Text<Char>::Breaks(), pos);
    line.bodyEnd = brk == file.npos ? file.size() : brk;
    line.next = line.bodyEnd;
    if (line.next < file.size()) {
      line.next += (file[line.next] == Char('\r') && line.next + 1 < file.size() && file[line.next + 1] == Char('\n'))
                       ? 2
                       : 1;
    }
    size_t from = pos;
    if (pos == 0 && file.substr(0, mark.size()) == mark) from = mark.size();
    line.text = Trim(file.substr(from, line.bodyEnd - from));
    if (!line.text.empty() && line.text.front() == Char('[')) {
      if (const auto close = ClosingBracket(t, line.text)) {
        line.isHeader = true;
        line.name = Trim(line.text.substr(1, *close - 1));
      }
    }
    if (!line.isHeader && !line.text.empty()) {
      const size_t eq = line.text.find(Char('='));
      if (eq == line.text.npos) {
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

template <class Char>
std::optional<SectionSpan> FindSection(const Text<Char>& t, const std::vector<Line<Char>>& lines,
                                       std::basic_string_view<Char> section) {
  size_t i = 0;
  if (section.empty()) {
    while (i < lines.size() && !lines[i].isHeader) ++i;
    if (i == 0) return std::nullopt;
    return SectionSpan{std::string_view::npos, 0, i};
  }
  for (; i < lines.size(); ++i) {
    if (!lines[i].isHeader || !SameName(t, lines[i].name, section)) continue;
    size_t end = i + 1;
    while (end < lines.size() && !lines[end].isHeader) ++end;
    return SectionSpan{i, i + 1, end};
  }
  return std::nullopt;
}

template <class Char>
std::optional<size_t> FindKey(const Text<Char>& t, const std::vector<Line<Char>>& lines, const SectionSpan& span,
                              std::basic_string_view<Char> key) {
  for (size_t i = span.first; i < span.last; ++i)
    if (!lines[i].text.empty() && SameName(t, lines[i].name, key)) return i;
  return std::nullopt;
}

template <class Char>
bool HasLineBreakOrNul(std::basic_string_view<Char> s) {
  return s.find_first_of(Text<Char>::BreaksOrNul()) != s.npos;
}

template <class Char>
std::optional<std::basic_string<Char>> Find(const Text<Char>& t, std::basic_string_view<Char> file,
                                            std::basic_string_view<Char> section, std::basic_string_view<Char> key) {
  section = Trim(section);
  key = Trim(key);
  const auto lines = SplitLines(t, file);
  const auto span = FindSection(t, lines, section);
  if (!span) return std::nullopt;
  const auto at = FindKey(t, lines, *span, key);
  if (!at || !lines[*at].equals) return std::nullopt;

  const Line<Char>& line = lines[*at];
  const size_t textEnd = static_cast<size_t>(line.text.data() - file.data()) + line.text.size();
  std::basic_string_view<Char> value = file.substr(*line.equals + 1, textEnd - (*line.equals + 1));
  while (!value.empty() && IsBlank(value.front())) value.remove_prefix(1);
  // Callers of the profile functions get a C string: it ends at the first NUL.
  if (const size_t nul = value.find(Char(0)); nul != value.npos) value = value.substr(0, nul);
  if (value.size() >= 2 && (value.front() == Char('"') || value.front() == Char('\'')) && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return std::basic_string<Char>(value);
}

template <class Char>
std::optional<std::basic_string<Char>> Set(const Text<Char>& t, std::basic_string_view<Char> file,
                                           std::basic_string_view<Char> section, std::basic_string_view<Char> key,
                                           std::basic_string_view<Char> value) {
  using String = std::basic_string<Char>;
  section = Trim(section);
  key = Trim(key);
  if (section.empty() || key.empty() || HasLineBreakOrNul(section) || HasLineBreakOrNul(key) ||
      HasLineBreakOrNul(value) || key.find(Char('=')) != key.npos || key.front() == Char('['))
    return std::nullopt;

  const auto lines = SplitLines(t, file);
  const auto span = FindSection(t, lines, section);
  String out;
  out.reserve(file.size() + section.size() + key.size() + value.size() + 8);
  const auto newLine = [&] {
    out.append(key);
    out += Char('=');
    out.append(value);
    Text<Char>::Append(out, "\r\n");
  };

  if (!span) {
    out.append(file);
    const bool onlyMark = file == Text<Char>::Mark();
    if (!file.empty() && !onlyMark && file.back() != Char('\n')) Text<Char>::Append(out, "\r\n");
    out += Char('[');
    out.append(section);
    Text<Char>::Append(out, "]\r\n");
    newLine();
    return out;
  }

  if (const auto at = FindKey(t, lines, *span, key)) {
    const Line<Char>& line = lines[*at];
    // Keep the key as the file spells it and the line's own break.
    const size_t keep = line.equals ? *line.equals + 1
                                    : static_cast<size_t>(line.text.data() - file.data()) + line.text.size();
    out.append(file.substr(0, keep));
    if (!line.equals) out += Char('=');
    out.append(value);
    out.append(file.substr(line.bodyEnd));
    return out;
  }

  size_t after = span->header;
  for (size_t i = span->first; i < span->last; ++i)
    if (!lines[i].text.empty()) after = i;
  const Line<Char>& last = lines[after];
  out.append(file.substr(0, last.next));
  if (last.next == last.bodyEnd) Text<Char>::Append(out, "\r\n");  // the file ended without a line break
  newLine();
  out.append(file.substr(last.next));
  return out;
}

Text<char> ByteText(Bytes bytes) { return Text<char>{bytes == Bytes::Cp932}; }
constexpr Text<char16_t> kWide{false};

}  // namespace

bool IsLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

std::optional<std::string> FindValue(std::string_view file, std::string_view section, std::string_view key,
                                     Bytes bytes) {
  return Find(ByteText(bytes), file, section, key);
}

std::optional<std::u16string> FindValue(std::u16string_view file, std::u16string_view section,
                                        std::u16string_view key) {
  return Find(kWide, file, section, key);
}

std::optional<std::string> WithValueSet(std::string_view file, std::string_view section, std::string_view key,
                                        std::string_view value, Bytes bytes) {
  return Set(ByteText(bytes), file, section, key, value);
}

std::optional<std::u16string> WithValueSet(std::u16string_view file, std::u16string_view section,
                                           std::u16string_view key, std::u16string_view value) {
  return Set(kWide, file, section, key, value);
}

}  // namespace sorvane::ini
