#pragma once
// The saver's six settings and how they are read from and written to the
// settings file's text. Portable: no Windows header.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane {

struct Settings {
  // All 0 and empty until ReadSettings runs.
  int16_t RandomOrder = 0;      // 0 list order, any other value random
  int16_t SizeMode = 0;         // 0 own size, any other value fitted
  // BMP, GIF, JPEG, WMF and every other format the imaging component decodes:
  // only exactly 1 enables.
  int16_t KindEnabled[5] = {};
  std::u16string PictureFolder;
  int16_t EmergeCuts = 0;
  int16_t EmergeDegree = 0;
};

inline constexpr std::u16string_view kSettingsSection = u"Section";
inline constexpr std::u16string_view kFolderKey = u"画像のﾌｫﾙﾀﾞ";
// The fifth kind's key, in the style of the four before it. Missing means on, so
// a file of an older version gains the kind.
inline constexpr std::u16string_view kImagingKindKey = u"画像種類_4";

// What a key of the file holds. The orders below name these, so every kind key
// goes where the kinds go.
// The imaging component's kind has its own setting so that its key is written
// after the nine older ones, which older versions then read as they always did.
enum class Setting : uint8_t {
  RandomOrder, SizeMode, KindEnabled, PictureFolder, EmergeCuts, EmergeDegree, ImagingKindEnabled
};

struct SettingKey {
  std::u16string_view name;
  Setting setting;
  int16_t fallback;                // a number's value when missing or empty
  int16_t& (*number)(Settings&);   // null for the folder, which is text
};

// Every key of the file, one row each; keys of one setting in the order they
// are read and written.
inline constexpr std::array<SettingKey, 10> kSettingKeys = {{
    {u"画像ﾁｪﾝｼﾞ", Setting::RandomOrder, 0, [](Settings& s) -> int16_t& { return s.RandomOrder; }},
    {u"画像のｻｲｽﾞ", Setting::SizeMode, 1, [](Settings& s) -> int16_t& { return s.SizeMode; }},
    {u"画像種類_0", Setting::KindEnabled, 1, [](Settings& s) -> int16_t& { return s.KindEnabled[0]; }},
    {u"画像種類_1", Setting::KindEnabled, 1, [](Settings& s) -> int16_t& { return s.KindEnabled[1]; }},
    {u"画像種類_2", Setting::KindEnabled, 1, [](Settings& s) -> int16_t& { return s.KindEnabled[2]; }},
    {u"画像種類_3", Setting::KindEnabled, 1, [](Settings& s) -> int16_t& { return s.KindEnabled[3]; }},
    {kFolderKey, Setting::PictureFolder, 0, nullptr},
    {u"浮き出るｶｯﾄ数", Setting::EmergeCuts, 20, [](Settings& s) -> int16_t& { return s.EmergeCuts; }},
    {u"浮き出る度合い", Setting::EmergeDegree, 100, [](Settings& s) -> int16_t& { return s.EmergeDegree; }},
    {kImagingKindKey, Setting::ImagingKindEnabled, 1, [](Settings& s) -> int16_t& { return s.KindEnabled[4]; }},
}};

// The kinds are read before the folder, because the folder's scan uses them.
inline constexpr std::array kReadOrder = {Setting::RandomOrder,        Setting::SizeMode,      Setting::KindEnabled,
                                          Setting::ImagingKindEnabled, Setting::PictureFolder, Setting::EmergeCuts,
                                          Setting::EmergeDegree};
// The order the file has always been written in, the newer key last.
inline constexpr std::array kWriteOrder = {Setting::RandomOrder, Setting::SizeMode,   Setting::PictureFolder,
                                           Setting::KindEnabled, Setting::EmergeCuts, Setting::EmergeDegree,
                                           Setting::ImagingKindEnabled};

// The rows of kSettingKeys in the order given: each setting's keys where it stands.
template <size_t N>
constexpr std::array<const SettingKey*, kSettingKeys.size()> KeysInOrder(const std::array<Setting, N>& order) {
  std::array<const SettingKey*, kSettingKeys.size()> keys{};
  size_t n = 0;
  for (const Setting setting : order)
    for (const SettingKey& key : kSettingKeys)
      if (key.setting == setting) keys[n++] = &key;
  return keys;
}

// A stored number: text to double (blanks around it, sign, digits, fraction,
// exponent), rounded down. Empty when it is not a number or the result lies
// outside the 16-bit range.
std::optional<int16_t> ParseSettingNumber(std::u16string_view text);

// " 1" for 1, "-1" for -1: the form the file has always held.
std::u16string SettingNumberText(int16_t value);

// The stored text of a key, empty when missing.
using ValueLookup = std::function<std::u16string(std::u16string_view key)>;
// Called with a non-empty stored folder once the kinds are read; false drops it.
using FolderCheck = std::function<bool(const std::u16string& folder, const Settings& soFar)>;

// Reads every key in order. A missing or empty value gives the default; a
// value that is not a usable number leaves the field as it was (0 at start-up).
void ReadSettingsFrom(const ValueLookup& lookup, const FolderCheck& keepFolder, Settings& settings);

struct SettingWrite {
  std::u16string_view key;
  std::u16string value;
};

// The writes of a save, in their order: the nine older keys, then the newer one.
std::vector<SettingWrite> SettingsWrites(const Settings& settings);

}  // namespace sorvane
