#include "base/decimal_scan.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace sorvane {
namespace {

size_t SkipDigits(std::u16string_view s, size_t i, size_t most = SIZE_MAX) {
  for (size_t n = 0; i < s.size() && n < most && IsAsciiDigit(s[i]); ++n) ++i;
  return i;
}

}  // namespace

size_t SkipBlanks(std::u16string_view text, size_t from) {
  while (from < text.size() && IsSpaceOrTab(text[from])) ++from;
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

  // Only ASCII lies in the number, so a narrowing copy is exact. The C library's
  // conversion rounds correctly; the standard library's own one costs the saver
  // tens of kilobytes for nothing more.
  const std::string ascii(text.begin(), text.begin() + i);
  out.value = std::strtod(ascii.c_str(), nullptr);
  bool nonzero = false;
  for (size_t k = 0; k < i && !nonzero; ++k) {
    if (text[k] == u'e' || text[k] == u'E') break;
    nonzero = text[k] >= u'1' && text[k] <= u'9';
  }
  // Beyond the range of doubles: the infinity, or a zero from digits that were not.
  out.inRange = std::isfinite(out.value) && !(out.value == 0 && nonzero);
  return out;
}

}  // namespace sorvane
