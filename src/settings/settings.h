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
  int16_t KindEnabled[4] = {};  // BMP, GIF, JPEG, WMF: only exactly 1 enables
  std::u16string PictureFolder;
  int16_t EmergeCuts = 0;
  int16_t EmergeDegree = 0;
};

inline constexpr std::u16string_view kSettingsSection = u"Section";
inline constexpr std::u16string_view kFolderKey = u"画像のﾌｫﾙﾀﾞ";

struct NumberKey {
  std::u16string_view name;
  int16_t fallback;  // when the value is missing or empty
  int16_t& (*field)(Settings&);
};

// The eight number keys in reading order; the folder is read between the
// kinds (index 5) and the cuts (index 6), because the scan needs the kinds.
extern const std::array<NumberKey, 8> kNumberKeys;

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

// The nine writes of a save, in their order.
std::vector<SettingWrite> SettingsWrites(const Settings& settings);

}  // namespace sorvane
