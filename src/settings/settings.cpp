#include "settings/settings.h"

#include <cmath>

#include "base/decimal_scan.h"

namespace sorvane {

const std::array<NumberKey, 8> kNumberKeys = {{
    {u"画像ﾁｪﾝｼﾞ", 0, [](Settings& s) -> int16_t& { return s.RandomOrder; }},
    {u"画像のｻｲｽﾞ", 1, [](Settings& s) -> int16_t& { return s.SizeMode; }},
    {u"画像種類_0", 1, [](Settings& s) -> int16_t& { return s.KindEnabled[0]; }},
    {u"画像種類_1", 1, [](Settings& s) -> int16_t& { return s.KindEnabled[1]; }},
    {u"画像種類_2", 1, [](Settings& s) -> int16_t& { return s.KindEnabled[2]; }},
    {u"画像種類_3", 1, [](Settings& s) -> int16_t& { return s.KindEnabled[3]; }},
    {u"浮き出るｶｯﾄ数", 20, [](Settings& s) -> int16_t& { return s.EmergeCuts; }},
    {u"浮き出る度合い", 100, [](Settings& s) -> int16_t& { return s.EmergeDegree; }},
}};

std::optional<int16_t> ParseSettingNumber(std::u16string_view text) {
  const size_t start = SkipBlanks(text);
  const DecimalScan number = ScanDecimal(text.substr(start));
  if (number.length == 0 || !number.inRange) return std::nullopt;
  if (SkipBlanks(text, start + number.length) != text.size()) return std::nullopt;
  const double floored = std::floor(number.value);
  if (!(floored >= -32768.0 && floored <= 32767.0)) return std::nullopt;
  return static_cast<int16_t>(floored);
}

std::u16string SettingNumberText(int16_t value) {
  const std::string digits = std::to_string(value);
  std::u16string out(digits.begin(), digits.end());
  if (value >= 0) out.insert(out.begin(), u' ');
  return out;
}

void ReadSettingsFrom(const ValueLookup& lookup, const FolderCheck& keepFolder, Settings& settings) {
  const auto readNumber = [&](const NumberKey& key) {
    const std::u16string text = lookup(key.name);
    if (text.empty()) {
      key.field(settings) = key.fallback;
    } else if (const auto number = ParseSettingNumber(text)) {
      key.field(settings) = *number;
    }
  };
  for (size_t i = 0; i < 6; ++i) readNumber(kNumberKeys[i]);

  settings.PictureFolder = lookup(kFolderKey);  // unchanged, not trimmed further
  if (!settings.PictureFolder.empty() && !keepFolder(settings.PictureFolder, settings))
    settings.PictureFolder.clear();

  for (size_t i = 6; i < kNumberKeys.size(); ++i) readNumber(kNumberKeys[i]);
}

std::vector<SettingWrite> SettingsWrites(const Settings& settings) {
  Settings s = settings;
  const auto number = [&](size_t i) {
    return SettingWrite{kNumberKeys[i].name, SettingNumberText(kNumberKeys[i].field(s))};
  };
  std::vector<SettingWrite> writes;
  writes.push_back(number(0));
  writes.push_back(number(1));
  writes.push_back({kFolderKey, settings.PictureFolder});
  for (size_t i = 2; i < 6; ++i) writes.push_back(number(i));
  writes.push_back(number(6));
  writes.push_back(number(7));
  return writes;
}

}  // namespace sorvane
