/*
 * Checks how the settings file is read and saved, using real files in a temporary folder and the
 * Windows profile functions as the measure. The first tests pin down the code page 932 codec,
 * since later ones build expected bytes with it. Further tests hand the same bytes to the ini
 * functions and to the platform and compare the results. Others go through ReadSettingsAt and
 * SaveSettingsAt with two possible places, one beside the saver and one per user, and look at
 * which file was read, written or left alone.
 */
#include "settings/settings_store_win.h"
#include "unit/printable_bytes.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/codepage_win.h"
#include "platform/file_lister_win.h"
#include "platform/handles_win.h"
#include "platform/text_win.h"
#include "pictures/folder_scan.h"
#include "settings/file_encoding.h"
#include "settings/ini_text.h"
#include "unit/cp932_table.h"

using namespace sorvane;
using namespace std::string_literals;

namespace {

// What start-up lists for the settings it has read.
PictureList ScannedPictures(const Settings& settings) {
  // The scan is separate from reading the settings, so the tests call both in turn. A count of 0
  // stands for an empty folder as well as a missing one.
  PictureList list;
  ScanPictureFolder(settings.PictureFolder, settings.KindEnabled, {}, list, SystemFileLister());
  return list;
}

// Empties the folder from the inside out, since RemoveDirectoryW takes only empty folders.
// Attributes are reset first because DeleteFileW refuses read-only files. A missing path does
// nothing, which SetUp relies on.
void RemoveTree(const std::wstring& path) {
  WIN32_FIND_DATAW data;
  UniqueFind find(FindFirstFileW((path + L"\\*").c_str(), &data));
  if (find) {
    do {
      const std::wstring name = data.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring full = path + L"\\" + name;
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(full);
      else { SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL); DeleteFileW(full.c_str()); }
    } while (FindNextFileW(find.get(), &data));
  }
  // An open search keeps the folder in use, so the handle is closed before the folder is removed.
  find.reset();
  RemoveDirectoryW(path.c_str());
}

// A fresh folder under %TEMP% for each test, with the saver's folder and a
// stand-in for %APPDATA% inside it.
class SettingsStore : public ::testing::Test {
 protected:
  std::wstring root, saver, appData;
  SettingsLocations at;

