// The settings reader and writer over arbitrary file bytes. Besides crashes it
// checks what a save promises: the written key reads back as written, the
// other keys read as before, saving settings over any file reads them back,
// in the file's own encoding (or UTF-16 for a folder code page 932 cannot
// hold), and saving the same settings again changes nothing.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

#include "settings/file_encoding.h"
#include "settings/ini_text.h"
#include "settings/settings.h"
#include "settings/settings_file.h"
#include "unit/cp932_table.h"

using namespace sorvane;

namespace {

const fakes::Cp932Table kCodec;

bool Same(const Settings& a, const Settings& b) {
  return a.RandomOrder == b.RandomOrder && a.SizeMode == b.SizeMode &&
         std::equal(a.KindEnabled, a.KindEnabled + 4, b.KindEnabled) && a.PictureFolder == b.PictureFolder &&
         a.EmergeCuts == b.EmergeCuts && a.EmergeDegree == b.EmergeDegree;
}

Settings ReadBack(std::string_view bytes) {
  Settings back;
  ReadSettingsFrom(LookupInFile(bytes, kCodec), back);
  return back;
}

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
  if (i < kSettingKeys.size()) return *kCodec.Encode(kSettingKeys[i].name);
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
  ReadSettingsFrom(LookupInFile(file, kCodec), read);

  const std::string key = KeyBytes(keyIndex);
  const auto written = ini::WithValueSet(file, "Section", key, value);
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
  ReadSettingsFrom(LookupInFile(*bytes, kCodec), back);
  Check(back.RandomOrder == saved.RandomOrder && back.SizeMode == saved.SizeMode &&
            back.KindEnabled[2] == saved.KindEnabled[2] && back.KindEnabled[0] == 0 &&
            back.PictureFolder == saved.PictureFolder && back.EmergeCuts == saved.EmergeCuts &&
            back.EmergeDegree == saved.EmergeDegree,
        "saved settings read back");

  // A UTF-8 mark in front of code page 932 is wrong: a save drops it.
  const FileEncoding found = DetectFileEncoding(file);
  const FileEncoding encoding = found == FileEncoding::Cp932AfterUtf8Mark ? FileEncoding::Cp932 : found;
  const std::u16string folders[] = {u"C:\\写真", u"C:\\Jos\u00E9\\\U0001F600\\写真", u"D:\\M\u00FCller"};
  for (size_t i = 0; i < std::size(folders); ++i) {
    saved.PictureFolder = folders[i];
    const auto again = SettingsFileBytes(file, kCodec, saved);
    Check(again.has_value(), "a folder of any script can be saved over any file");
    const FileEncoding expected = encoding == FileEncoding::Cp932 && i > 0 ? FileEncoding::Utf16LE : encoding;
    Check(DetectFileEncoding(*again) == expected, "a save keeps the file's encoding");
    Check(Same(ReadBack(*again), saved), "settings saved in any encoding read back");
    Check(SettingsFileBytes(*again, kCodec, saved) == again, "saving the same settings again changes nothing");
  }
  return 0;
}
