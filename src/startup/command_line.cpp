#include "startup/command_line.h"

#include "base/decimal_scan.h"
#include "base/rounding.h"

namespace sorvane {
namespace {

// An exponent is read to six digits; a seventh ends the number.
constexpr size_t kExponentDigits = 6;

}  // namespace

char16_t SwitchOf(std::u16string_view commandLine) {
  if (commandLine.size() < 2) return 0;
  const char16_t c = commandLine[1];
  return (c >= u'a' && c <= u'z') ? char16_t(c - u'a' + u'A') : c;
}

Mode ModeOf(std::u16string_view commandLine) {
  switch (SwitchOf(commandLine)) {
    case u'P': return Mode::Preview;
    case u'A': return Mode::ChangePassword;
    case u'C': return Mode::Settings;
    case u'S': return Mode::Show;
    default: return commandLine.empty() ? Mode::Show : Mode::Nothing;
  }
}

std::u16string_view HandleArgument(std::u16string_view commandLine) {
  return commandLine.size() > 3 ? commandLine.substr(3) : std::u16string_view();
}

std::optional<int32_t> ReadLeadingNumber(std::u16string_view text) {
  const DecimalScan number = ScanDecimal(text.substr(SkipBlanks(text)), kExponentDigits);
  if (number.length == 0) return 0;
  return RoundHalfEvenChecked(number.value);
}

std::optional<int32_t> ReadWholeNumber(std::u16string_view text) {
  const size_t start = SkipBlanks(text);
  const DecimalScan number = ScanDecimal(text.substr(start), kExponentDigits);
  if (number.length == 0) return std::nullopt;
  if (SkipBlanks(text, start + number.length) != text.size()) return std::nullopt;
  return RoundHalfEvenChecked(number.value);
}

}  // namespace sorvane
