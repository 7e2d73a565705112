// The settings reader and writer over arbitrary file bytes. Besides crashes it
// checks what a save promises: the written key reads back as written, the
// other keys read as before, and saving settings over any file reads them back.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "settings/ini_text.h"
#include "settings/settings.h"
#include "settings/settings_file.h"
#include "unit/cp932_table.h"

using namespace sorvane;

namespace {

const fakes::Cp932Table kCodec;

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r') || c == 0x1A; }

// A value that the reader gives back unchanged: one line, no blanks at its
// ends, not wrapped in quotes.
std::string StorableValue(std::string_view raw) {
  std::string v;
  for (char c : raw) v += (c == '\r' || c == '\n' || c == '\0') ? 'x' : c;
  while (!v.empty() && IsBlank(v.front())) v.erase(v.begin());
  while (!v.empty() && IsBlank(v.back())) v.pop_back();
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v.back() = 'x';
  return v;
}

void Check(bool ok, const char* what) {
  if (!ok) {
    fprintf(stderr, "broken promise: %s\n", what);
    abort();
  }
}

std::string KeyBytes(size_t i) {
  if (i < kNumberKeys.size()) return *kCodec.Encode(kNumberKeys[i].name);
  if (i == kNumberKeys.size()) return *kCodec.Encode(kFolderKey);
  return "Key";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t keyIndex = data[0] % 10;
  const size_t valueLength = std::min<size_t>(data[1] % 40, size - 2);
  const std::string value = StorableValue({reinterpret_cast<const char*>(data) + 2, valueLength});
  const std::string_view file(reinterpret_cast<const char*>(data) + 2 + valueLength, size - 2 - valueLength);

  Settings read;
  ReadSettingsFrom(LookupInFile(file, kCodec), [](const std::u16string&, const Settings&) { return true; }, read);

  const std::string key = KeyBytes(keyIndex);
  const auto written = ini::WithValue(file, "Section", key, value);
  Check(written.has_value(), "a plain key and value can always be written");
  Check(ini::FindValue(*written, "Section", key) == value, "the written value reads back");
  for (size_t i = 0; i < 10; ++i) {
    if (i == keyIndex) continue;
    Check(ini::FindValue(*written, "Section", KeyBytes(i)) == ini::FindValue(file, "Section", KeyBytes(i)),
          "other keys read as before");
  }
  Check(ini::FindValue(*written, "Other", "Key") == ini::FindValue(file, "Other", "Key"),
        "other sections read as before");

  Settings saved;
  saved.RandomOrder = int16_t(data[0] - 128);
  saved.SizeMode = int16_t(data[1]);
  saved.KindEnabled[2] = -1;
  saved.PictureFolder = u"C:\\写真\\" + std::u16string(value.size() % 7, u'a');
  saved.EmergeCuts = int16_t(size);
  saved.EmergeDegree = -32768;
  const auto bytes = SettingsFileBytes(file, kCodec, saved);
  Check(bytes.has_value(), "settings can be saved over any file");
  Settings back;
  ReadSettingsFrom(LookupInFile(*bytes, kCodec), [](const std::u16string&, const Settings&) { return true; }, back);
  Check(back.RandomOrder == saved.RandomOrder && back.SizeMode == saved.SizeMode &&
            back.KindEnabled[2] == saved.KindEnabled[2] && back.KindEnabled[0] == 0 &&
            back.PictureFolder == saved.PictureFolder && back.EmergeCuts == saved.EmergeCuts &&
            back.EmergeDegree == saved.EmergeDegree,
        "saved settings read back");
  return 0;
}
