#include "base/decimal_scan.h"

#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>

namespace sorvane {
namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

size_t SkipDigits(std::u16string_view s, size_t i, size_t most = SIZE_MAX) {
  for (size_t n = 0; i < s.size() && n < most && IsDigit(s[i]); ++n) ++i;
  return i;
}

}  // namespace

size_t SkipBlanks(std::u16string_view text, size_t from) {
  while (from < text.size() && (text[from] == u' ' || text[from] == u'\t')) ++from;
  return from;
}

DecimalScan ScanDecimal(std::u16string_view text, size_t maxExponentDigits) {
  DecimalScan out;
  size_t i = 0;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
  const size_t start = i;
  i = SkipDigits(text, i);
  size_t digits = i - start;
  if (i < text.size() && text[i] == u'.') {
    const size_t fraction = i + 1;
    const size_t end = SkipDigits(text, fraction);
    digits += end - fraction;
    if (digits > 0) i = end;
  }
  if (digits == 0) return out;
  if (i < text.size() && (text[i] == u'e' || text[i] == u'E') && maxExponentDigits > 0) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == u'+' || text[j] == u'-')) ++j;
    const size_t end = SkipDigits(text, j, maxExponentDigits);
    if (end > j) i = end;
  }
  out.length = i;

  // Only ASCII lies in the number, so a narrowing copy is exact; from_chars takes
  // no plus sign.
  std::string ascii(text.begin() + (text[0] == u'+' ? 1 : 0), text.begin() + i);
  const char* first = ascii.data();
  const char* last = ascii.data() + ascii.size();
  const auto [ptr, ec] = std::from_chars(first, last, out.value);
  if (ec == std::errc() && ptr == last) return out;
  // Beyond the range of doubles: the infinity or zero the C library gives.
  out.inRange = false;
  out.value = std::strtod(ascii.c_str(), nullptr);
  return out;
}

}  // namespace sorvane