  void SetUp() override {
    wchar_t temp[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    static int counter = 0;
    // GetTempPathW ends its path with a backslash, so the name follows directly. The process id
    // and the counter keep test programs running side by side, and the tests within one of them,
    // out of each other's folders.
    root = std::wstring(temp) + L"sorvane-settings-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(++counter);
    RemoveTree(root);
    saver = root + L"\\saver";
    appData = root + L"\\appdata";
    ASSERT_TRUE(CreateDirectoryW(root.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(saver.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(appData.c_str(), nullptr));
    at.besideExe = FromWide(saver + L"\\Sorvane.ini");
    // The Sorvane folder under appData is not made here, so its existence later shows that a save
    // went to the per-user place.
    at.perUser = FromWide(appData + L"\\Sorvane\\Sorvane.ini");
  }
  void TearDown() override { RemoveTree(root); }

  // A file that cannot be opened gives a marker text, so a comparison fails with a clear message
  // and the file is not taken for an empty one.
  static std::string ReadBytes(const std::wstring& path) {
    UniqueFile f(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!f) return "<missing>";
    std::string bytes(GetFileSize(f.get(), nullptr), '\0');
    DWORD got = 0;
    ReadFile(f.get(), bytes.data(), DWORD(bytes.size()), &got, nullptr);
    bytes.resize(got);
    return bytes;
  }
  // An old file is cut to nothing first, and the handle is closed on return so that the code under
  // test can open the file. A failed ASSERT here leaves this helper, not the test that called it.
  static void WriteBytes(const std::wstring& path, const std::string& bytes) {
    UniqueFile f(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(f);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(f.get(), bytes.data(), DWORD(bytes.size()), &written, nullptr));
  }
  static bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
  // Cuts each unit to one byte, so the text must be plain ASCII.
  static std::string Narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }

  static std::wstring ProfileReadW(const std::wstring& file, const std::wstring& section, const std::wstring& key) {
    std::vector<wchar_t> buffer(8192, L'\0');
    GetPrivateProfileStringW(section.c_str(), key.c_str(), L"<none>", buffer.data(), DWORD(buffer.size()),
                             file.c_str());
    return buffer.data();
  }

  // What the profile functions read, with a buffer far beyond any value here.
  static std::string ProfileRead(const std::wstring& file, const std::string& key) {
    std::vector<char> buffer(8192, '\0');
    GetPrivateProfileStringA("Section", key.c_str(), "<none>", buffer.data(), DWORD(buffer.size()),
                             Narrow(file).c_str());
    return buffer.data();
  }
};

// Order, size mode, cuts and degree differ from the values NoFileGivesTheDefaults expects, so a
// read that fell back to the defaults would show. The kinds are mixed, and the negative degree
// covers the form stored without a blank.
Settings Sample() {
  Settings s;
  s.RandomOrder = 1, s.SizeMode = 0, s.KindEnabled[0] = 1, s.KindEnabled[1] = 0, s.KindEnabled[2] = 1,
  s.KindEnabled[3] = 1, s.KindEnabled[4] = 1, s.PictureFolder = u"C:\\写真", s.EmergeCuts = 35,
  s.EmergeDegree = -5;
  return s;
}

const std::string kRandomKeyBytes = "\x89\xE6\x91\x9C\xC1\xAA\xDD\xBC\xDE";          // 画像ﾁｪﾝｼﾞ
const std::string kFolderKeyBytes = "\x89\xE6\x91\x9C\x82\xCC\xCC\xAB\xD9\xC0\xDE";  // 画像のﾌｫﾙﾀﾞ

// Numbers of zero or more follow a blank and negative ones do not, hence "= 35" but "=-5"; the
// folder follows the equals sign directly. The order of the lines counts, because whole files are
// compared with this text.
const std::string kSampleFile =
    "[Section]\r\n" + kRandomKeyBytes + "= 1\r\n"
    "\x89\xE6\x91\x9C\x82\xCC\xBB\xB2\xBD\xDE= 0\r\n" +
    kFolderKeyBytes + "=C:\\\x8E\xCA\x90\x5E\r\n"
    "\x89\xE6\x91\x9C\x8E\xED\x97\xDE_0= 1\r\n"
    "\x89\xE6\x91\x9C\x8E\xED\x97\xDE_1= 0\r\n"
    "\x89\xE6\x91\x9C\x8E\xED\x97\xDE_2= 1\r\n"
    "\x89\xE6\x91\x9C\x8E\xED\x97\xDE_3= 1\r\n"
    "\x95\x82\x82\xAB\x8F\x6F\x82\xE9\xB6\xAF\xC4\x90\x94= 35\r\n"
    "\x95\x82\x82\xAB\x8F\x6F\x82\xE9\x93\x78\x8D\x87\x82\xA2=-5\r\n"
    "\x89\xE6\x91\x9C\x8E\xED\x97\xDE_4= 1\r\n";  // 画像種類_4, after the nine

}  // namespace

TEST(Cp932, EncodesExactlyOrNotAtAll) {
  const Cp932Codec codec;
  // No bytes means that Encode refuses the text as a whole. One character without an exact code is
  // enough, as the last letter of "café"; a substitute would name a different folder.
  struct Case { std::u16string text; std::optional<std::string> bytes; };
  const Case cases[] = {
      {u"画像ﾁｪﾝｼﾞ", kRandomKeyBytes},
      {u"C:\\写真", "C:\\\x8E\xCA\x90\x5E"},
      {u"ソ表", "\x83\x5C\x95\x5C"},       // second bytes that look like a backslash
      {u"①髙～", "\x87\x40\xFB\xFC\x81\x60"},  // NEC and IBM extensions, full-width tilde
      {u"", ""},
      {u"caf\u00E9", std::nullopt},       // no best fit to "e"
      {u"\u00A5100", std::nullopt},       // no best fit of the yen sign to a backslash
      {u"\u301C", std::nullopt},          // the wave dash reads back as a different character
      {u"\U0001F600", std::nullopt},
      {std::u16string{u'a', char16_t(0xD800)}, std::nullopt},
      {u"\u4E02", std::nullopt},          // a CJK character outside JIS
  };
  for (const auto& c : cases) {
    EXPECT_EQ(codec.Encode(c.text), c.bytes) << Printable(c.bytes.value_or("(none)"));
    // Bytes that Encode does give must decode to the very text they came from.
    if (c.bytes) { EXPECT_EQ(codec.Decode(*c.bytes), c.text); }
  }
}

TEST(Cp932, DecodesWhateverItIsGiven) {
  const Cp932Codec codec;
  EXPECT_EQ(codec.Decode("\xC1\xAA"), u"ﾁｪ");
  // For broken bytes the test asks only for some text, not for a particular substitute character.
  EXPECT_FALSE(codec.Decode("\x81").empty());       // a lead byte alone
  EXPECT_FALSE(codec.Decode("\xFF\xFE\xA0").empty());
  EXPECT_EQ(codec.Decode(""), u"");
}

// The portable tests lean on a small table; it must agree with the system's code page.
TEST(Cp932, TheTestTableAgreesWithTheSystem) {
  const Cp932Codec system;
  const fakes::Cp932Table table;
  std::u16string text = u"画像種類の浮き出る数度合い設定写真フォルダ日本語アヂソゾ表～①　Фот Φωτα";
  // Adds printable ASCII from 0x20 to 0x7E and then the 63 half-width forms from 0xFF61 to 0xFF9F,
  // which take one byte each in code page 932.
  for (char16_t c = 0x20; c < 0x7F; ++c) text += c;
  for (char16_t c = 0xFF61; c <= 0xFF9F; ++c) text += c;
  EXPECT_EQ(table.Encode(text), system.Encode(text));
  const std::string bytes = system.Encode(text).value_or("");
  EXPECT_EQ(table.Decode(bytes), system.Decode(bytes));
}

// The reader against the platform's own GetPrivateProfileStringA.
TEST_F(SettingsStore, ReadsWhatTheProfileFunctionsRead) {
  // The entries try letter case, blanks, quotes, repeated keys and sections, damaged headers and
  // stray line ends. The s suffix on the entry with \0 keeps its full length; without it the text
  // would end at the zero.
  const std::string files[] = {
      "[Section]\r\nkey=value\r\n",
      "[Section]\nkey=value\n",
      "[section]\r\nKEY=v\r\n",
      "  [Section]  \r\n \t key  =   v a l \t\r\n",
      "[Section]\r\nkey=\"quoted\"\r\n",
      "[Section]\r\nkey='single'\r\n",
      "[Section]\r\nkey=\" inner \"\r\n",
      "[Section]\r\nkey=\"\r\n",
      "[Section]\r\nkey=\"mixed'\r\n",
      "[Section]\r\nkey=''''\r\n",
      "[Section]\r\nkey=a=b\r\n",
      "[Section]\r\nkey\r\n",
      "[Section]\r\nkey=1\r\nkey=2\r\n",
      "[Section]\r\na=1\r\n[Section]\r\nkey=2\r\n",
      "key=1\r\n[Section]\r\n",
      "[ Section ]\r\nkey=1\r\n",
      "[Section] trailing\r\nkey=1\r\n",
      "[Section]\r\n[Broken\r\nkey=1\r\n",
      "\xEF\xBB\xBF[Section]\r\nkey=1\r\n",
      "[Section]\r\nkey=1\x1A",
      "[Section]\r\n;key=0\r\nkey=2\r\n",
      "[Section]\rkey=1\r",
      "[Section]\r\nkey=" + std::string(5000, 'x') + "\r\n",
      "[Section]\r\n\r\n\n\rkey=1\n\r",
      "[Section]\r\nkey=ab\0cd\r\n"s,
      "[Section]\r\nother=1\r\n[Section]\r\nkey=2\r\n",
      "[a]\r\n[Section\r\nkey=1\r\n",
      "[Section]\r\n" + kRandomKeyBytes + "= 1\r\n",
  };
  int n = 0;
  for (const auto& bytes : files) {
    // A new name each time: the profile functions cache files they have read.
    const std::wstring file = root + L"\\read" + std::to_wstring(++n) + L".ini";
    WriteBytes(file, bytes);
    for (const std::string& key : {"key"s, kRandomKeyBytes}) {
      const auto ours = ini::FindValue(bytes, "Section", key);
      EXPECT_EQ(ours.value_or("<none>"), ProfileRead(file, key)) << Printable(bytes);
    }
  }
}

// Lines the profile functions would write the same way (no blank lines, no
// blanks around names), so the edited bytes can be compared outright.
TEST_F(SettingsStore, EditsLikeWritePrivateProfileString) {
  struct Case { std::string before; std::string key, value; };
  const Case cases[] = {
      {"", "key", "v"},
      {"[Section]\r\nkey=old\r\nnext=1\r\n", "key", "new"},
      {"[Section]\r\nKEY=old\r\n", "key", "new"},
      {"[Section]\r\na=1\r\n[Other]\r\nb=2\r\n", "key", "v"},
      {"[Other]\r\nb=2\r\n", "key", "v"},
      {"[Section]\r\nkey=1\r\nkey=2\r\n", "key", "3"},
      {"[Section]\r\na=1\r\n[Section]\r\nb=2\r\n", "key", "v"},
      {"[Section]\r\n" + kRandomKeyBytes + "=0\r\n", kRandomKeyBytes, "1"},
      {"[Section]\r\n", kFolderKeyBytes, "C:\\\x8E\xCA\x90\x5E"},
  };
  int n = 0;
  for (const auto& c : cases) {
    ++n;
    const std::wstring theirs = root + L"\\theirs" + std::to_wstring(n) + L".ini";
    // With nothing before, no file is written and the platform has to make it itself.
    if (!c.before.empty()) WriteBytes(theirs, c.before);
    ASSERT_TRUE(WritePrivateProfileStringA("Section", c.key.c_str(), c.value.c_str(), Narrow(theirs).c_str()));
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, Narrow(theirs).c_str());  // flush the cache
    // This edit is done in memory on the same starting bytes, so the platform's file serves only
    // as the expected result.
    const auto ours = ini::WithValueSet(c.before, "Section", c.key, c.value);
    ASSERT_TRUE(ours);
    EXPECT_EQ(Printable(*ours), Printable(ReadBytes(theirs))) << "case " << n;
  }
}

