/*
 * Turns stored text into settings and back, one row of kSettingKeys at a time, leaving file access
 * to the lookup on reading and to the caller on writing. Reading and writing walk the same rows in
 * different orders. The compile-time checks stop the build when an order misses or repeats a
 * setting, or two rows share a name.
 */
#include "settings/settings.h"

#include <cmath>

#include "base/decimal_scan.h"

namespace sorvane {

namespace {

// KeysInOrder relies on this: a missing setting would leave null pointers at the end of its array,
// a repeated one would run past it.
constexpr bool NamesEverySettingOnce(const auto& order) {
  for (const SettingKey& key : kSettingKeys) {
    size_t seen = 0;
    for (const Setting setting : order) seen += setting == key.setting;
    if (seen != 1) return false;
  }
  // AppendedKindEnabled has to stay the last enumerator, since its value plus one is taken as the
  // number of settings.
  return order.size() == size_t(Setting::AppendedKindEnabled) + 1;
}
static_assert(NamesEverySettingOnce(kReadOrder) && NamesEverySettingOnce(kWriteOrder));

// Keys are found by name: two rows of one name would share a value.
constexpr bool EveryKeyIsNamedOnce() {
  for (size_t i = 0; i < kSettingKeys.size(); ++i) {
    if (kSettingKeys[i].name.empty()) return false;
    for (size_t j = i + 1; j < kSettingKeys.size(); ++j)
      if (kSettingKeys[i].name == kSettingKeys[j].name) return false;
  }
  return true;
}
static_assert(EveryKeyIsNamedOnce());

}  // namespace

std::optional<int16_t> ParseSettingNumber(std::u16string_view text) {
  const size_t start = SkipBlanks(text);
  const DecimalScan number = ScanDecimal(text.substr(start));
  if (number.length == 0 || !number.inRange) return std::nullopt;
  if (SkipBlanks(text, start + number.length) != text.size()) return std::nullopt;
  const double floored = std::floor(number.value);
  // Tested after rounding down, so 32767.9 gives 32767 but -32768.5 is refused; the negated form
  // also refuses NaN.
  if (!(floored >= -32768.0 && floored <= 32767.0)) return std::nullopt;
  return static_cast<int16_t>(floored);
}

std::u16string SettingNumberText(int16_t value) {
  const std::string digits = std::to_string(value);
  std::u16string out(digits.begin(), digits.end());
  if (value >= 0) out.insert(out.begin(), u' ');
  return out;
}

void ReadSettingsFrom(const ValueLookup& lookup, Settings& settings) {
  for (const SettingKey* key : KeysInOrder(kReadOrder)) {
    const std::u16string text = lookup(key->name);
    if (!key->number) {
      settings.PictureFolder = text;  // unchanged, not trimmed further
    } else if (text.empty()) {
      key->number(settings) = key->fallback;
    } else if (const auto number = ParseSettingNumber(text)) {
      key->number(settings) = *number;
    }
  }
}

std::vector<SettingWrite> SettingsWrites(const Settings& settings) {
  // The rows' accessors need a non-const Settings, so numbers are read through a copy.
  Settings s = settings;
  std::vector<SettingWrite> writes;
  for (const SettingKey* key : KeysInOrder(kWriteOrder))
    writes.push_back({key->name, key->number ? SettingNumberText(key->number(s)) : settings.PictureFolder});
  return writes;
}

}  // namespace sorvane
