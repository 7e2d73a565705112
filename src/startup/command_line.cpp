/*
 * Takes the command line apart by position: the second character picks the mode, and what follows
 * the third is read as a number. Two families of readers share one scanner: the lenient ones take
 * a number from the front, the strict ones demand that nothing but blanks surrounds it.
 * SettingsOwnerNumber stands apart and accepts plain digits only.
 */
#include "startup/command_line.h"

#include "base/decimal_scan.h"
#include "base/rounding.h"

namespace sorvane {
namespace {

// An exponent is read to six digits; a seventh ends the number.
constexpr size_t kExponentDigits = 6;

// On 64-bit Windows a window handle's upper half repeats bit 31 of the lower one.
std::optional<int64_t> RoundToHandle(double v) {
  const auto r = RoundHalfEvenBetween(v, INT32_MIN, UINT32_MAX);
  if (!r) return std::nullopt;
  // Going through 32 unsigned bits lets both ranges share one path: 2147483648 comes out as
  // -2147483648, while -5 wraps to 4294967291 and returns to -5.
  return static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(*r)));
}

// Text without a number reads as 0.
double LeadingValue(std::u16string_view text) {
  const DecimalScan number = ScanDecimal(text.substr(SkipBlanks(text)), kExponentDigits);
  return number.length == 0 ? 0.0 : number.value;
}

std::optional<double> WholeValue(std::u16string_view text) {
  const size_t start = SkipBlanks(text);
  const DecimalScan number = ScanDecimal(text.substr(start), kExponentDigits);
  // Blanks after the number are skipped too, and the scan must then stand at the end: "12 "
  // passes, "12 x" stops at the x.
  if (number.length == 0 || SkipBlanks(text, start + number.length) != text.size()) return std::nullopt;
  return number.value;
}

}  // namespace

char16_t SwitchOf(std::u16string_view commandLine) {
  if (commandLine.size() < 2) return 0;
  const char16_t c = commandLine[1];
  return (c >= u'a' && c <= u'z') ? char16_t(c - u'a' + u'A') : c;
}

std::optional<uint32_t> SettingsOwnerNumber(std::u16string_view commandLine) {
  const auto blank = [](char16_t c) { return c == u' ' || c == u'\t'; };
  if (commandLine.size() < 4 || (commandLine[2] != u':' && !blank(commandLine[2]))) return std::nullopt;
  std::u16string_view text = commandLine.substr(3);
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  uint64_t v = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    v = v * 10 + uint64_t(c - u'0');
    // Checked after each digit, so v never exceeds 42949672959 before this test and a long run of
    // digits cannot overflow 64 bits.
    if (v > 0xFFFFFFFFull) return std::nullopt;
  }
  return uint32_t(v);
}

Mode ModeOf(std::u16string_view commandLine) {
  switch (SwitchOf(commandLine)) {
    case u'P': return Mode::Preview;
    case u'A': return Mode::ChangePassword;
    case u'C': return Mode::Settings;
    case u'S': return Mode::Show;
    // A single character also ends up here, since SwitchOf gives 0 for it, and starts nothing.
    default: return commandLine.empty() ? Mode::Show : Mode::Nothing;
  }
}

std::u16string_view HandleArgument(std::u16string_view commandLine) {
  return commandLine.size() > 3 ? commandLine.substr(3) : std::u16string_view();
}

std::optional<int32_t> ReadLeadingNumber(std::u16string_view text) {
  return RoundHalfEvenChecked(LeadingValue(text));
}

std::optional<int32_t> ReadWholeNumber(std::u16string_view text) {
  const auto v = WholeValue(text);
  return v ? RoundHalfEvenChecked(*v) : std::nullopt;
}

std::optional<int64_t> ReadLeadingHandle(std::u16string_view text) {
  return RoundToHandle(LeadingValue(text));
}

std::optional<int64_t> ReadWholeHandle(std::u16string_view text) {
  const auto v = WholeValue(text);
  return v ? RoundToHandle(*v) : std::nullopt;
}

}  // namespace sorvane