TEST_F(SettingsStore, ASavedFileHasTheExpectedBytes) {
  ASSERT_EQ(SaveSettingsAt(at, Sample()), SaveResult::Saved);
  const std::wstring file = saver + L"\\Sorvane.ini";
  EXPECT_EQ(Printable(ReadBytes(file)), Printable(kSampleFile));
  // A .tmp file would be the trace of an unfinished replacement, and the per-user folder that of a
  // needless fallback.
  EXPECT_FALSE(Exists(file + L".tmp"));
  EXPECT_FALSE(Exists(appData + L"\\Sorvane"));

  // The platform reads it back, values trimmed as always.
  EXPECT_EQ(ProfileRead(file, kRandomKeyBytes), "1");
  EXPECT_EQ(ProfileRead(file, kFolderKeyBytes), "C:\\\x8E\xCA\x90\x5E");
  EXPECT_EQ(ProfileRead(file, "\x95\x82\x82\xAB\x8F\x6F\x82\xE9\x93\x78\x8D\x87\x82\xA2"), "-5");

  // The same nine writes through the platform give the same file. Wine drops
  // the blank in front of a value (Windows keeps it); nothing else may differ.
  const std::wstring theirs = root + L"\\theirs.ini";
  // The writes are replayed in the order SettingsWrites gives, because the order of new keys
  // decides the order of the lines.
  for (const SettingWrite& w : SettingsWrites(Sample())) {
    const auto key = SystemCp932().Encode(w.key), value = SystemCp932().Encode(w.value);
    ASSERT_TRUE(key && value);
    WritePrivateProfileStringA("Section", key->c_str(), value->c_str(), Narrow(theirs).c_str());
  }
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, Narrow(theirs).c_str());
  std::string profileBytes = ReadBytes(theirs);
  std::string oursWithoutBlank = kSampleFile;
  // Turns "= 35" into "=35". After an erase the search starts again at the same equals sign, which
  // no longer matches, so it moves on. This "at" is a position and hides the fixture's member.
  for (size_t at = 0; (at = oursWithoutBlank.find("= ", at)) != std::string::npos;) oursWithoutBlank.erase(at + 1, 1);
  if (profileBytes != kSampleFile) { EXPECT_EQ(Printable(profileBytes), Printable(oursWithoutBlank)); }
}

