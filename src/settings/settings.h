#pragma once
// The saver's settings, the keys of the file that hold them, and how they are
// read from and written to the settings file's text. Portable: no Windows header.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pictures/picture_kinds.h"

namespace sorvane {

struct Settings {
  // All 0 and empty until ReadSettings runs.
  int16_t RandomOrder = 0;      // 0 list order, any other value random
  int16_t SizeMode = 0;         // 0 own size, any other value fitted
  int16_t KindEnabled[kKindCount] = {};  // indexed as kPictureKinds: only exactly 1 enables
  std::u16string PictureFolder;
  int16_t EmergeCuts = 0;
  int16_t EmergeDegree = 0;
};

inline constexpr std::u16string_view kSettingsSection = u"Section";
inline constexpr std::u16string_view kFolderKey = u"画像のﾌｫﾙﾀﾞ";

// What a key of the file holds. The orders below name these, so every kind key
// goes where the kinds go. A kind whose key is appended (KeyPlace) has its own
// setting, so that its key is written after the nine older ones, which older
// versions then read as they always did.
enum class Setting : uint8_t {
  RandomOrder, SizeMode, KindEnabled, PictureFolder, EmergeCuts, EmergeDegree, AppendedKindEnabled
};

struct SettingKey {
  std::u16string_view name;
  Setting setting;
  int16_t fallback;                // a number's value when missing or empty
  int16_t& (*number)(Settings&);   // null for the folder, which is text
};

namespace setting_keys {
template <size_t K>
int16_t& KindFlag(Settings& s) { return s.KindEnabled[K]; }

template <size_t... K>
constexpr std::array<SettingKey, 5 + sizeof...(K)> Make(std::index_sequence<K...>) {
  constexpr auto setting = [](KeyPlace place) {
    return place == KeyPlace::WithTheKinds ? Setting::KindEnabled : Setting::AppendedKindEnabled;
  };
  return {{
      {u"画像ﾁｪﾝｼﾞ", Setting::RandomOrder, 0, [](Settings& s) -> int16_t& { return s.RandomOrder; }},
      {u"画像のｻｲｽﾞ", Setting::SizeMode, 1, [](Settings& s) -> int16_t& { return s.SizeMode; }},
      {kPictureKinds[K].key, setting(kPictureKinds[K].keyPlace), kPictureKinds[K].missing, &KindFlag<K>}...,
      {kFolderKey, Setting::PictureFolder, 0, nullptr},
      {u"浮き出るｶｯﾄ数", Setting::EmergeCuts, 20, [](Settings& s) -> int16_t& { return s.EmergeCuts; }},
      {u"浮き出る度合い", Setting::EmergeDegree, 100, [](Settings& s) -> int16_t& { return s.EmergeDegree; }},
  }};
}
}  // namespace setting_keys

// Every key of the file, one row each, a kind's from its row of kPictureKinds;
// keys of one setting in the order they are read and written.
inline constexpr auto kSettingKeys = setting_keys::Make(std::make_index_sequence<kKindCount>());

// The kinds are read before the folder, because the folder's scan uses them.
inline constexpr std::array kReadOrder = {Setting::RandomOrder,         Setting::SizeMode,      Setting::KindEnabled,
                                          Setting::AppendedKindEnabled, Setting::PictureFolder, Setting::EmergeCuts,
                                          Setting::EmergeDegree};
// The order the file has always been written in, the newer keys last.
inline constexpr std::array kWriteOrder = {Setting::RandomOrder, Setting::SizeMode,   Setting::PictureFolder,
                                           Setting::KindEnabled, Setting::EmergeCuts, Setting::EmergeDegree,
                                           Setting::AppendedKindEnabled};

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

// Reads every key in order. A missing or empty value gives the default; a
// value that is not a usable number leaves the field as it was (0 at start-up).
// The folder is kept as stored even when it cannot be reached now: a drive that
// is unplugged today is back tomorrow, and the show finds no pictures meanwhile.
void ReadSettingsFrom(const ValueLookup& lookup, Settings& settings);

struct SettingWrite {
  std::u16string_view key;
  std::u16string value;
};

// The writes of a save, in their order: the nine older keys, then the appended ones.
std::vector<SettingWrite> SettingsWrites(const Settings& settings);

}  // namespace sorvane
