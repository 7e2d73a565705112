#include "startup/command_line.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace sorvane {
namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Parses sign, digits, fraction and exponent from the start of text; returns the
// number of characters used (0 when no digit was found).
size_t ParseNumber(std::u16string_view text, double& value) {
  size_t i = 0;
  std::string ascii;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ascii += char(text[i++]);
  size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) { ascii += char(text[i++]); ++digits; }
  if (i < text.size() && text[i] == u'.') {
    size_t j = i + 1;
    std::string frac = ".";
    while (j < text.size() && IsDigit(text[j])) { frac += char(text[j++]); ++digits; }
    if (digits > 0) { ascii += frac; i = j; }
  }
  if (digits == 0) return 0;
  if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    size_t j = i + 1;
    std::string ex = "e";
    if (j < text.size() && (text[j] == u'+' || text[j] == u'-')) ex += char(text[j++]);
    size_t expDigits = 0;
    while (j < text.size() && IsDigit(text[j]) && expDigits < 6) { ex += char(text[j++]); ++expDigits; }
    if (expDigits > 0) { ascii += ex; i = j; }
  }
  value = std::strtod(ascii.c_str(), nullptr);
  return i;
}

std::optional<int64_t> RoundInto(double v, double lo, double hi) {
  if (!std::isfinite(v)) return std::nullopt;
  const double r = std::nearbyint(v);  // default rounding mode: half to even
  if (r < lo || r > hi) return std::nullopt;
  return static_cast<int64_t>(r);
}

std::optional<int32_t> RoundToInt32(double v) {
  const auto r = RoundInto(v, -2147483648.0, 2147483647.0);
  if (!r) return std::nullopt;
  return static_cast<int32_t>(*r);
}

// On 64-bit Windows a window handle's upper half repeats bit 31 of the lower one.
std::optional<int64_t> RoundToHandle(double v) {
  const auto r = RoundInto(v, -2147483648.0, 4294967295.0);
  if (!r) return std::nullopt;
  return static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(*r)));
}

// Text without a number reads as 0.
double LeadingValue(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  double v = 0;
  if (ParseNumber(text.substr(i), v) == 0) return 0.0;
  return v;
}

std::optional<double> WholeValue(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  double v = 0;
  const size_t used = ParseNumber(text.substr(i), v);
  if (used == 0) return std::nullopt;
  i += used;
  while (i < text.size() && IsBlank(text[i])) ++i;
  if (i != text.size()) return std::nullopt;
  return v;
}

}  // namespace

char16_t SwitchOf(std::u16string_view commandLine) {
  if (commandLine.size() < 2) return 0;
  const char16_t c = commandLine[1];
  return (c >= u'a' && c <= u'z') ? char16_t(c - u'a' + u'A') : c;
}

std::optional<uint32_t> SettingsOwnerNumber(std::u16string_view commandLine) {
  if (commandLine.size() < 4 || (commandLine[2] != u':' && !IsBlank(commandLine[2]))) return std::nullopt;
  std::u16string_view text = commandLine.substr(3);
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  uint64_t v = 0;
  for (char16_t c : text) {
    if (!IsDigit(c)) return std::nullopt;
    v = v * 10 + uint64_t(c - u'0');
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
    default: return commandLine.empty() ? Mode::Show : Mode::Nothing;
  }
}

std::u16string_view HandleArgument(std::u16string_view commandLine) {
  return commandLine.size() > 3 ? commandLine.substr(3) : std::u16string_view();
}

std::optional<int32_t> ReadLeadingNumber(std::u16string_view text) {
  return RoundToInt32(LeadingValue(text));
}

std::optional<int32_t> ReadWholeNumber(std::u16string_view text) {
  const auto v = WholeValue(text);
  return v ? RoundToInt32(*v) : std::nullopt;
}

std::optional<int64_t> ReadLeadingHandle(std::u16string_view text) {
  return RoundToHandle(LeadingValue(text));
}

std::optional<int64_t> ReadWholeHandle(std::u16string_view text) {
  const auto v = WholeValue(text);
  return v ? RoundToHandle(*v) : std::nullopt;
}

}  // namespace sorvane