TEST_F(SettingsStore, ReadingBackGivesTheSavedSettings) {
  ASSERT_TRUE(CreateDirectoryW((root + L"\\写真").c_str(), nullptr));
  Settings saved = Sample();
  saved.PictureFolder = FromWide(root + L"\\写真");
  ASSERT_EQ(SaveSettingsAt(at, saved), SaveResult::Saved);
  const Settings appSettings = ReadSettingsAt(at);
  const PictureList appPictures = ScannedPictures(appSettings);
  EXPECT_EQ(appSettings.RandomOrder, 1);
  EXPECT_EQ(appSettings.SizeMode, 0);
  EXPECT_EQ(appSettings.KindEnabled[1], 0);
  EXPECT_EQ(appSettings.PictureFolder, saved.PictureFolder);
  EXPECT_EQ(appSettings.EmergeCuts, 35);
  EXPECT_EQ(appSettings.EmergeDegree, -5);
  EXPECT_EQ(appPictures.count, 0);
}

// SetUp leaves both places without a file. The empty folder name must in turn give an empty
// picture list.
TEST_F(SettingsStore, NoFileGivesTheDefaults) {
  const Settings appSettings = ReadSettingsAt(at);
  const PictureList appPictures = ScannedPictures(appSettings);
  EXPECT_EQ(appSettings.RandomOrder, 0);
  EXPECT_EQ(appSettings.SizeMode, 1);
  for (int16_t k : appSettings.KindEnabled) EXPECT_EQ(k, 1);
  EXPECT_EQ(appSettings.PictureFolder, u"");
  EXPECT_EQ(appSettings.EmergeCuts, 20);
  EXPECT_EQ(appSettings.EmergeDegree, 100);
  EXPECT_EQ(appPictures.count, 0);
}

TEST_F(SettingsStore, AStoredFolderIsScannedAndAMissingOneKept) {
  const std::wstring pictures = root + L"\\pics";
  ASSERT_TRUE(CreateDirectoryW(pictures.c_str(), nullptr));
  // Two bytes are not a whole bitmap, so the count of 1 below shows that listing does not depend
  // on a readable picture. The text file must not be counted.
  WriteBytes(pictures + L"\\a.bmp", "BM");
  WriteBytes(pictures + L"\\b.txt", "x");
  WriteBytes(saver + L"\\Sorvane.ini", "[Section]\r\n" + kFolderKeyBytes + "=" + *SystemCp932().Encode(FromWide(pictures)) + "\r\n");
  const Settings appSettings = ReadSettingsAt(at);
  const PictureList appPictures = ScannedPictures(appSettings);
  EXPECT_EQ(appSettings.PictureFolder, FromWide(pictures));
  ASSERT_EQ(appPictures.count, 1);
  // The list counts from 1, so the only picture is at files[1].
  EXPECT_EQ(appPictures.files[1], FromWide(pictures + L"\\a.bmp"));

  WriteBytes(saver + L"\\Sorvane.ini", "[Section]\r\n" + kFolderKeyBytes + "=" + *SystemCp932().Encode(FromWide(root)) + "\\gone\r\n");
  const Settings missingSettings = ReadSettingsAt(at);
  const PictureList missingPictures = ScannedPictures(missingSettings);
  EXPECT_EQ(missingSettings.PictureFolder, FromWide(root) + u"\\gone") << "kept for when it is back";
  EXPECT_EQ(missingPictures.count, 0);
}

TEST_F(SettingsStore, ALoneSurrogateFailsAndChangesNothing) {
  const std::wstring file = saver + L"\\Sorvane.ini";
  WriteBytes(file, "[Section]\r\nkeep=1\r\n");
  for (const std::u16string& folder : {u"C:\\x"s + char16_t(0xD800), u"C:\\"s + char16_t(0xDC00) + u"y"}) {
    Settings s = Sample();
    s.PictureFolder = folder;
    EXPECT_EQ(SaveSettingsAt(at, s), SaveResult::Unstorable);
    // The refusal must come before any write: no changed file, no temporary file and no move to
    // the per-user place.
    EXPECT_EQ(ReadBytes(file), "[Section]\r\nkeep=1\r\n");
    EXPECT_FALSE(Exists(file + L".tmp"));
    EXPECT_FALSE(Exists(appData + L"\\Sorvane"));
  }
}

// Folders code page 932 cannot hold turn the file into UTF-16 with its mark;
// the platform's own reader finds every value and every other line in it.
// Code page 932 holds the plain Cyrillic and Greek alphabets: those stay.
TEST_F(SettingsStore, FoldersOfAnyScriptRoundTripThroughTheProfileFunctions) {
  struct Case { std::u16string name; bool utf16; };
  const Case cases[] = {
      {u"Jos\u00E9", true},
      {u"M\u00FCller", true},
      {u"\u0424\u043E\u0442\u043E", false},                              // Фото
      {u"\u0421\u0432\u0456\u0442\u043B\u0438\u043D\u0438", true},    // Світлини: no і in code page 932
      {u"\u03A6\u03C9\u03C4\u03B1", false},                              // Φωτα
      {u"\u03A6\u03C9\u03C4\u03BF\u03B3\u03C1\u03B1\u03C6\u03AF\u03B5\u03C2", true},  // Φωτογραφίες: no accents
      {u"\U0001F600\U0001F308", true},
      {u"caf\u00E9 \u0424\u043E\u0442\u043E \u03A6\u03C9\u03C4\u03CC \U0001F600 写真", true},
      {u"\u00A5100", true},
      {u"\u301C", true},
  };
  int n = 0;
  for (const auto& c : cases) {
    // Each in its own folder: the profile functions cache what they read by name.
    const std::wstring place = root + L"\\place" + std::to_wstring(++n);
    ASSERT_TRUE(CreateDirectoryW(place.c_str(), nullptr));
    const std::wstring folder = place + L"\\" + ToWide(c.name);
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr)) << n;
    const std::wstring file = place + L"\\Sorvane.ini";
    // The save has to carry over a comment in code page 932 bytes and another section, and to
    // replace the 0.
    const std::string before = "; \x93\xFA\x96\x7B\r\n[Other]\r\nkeep=1\r\n[Section]\r\n" + kRandomKeyBytes + "= 0\r\n";
    WriteBytes(file, before);
    // The first path lies in a folder that is not made here, so reading and saving should settle
    // on the file just written.
    const SettingsLocations here{FromWide(place + L"\\appdata\\Sorvane.ini"), FromWide(file)};
    Settings s = Sample();
    s.PictureFolder = FromWide(folder);
    ASSERT_EQ(SaveSettingsAt(here, s), SaveResult::Saved) << n;

    const std::string bytes = ReadBytes(file);
    if (c.utf16) {
      EXPECT_EQ(DetectFileEncoding(bytes), FileEncoding::Utf16LE) << n;
      EXPECT_EQ(bytes.size() % 2, 0u);
      // The lines ahead of the changed key must come through the conversion in order, behind a
      // single mark. Passing false below asks for little-endian units.
      const std::u16string kept = u"\uFEFF; 日本\r\n[Other]\r\nkeep=1\r\n[Section]\r\n";
      EXPECT_EQ(UnitsFromBytes(bytes, false).substr(0, kept.size()), kept);
      EXPECT_EQ(ProfileReadW(file, L"Other", L"keep"), L"1");
      for (const SettingWrite& w : SettingsWrites(s)) {
        // The platform trims the blank in front of a value, so " 35" is read as "35" while "-5"
        // stays. front() needs a value that is not empty, which holds for the settings saved here.
        const std::u16string stored = w.value.front() == u' ' ? w.value.substr(1) : w.value;
        EXPECT_EQ(ProfileReadW(file, L"Section", ToWide(w.key)), ToWide(stored)) << n;
      }
    } else {
      EXPECT_EQ(DetectFileEncoding(bytes), FileEncoding::Cp932) << n;
      // The last three bytes of before are the value 0 and its line end. The rest, up to and
      // including "= ", must be unchanged byte for byte; the new value follows it.
      EXPECT_EQ(bytes.substr(0, before.size() - 3), before.substr(0, before.size() - 3));
      EXPECT_EQ(ProfileRead(file, kFolderKeyBytes), *SystemCp932().Encode(s.PictureFolder)) << n;
    }
    const Settings back = ReadSettingsAt(here);
    EXPECT_EQ(back.PictureFolder, s.PictureFolder) << n;
    EXPECT_EQ(back.EmergeCuts, 35);
  }
}

// Files in each encoding the platform reads by its mark, and files whose mark
// is damaged, compared with what GetPrivateProfileStringW finds in them.
TEST_F(SettingsStore, ReadsEachEncodingAsTheProfileFunctionsDo) {
  const std::u16string text = u"[Section]\r\nkey=Jos\u00E9 \U0001F600\r\n画像ﾁｪﾝｼﾞ= 1\r\n画像のﾌｫﾙﾀﾞ=C:\\\u0424\u03A6写真\r\n";
  // The lone surrogates sit in values and not in keys, so the lines can still be found although
  // their text is not valid UTF-16.
  const std::u16string lone = u"[Section]\r\nkey=a"s + char16_t(0xD800) + u"b\r\n画像ﾁｪﾝｼﾞ="s + char16_t(0xDC00) + u"\r\n";
  const std::u16string jose = u"Jos\u00E9 \U0001F600";
  struct Case { std::string bytes; std::u16string key; };  // and what "key" holds
  // Passing true gives big-endian units. Where stray bytes stay in front of the section header,
  // the expected value is empty, because the key then belongs to no known section. The literal
  // with \xFF stops before the b, which would otherwise count as a further hex digit.
  const Case cases[] = {
      {BytesFromUnits(u"\uFEFF" + text, false), jose},
      {BytesFromUnits(u"\uFEFF" + text, true), jose},
      {"\xEF\xBB\xBF" + *Utf8FromUtf16(text), jose},
      {BytesFromUnits(u"\uFEFF" + text, false) + "A", jose},                   // an odd byte count
      {BytesFromUnits(u"\uFEFF" + lone, false), u"a"s + char16_t(0xD800) + u"b"},  // lone surrogates
      {"\xEF\xBB\xBF[Section]\r\nkey=a\xFF" "b\r\n", u"a\uFFFDb"},              // invalid UTF-8 behind the mark
      {"\xFF" + BytesFromUnits(text, false), u""},                              // half a mark
      {"\xFF[Section]\r\nkey=1\r\n", u""},
      {"\xEF\xBB[Section]\r\nkey=1\r\n", u""},                                  // a cut UTF-8 mark
      {"\xEF\xBB\xBF\xEF\xBB\xBF[Section]\r\nkey=1\r\n", u""},                      // a mark twice
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::wstring file = root + L"\\encoded" + std::to_wstring(++n) + L".ini";
    WriteBytes(file, c.bytes);
    const ValueLookup ours = LookupInFile(c.bytes, SystemCp932());
    EXPECT_EQ(ours(u"key"), c.key) << "file " << n;
    for (const std::u16string& key : {u"key"s, u"画像ﾁｪﾝｼﾞ"s, u"画像のﾌｫﾙﾀﾞ"s}) {
      const std::wstring theirs = ProfileReadW(file, L"Section", ToWide(key));
      EXPECT_EQ(ToWide(ours(key)), theirs == L"<none>" ? L"" : theirs) << "file " << n << ": " << Printable(c.bytes);
    }
  }
}

// A save keeps the file's encoding and the platform reads every value back.
TEST_F(SettingsStore, ASaveOfEachEncodingIsReadByTheProfileFunctions) {
  // The old value 9 must become 1, while keep and mine must survive. The value of keep has
  // characters that code page 932 cannot hold, so a pass through that code page would lose them.
  const std::u16string before = u"[Other]\r\nkeep=\u00E9\U0001F600\r\n[Section]\r\n画像ﾁｪﾝｼﾞ=9\r\nmine=\u0424\r\n";
  struct Case { std::string bytes; FileEncoding encoding; };
  const Case cases[] = {
      {BytesFromUnits(u"\uFEFF" + before, false), FileEncoding::Utf16LE},
      {BytesFromUnits(u"\uFEFF" + before, true), FileEncoding::Utf16BE},
      {"\xEF\xBB\xBF" + *Utf8FromUtf16(before), FileEncoding::Utf8WithMark},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::wstring place = root + L"\\place" + std::to_wstring(++n);
    ASSERT_TRUE(CreateDirectoryW(place.c_str(), nullptr));
    // The ü has no code in code page 932. The file's own encoding can already hold it, so the save
    // has no reason to change to another.
    const std::wstring folder = place + L"\\D\u00FCsseldorf \u0424\u043E\u0442\u043E";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    const std::wstring file = place + L"\\Sorvane.ini";
    WriteBytes(file, c.bytes);
    const SettingsLocations here{FromWide(place + L"\\appdata\\Sorvane.ini"), FromWide(file)};
    Settings s = Sample();
    s.PictureFolder = FromWide(folder);
    ASSERT_EQ(SaveSettingsAt(here, s), SaveResult::Saved) << n;
    const std::string after = ReadBytes(file);
    EXPECT_EQ(DetectFileEncoding(after), c.encoding) << n;
    EXPECT_EQ(ProfileReadW(file, L"Other", L"keep"), L"\u00E9\U0001F600") << n;
    EXPECT_EQ(ProfileReadW(file, L"Section", L"mine"), L"\u0424") << n;
    EXPECT_EQ(ProfileReadW(file, L"Section", L"画像ﾁｪﾝｼﾞ"), L"1") << n;
    EXPECT_EQ(ProfileReadW(file, L"Section", L"画像のﾌｫﾙﾀﾞ"), folder) << n;
    EXPECT_EQ(ProfileReadW(file, L"Section", L"浮き出る度合い"), L"-5") << n;
    EXPECT_EQ(ReadSettingsAt(here).PictureFolder, s.PictureFolder) << n;
  }
}

TEST_F(SettingsStore, ThePerUserFileIsActiveOnceItExists) {
  // The values 7 here and 3 in the other file tell which of the two was read.
  WriteBytes(saver + L"\\Sorvane.ini", "[Section]\r\n" + kRandomKeyBytes + "= 7\r\n");
  ASSERT_TRUE(CreateDirectoryW((appData + L"\\Sorvane").c_str(), nullptr));
  WriteBytes(appData + L"\\Sorvane\\Sorvane.ini", "[Section]\r\n" + kRandomKeyBytes + "= 3\r\n");
  const Settings appSettings = ReadSettingsAt(at);
  const PictureList appPictures = ScannedPictures(appSettings);
  EXPECT_EQ(appSettings.RandomOrder, 3);
  ASSERT_EQ(SaveSettingsAt(at, Sample()), SaveResult::Saved);
  EXPECT_EQ(ReadBytes(saver + L"\\Sorvane.ini"), "[Section]\r\n" + kRandomKeyBytes + "= 7\r\n");
  // The key already in the file is the first one of a fresh file and keeps its place, so the
  // result equals kSampleFile exactly.
  EXPECT_EQ(ReadBytes(appData + L"\\Sorvane\\Sorvane.ini"), kSampleFile);
}

TEST_F(SettingsStore, WhenTheSaversFolderCannotBeWrittenThePerUserFileIsMade) {
  const std::string old = "[Mine]\r\nkeep=1\r\n";
  WriteBytes(saver + L"\\Sorvane.ini", old);
  // A folder where the temporary file would go: the saver's folder takes no new file.
  ASSERT_TRUE(CreateDirectoryW((saver + L"\\Sorvane.ini.tmp").c_str(), nullptr));
  ASSERT_EQ(SaveSettingsAt(at, Sample()), SaveResult::SavedPerUser);
  EXPECT_EQ(ReadBytes(saver + L"\\Sorvane.ini"), old);
  // The old text is carried into the new per-user file and [Section] is added behind it, so lines
  // that are not settings of the saver are not lost.
  EXPECT_EQ(ReadBytes(appData + L"\\Sorvane\\Sorvane.ini"), old + kSampleFile);
  // The per-user file now exists and is the one read. The value 35 can come only from there, as
  // the file beside the saver holds no settings.
  const Settings appSettings = ReadSettingsAt(at);
  const PictureList appPictures = ScannedPictures(appSettings);
  EXPECT_EQ(appSettings.EmergeCuts, 35);
}

TEST_F(SettingsStore, AFileThatCannotBeReplacedStaysAsItWas) {
  const std::wstring file = appData + L"\\Sorvane\\Sorvane.ini";
  ASSERT_TRUE(CreateDirectoryW((appData + L"\\Sorvane").c_str(), nullptr));
  const std::string old = "[Section]\r\n" + kRandomKeyBytes + "= 0\r\nother=kept\r\n";
  WriteBytes(file, old);
  {
    // Held open by someone else, without leave to replace it.
    UniqueFile holder(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(holder);
    // The holder shares reading only, so others can still read the old text but cannot put a new
    // file in its place.
    EXPECT_EQ(SaveSettingsAt(at, Sample()), SaveResult::Failed);
  }
  EXPECT_EQ(ReadBytes(file), old);
  EXPECT_FALSE(Exists(file + L".tmp"));
  EXPECT_FALSE(Exists(saver + L"\\Sorvane.ini"));  // the per-user file is active: no fallback
  // The same call succeeds once the holder's handle is closed, so the failed try left nothing in
  // the way.
  ASSERT_EQ(SaveSettingsAt(at, Sample()), SaveResult::Saved);
  const std::string after = ReadBytes(file);
  EXPECT_NE(after.find("other=kept\r\n"), std::string::npos);
  EXPECT_EQ(ProfileRead(file, kRandomKeyBytes), "1");
}

TEST_F(SettingsStore, TheDefaultPlaces) {
  const SettingsLocations places = DefaultSettingsLocations();
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring folder = exe;
  // The cut takes the last backslash away too; the name added below brings its own.
  folder.resize(folder.find_last_of(L'\\'));
  EXPECT_EQ(places.besideExe, FromWide(folder + L"\\Sorvane.ini"));
  const std::u16string tail = u"\\Sorvane\\Sorvane.ini";
  // Guards the next line: with a shorter path the unsigned subtraction would wrap round and substr
  // would throw. Only the end is compared, since the front depends on the user's account.
  ASSERT_GT(places.perUser.size(), tail.size());
  EXPECT_EQ(places.perUser.substr(places.perUser.size() - tail.size()), tail);
}
