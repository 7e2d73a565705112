/*
 * Checks how settings are loaded and saved against a file system held in memory, so that a full
 * disk, a locked file or a refused folder can be had on demand. A test puts bytes at the two
 * places of kAt, calls SaveSettingsFile or LoadSettingsFile with the code page 932 table, then
 * compares the stored bytes and mostly loads them again. Expected bytes come from SampleText
 * passed through InEncoding, with kSampleFile as the fixed copy that pins both down. Many tests
 * loop over cases with one shared file system, so a round must first set the files and failures
 * that an earlier round changed.
 */
#include "settings/settings_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "settings/file_encoding.h"
#include "unit/cp932_table.h"
#include "unit/printable_bytes.h"

using namespace sorvane;
using namespace std::string_literals;

namespace {

// The order matters: Name() uses the value as an index into its own list, so a new step needs its
// text at the same position there.
enum class Step { None, Read, CreateFolder, Create, Write, Flush, Close, Replace };

const char* Name(Step s) {
  const char* names[] = {"none", "read", "create folder", "create", "write", "flush", "close", "replace"};
  return names[int(s)];
}

// Files in memory. Steps can be made to fail for paths that start with a given
// prefix, for a given reason; a failing write stores half of its bytes first,
// as a full disk does. A file can be held by another program for a number of
// tries, as a scanner holds it for a moment.
class FakeFileSystem : public SettingsFileSystem {
 public:
  // A rule that makes one step fail for the paths beginning with the given text. An empty text
  // matches every path.
  struct Failure {
    Step step;
    std::u16string under;
    FileProblem problem = FileProblem::Failed;
  };
  std::map<std::u16string, std::string> files;
  std::set<std::u16string> folders;
  std::vector<Failure> failures;
  // Each try that finds the file in use takes one off, whether it comes from Read or from Replace.
  // With 3, three tries fail and the fourth goes through.
  std::map<std::u16string, int> heldFor;  // tries left that find the file in use
  int paused = 0;                         // milliseconds waited in all
  // Set when a rule, a held file or a folder in the way makes a step fail. No later success resets
  // it, so it means something only right after a call has failed. Create in an unknown folder and
  // Replace without a source fail without touching it.
  FileProblem last = FileProblem::None;

  // Drops the rules set before, so a loop can call it in each round without piling them up. A test
  // that needs two rules at once fills failures itself.
  void FailOnly(Step s, std::u16string under, FileProblem problem = FileProblem::Failed) {
    failures = {{s, std::move(under), problem}};
  }

  // The first matching rule wins and leaves its problem in last before true is returned. A path
  // shorter than the rule's text cannot match, as compare then sees a shorter piece of it.
  bool Fails(Step s, const std::u16string& path) {
    for (const auto& f : failures)
      if (f.step == s && path.compare(0, f.under.size(), f.under) == 0) return last = f.problem, true;
    return false;
  }
  // Asking changes the answer: a call that returns true uses up one try. It must therefore be
  // called just once for each try that the code under test makes.
  bool Held(const std::u16string& path) {
    const auto it = heldFor.find(path);
    if (it == heldFor.end() || it->second == 0) return false;
    --it->second;
    last = FileProblem::InUse;
    return true;
  }

  // Sees files only. A folder of that name does not count, and neither rules nor a held file
  // change the answer, so a file that cannot be read still exists.
  bool FileExists(const std::u16string& path) override { return files.count(path) != 0; }

  // The order of the checks decides what is reported. A missing file is Missing even when a rule
  // makes reads fail or the path is held, so a rule for all paths touches only files that are
  // there. On every failure bytes is left as it was.
  FileProblem Read(const std::u16string& path, std::string& bytes) override {
    if (folders.count(path)) return FileProblem::IsFolder;
    const auto it = files.find(path);
    if (it == files.end()) return FileProblem::Missing;
    if (Held(path)) return FileProblem::InUse;
    if (Fails(Step::Read, path)) return last;
    bytes = it->second;
    return FileProblem::None;
  }
  FileProblem LastProblem() const override { return last; }
  // Only adds up the time, so a test with a file held for 1000 tries runs without waiting and can
  // still check how long the wait would have been.
  void Pause(int milliseconds) override { paused += milliseconds; }

  bool CreateFolder(const std::u16string& path) override {
    if (Fails(Step::CreateFolder, path)) return false;
    folders.insert(path);
    return true;
  }

  // Writes straight into the map of the file system it came from, so the bytes show before Close
  // and a half-written file stays until someone removes it. It keeps a reference and must not
  // outlive that file system.
  class File : public WritableFile {
   public:
    File(FakeFileSystem& fs, std::u16string path) : fs_(fs), path_(std::move(path)) {}
    bool Write(std::string_view bytes) override {
      // The half is rounded down: of 11 bytes, 5 are stored. The caller is thus left with a
      // damaged file that it has to clear away.
      if (fs_.Fails(Step::Write, path_)) {
        fs_.files[path_].append(bytes.substr(0, bytes.size() / 2));
        return false;
      }
      fs_.files[path_].append(bytes);
      return true;
    }
    bool Flush() override { return !fs_.Fails(Step::Flush, path_); }
    bool Close() override { return !fs_.Fails(Step::Close, path_); }

   private:
    FakeFileSystem& fs_;
    std::u16string path_;
  };

  // The parent folder must be known: for P:\Saver\Sorvane.ini that is P:\Saver. A file already
  // there is emptied at once, so a save that created its real target directly would lose the old
  // settings if a later step failed.
  std::unique_ptr<WritableFile> Create(const std::u16string& path) override {
    const size_t slash = path.find_last_of(u'\\');
    if (Fails(Step::Create, path) || !folders.count(path.substr(0, slash))) return nullptr;
    files[path].clear();
    return std::make_unique<File>(*this, path);
  }

  // Rules and held tries are looked up by the target, not by the temporary file that is moved. On
  // every failure both files stay as they were, so removing the temporary one is left to the
  // caller.
  bool Replace(const std::u16string& from, const std::u16string& to) override {
    if (Held(to) || Fails(Step::Replace, to) || !files.count(from)) return false;
    if (folders.count(to)) return last = FileProblem::IsFolder, false;
    files[to] = files[from];
    files.erase(from);
    return true;
  }

  void Remove(const std::u16string& path) override { files.erase(path); }
};

const SettingsLocations kAt{u"U:\\AppData\\Sorvane\\Sorvane.ini", u"P:\\Saver\\Sorvane.ini"};

// The size mode, cuts, degree and folder differ from the defaults that NoFileReadsAsTheDefaults
// expects (1, 20, 100 and empty). A load that quietly fell back to the defaults would therefore
// not pass for a good one.
Settings Sample() {
  Settings s;
  s.RandomOrder = 1, s.SizeMode = 0, s.KindEnabled[0] = 1, s.KindEnabled[1] = 0, s.KindEnabled[2] = 1,
  s.KindEnabled[3] = 1, s.KindEnabled[4] = 1, s.PictureFolder = u"C:\\写真", s.EmergeCuts = 35,
  s.EmergeDegree = -5;
  return s;
}

// What the file of Sample() holds, byte for byte, in code page 932.
const std::string kSampleFile =
    "[Section]\r\n"
    "\x89\xE6\x91\x9C\xC1\xAA\xDD\xBC\xDE= 1\r\n"          // 画像ﾁｪﾝｼﾞ
    "\x89\xE6\x91\x9C\x82\xCC\xBB\xB2\xBD\xDE= 0\r\n"      // 画像のｻｲｽﾞ
    "\x89\xE6\x91\x9C\x82\xCC\xCC\xAB\xD9\xC0\xDE=C:\\\x8E\xCA\x90\x5E\r\n"  // 画像のﾌｫﾙﾀﾞ=C:\写真
    "\x89\xE6\x91\x9C\x8E\xED\x97\xDE_0= 1\r\n"             // 画像種類_0
    "\x89\xE6\x91\x9C\x8E\xED\x97\xDE_1= 0\r\n"
    "\x89\xE6\x91\x9C\x8E\xED\x97\xDE_2= 1\r\n"
    "\x89\xE6\x91\x9C\x8E\xED\x97\xDE_3= 1\r\n"
    "\x95\x82\x82\xAB\x8F\x6F\x82\xE9\xB6\xAF\xC4\x90\x94= 35\r\n"      // 浮き出るｶｯﾄ数
    "\x95\x82\x82\xAB\x8F\x6F\x82\xE9\x93\x78\x8D\x87\x82\xA2=-5\r\n"  // 浮き出る度合い
    "\x89\xE6\x91\x9C\x8E\xED\x97\xDE_4= 1\r\n";             // 画像種類_4, after the nine

const fakes::Cp932Table kCodec;

// Compares field by field, so a setting added to Settings must be added here too, or the tests
// will not notice when it is lost.
bool SameSettings(const Settings& a, const Settings& b) {
  return a.RandomOrder == b.RandomOrder && a.SizeMode == b.SizeMode &&
         std::ranges::equal(a.KindEnabled, b.KindEnabled) && a.PictureFolder == b.PictureFolder &&
         a.EmergeCuts == b.EmergeCuts && a.EmergeDegree == b.EmergeDegree;
}

// Latin, Cyrillic, Greek, an emoji and Japanese in one path.
const std::u16string kMixedFolder = u"C:\\Jos\u00E9\\\u0424\u043E\u0442\u043E\\\u03A6\u03C9\u03C4\u03CC\\\U0001F600\\写真";

// The ten lines of Sample() (the nine older keys, then the fifth kind's) with the given folder, as text.
std::u16string SampleText(const std::u16string& folder) {
  // Numbers have a space where a minus sign would stand, as in "= 35" and "=-5", while the folder
  // follows the equals sign directly. Only the folder varies; the other values must match
  // Sample().
  return u"[Section]\r\n画像ﾁｪﾝｼﾞ= 1\r\n画像のｻｲｽﾞ= 0\r\n画像のﾌｫﾙﾀﾞ=" + folder +
         u"\r\n画像種類_0= 1\r\n画像種類_1= 0\r\n画像種類_2= 1\r\n画像種類_3= 1\r\n浮き出るｶｯﾄ数= 35\r\n浮き出る度合い=-5\r\n"
         u"画像種類_4= 1\r\n";
}
// Where the lines after the first key start in SampleText: what a save adds
// to a section that holds only that key.
const size_t kNewLinesFrom = std::u16string_view(u"[Section]\r\n画像ﾁｪﾝｼﾞ= 1\r\n").size();

// Builds the bytes a file of that encoding should hold, with the mark included where there is one.
// For Cp932AfterUtf8Mark the mark is wrong on purpose: code page 932 bytes follow it.
std::string InEncoding(FileEncoding encoding, std::u16string_view text) {
  switch (encoding) {
    case FileEncoding::Cp932: return kCodec.Encode(text).value();
    case FileEncoding::Utf8: return Utf8FromUtf16(text).value();
    case FileEncoding::Utf8WithMark: return "\xEF\xBB\xBF" + Utf8FromUtf16(text).value();
    case FileEncoding::Cp932AfterUtf8Mark: return "\xEF\xBB\xBF" + kCodec.Encode(text).value();
    case FileEncoding::Utf16LE: return BytesFromUnits(u"\uFEFF" + std::u16string(text), false);
    case FileEncoding::Utf16BE: return BytesFromUnits(u"\uFEFF" + std::u16string(text), true);
  }
  // Reached only for a value that has no case above.
  return {};
}

// The test framework makes a new object for each test, so a test starts with no files and no
// rules. The per-user folder exists here; tests that watch whether it gets created set folders
// again without it.
class SettingsFile : public ::testing::Test {
 protected:
  FakeFileSystem fs;
  void SetUp() override { fs.folders = {u"U:\\AppData", u"U:\\AppData\\Sorvane", u"P:\\Saver"}; }
};

}  // namespace

// The first check ties the text in SampleText to the bytes in kSampleFile, as later tests build on
// both. With no file in either place the save goes beside the saver. It writes ten keys: the nine
// older ones, then that of the fifth kind.
TEST_F(SettingsFile, AFirstSaveWritesNineKeysInCodePage932) {
  ASSERT_EQ(InEncoding(FileEncoding::Cp932, SampleText(u"C:\\写真")), kSampleFile);
  ASSERT_EQ(SaveSettingsFile(fs, kAt, kCodec, Sample()), SaveResult::Saved);
  EXPECT_EQ(fs.files.at(kAt.besideExe), kSampleFile);
  EXPECT_EQ(fs.files.size(), 1u);  // no temporary left, nothing per user
  Settings back;
  LoadSettingsFile(fs, kAt, kCodec, back);
  EXPECT_TRUE(SameSettings(back, Sample()));
}

// Of two equal keys only the first gets the new value, and it keeps its own spacing before the
// equals sign. Missing keys go behind the last line of the section but before the blank line, so
// [Tail] stays apart and keeps its bare LF line ends.
TEST_F(SettingsFile, ASaveKeepsEverythingElseInTheFile) {
  const std::string before =
      "; written by hand\r\n"
      "[Other]\r\nkeep=1\r\n\r\n"
      "[Section]\r\n"
      "\x89\xE6\x91\x9C\xC1\xAA\xDD\xBC\xDE = 0\r\n"
      "unknown=stays\r\n"
      "\x89\xE6\x91\x9C\xC1\xAA\xDD\xBC\xDE=duplicate\r\n"
      "\r\n[Tail]\nx=y\n";
  fs.files[kAt.besideExe] = before;
  ASSERT_EQ(SaveSettingsFile(fs, kAt, kCodec, Sample()), SaveResult::Saved);
  const std::string after = fs.files.at(kAt.besideExe);
  const std::string expectedStart =
      "; written by hand\r\n"
      "[Other]\r\nkeep=1\r\n\r\n"
      "[Section]\r\n"
      "\x89\xE6\x91\x9C\xC1\xAA\xDD\xBC\xDE = 1\r\n"
      "unknown=stays\r\n"
      "\x89\xE6\x91\x9C\xC1\xAA\xDD\xBC\xDE=duplicate\r\n"
      "\x89\xE6\x91\x9C\x82\xCC\xBB\xB2\xBD\xDE= 0\r\n";
  EXPECT_EQ(after.substr(0, expectedStart.size()), expectedStart);
  const std::string tail = "\r\n[Tail]\nx=y\n";
  EXPECT_EQ(after.substr(after.size() - tail.size()), tail);
  Settings back;
  LoadSettingsFile(fs, kAt, kCodec, back);
  EXPECT_TRUE(SameSettings(back, Sample()));
}

TEST_F(SettingsFile, EveryFailingStepLeavesTheOldFile) {
  const std::string old = "[Section]\r\nold=1\r\n";
  ASSERT_TRUE(fs.folders.count(u"U:\\AppData\\Sorvane"));
  for (Step step : {Step::Read, Step::Create, Step::Write, Step::Flush, Step::Close, Step::Replace}) {
    fs.files = {{kAt.perUser, old}};
    // The empty text makes the step fail on both drives, so no other place can take the save
    // either.
    fs.FailOnly(step, u"");
    EXPECT_EQ(SaveSettingsFile(fs, kAt, kCodec, Sample()), SaveResult::Failed) << Name(step);
    EXPECT_EQ(fs.files.at(kAt.perUser), old) << Name(step);
    // After a failed write half of the new bytes lie in a temporary file; a count of one proves
    // that it was removed.
    EXPECT_EQ(fs.files.size(), 1u) << Name(step) << ": a temporary or another file was left";
  }
}

// A file beside the saver that cannot be read is the subject of FileStates below:
// it never sends a save to the per-user file.
TEST_F(SettingsFile, WhenBesideTheSaverCannotBeWrittenThePerUserFileIsUsed) {
  const std::string old = "[Mine]\r\na=1\r\n[Section]\r\n\x89\xE6\x91\x9C\xC1\xAA\xDD\xBC\xDE= 0\r\n";
  for (Step step : {Step::Create, Step::Write, Step::Flush, Step::Close, Step::Replace}) {
    fs.files = {{kAt.besideExe, old}};
    fs.folders = {u"U:\\AppData", u"P:\\Saver"};  // the per-user folder is made on demand
    // Only the drive of the saver fails, and for the plain reason Failed. FileStates shows the
    // contrast: a Replace that fails with InUse does not lead to the per-user file.
    fs.FailOnly(step, u"P:\\");
    ASSERT_EQ(SaveSettingsFile(fs, kAt, kCodec, Sample()), SaveResult::SavedPerUser) << Name(step);
    EXPECT_EQ(fs.files.at(kAt.besideExe), old) << Name(step);
    EXPECT_TRUE(fs.folders.count(u"U:\\AppData\\Sorvane")) << Name(step);
    const std::string& user = fs.files.at(kAt.perUser);
    // The first 14 bytes are the whole [Mine] section, 13 bytes with its line ends, and the
    // bracket that opens the next one. They show that the per-user file starts as a copy of the
    // file beside the saver, not as an empty one.
    if (step != Step::Read) { EXPECT_EQ(user.substr(0, 14), "[Mine]\r\na=1\r\n[") << Name(step); }
    EXPECT_EQ(fs.files.size(), 2u) << Name(step);
    EXPECT_EQ(ActiveSettingsFile(fs, kAt), kAt.perUser);
    Settings back;
    LoadSettingsFile(fs, kAt, kCodec, back);
    EXPECT_TRUE(SameSettings(back, Sample())) << Name(step);
  }
}

TEST_F(SettingsFile, WhenNeitherPlaceCanBeWrittenNothingChanges) {
  for (Step step : {Step::CreateFolder, Step::Create, Step::Replace}) {
    fs.files = {{kAt.besideExe, "[Section]\r\n"}};
    // Set again in each round, because a round that gets past CreateFolder leaves the per-user
    // folder behind and the next would no longer have to make it.
    fs.folders = {u"U:\\AppData", u"P:\\Saver"};
    // Two rules are needed: the first turns the save away from the saver's drive, the second then
    // stops it at the step under test on the user's drive.
    fs.failures = {{Step::Create, u"P:\\"}, {step, u"U:\\"}};
    EXPECT_EQ(SaveSettingsFile(fs, kAt, kCodec, Sample()), SaveResult::Failed) << Name(step);
    EXPECT_EQ(fs.files.size(), 1u) << Name(step);
    EXPECT_EQ(fs.files.at(kAt.besideExe), "[Section]\r\n") << Name(step);
  }
}

// The values 7 and 3 tell which file was read. The save reports Saved and not SavedPerUser, since
// the per-user file was the one in use from the start and nothing had to be avoided.
TEST_F(SettingsFile, ThePerUserFileWinsOnceItExists) {
  fs.files[kAt.besideExe] = "[Section]\r\n\x89\xE6\x91\x9C\xC1\xAA\xDD\xBC\xDE= 7\r\n";
  fs.files[kAt.perUser] = "[Section]\r\n\x89\xE6\x91\x9C\xC1\xAA\xDD\xBC\xDE= 3\r\n";
  Settings read;
  LoadSettingsFile(fs, kAt, kCodec, read);
  EXPECT_EQ(read.RandomOrder, 3);
  ASSERT_EQ(SaveSettingsFile(fs, kAt, kCodec, Sample()), SaveResult::Saved);
  EXPECT_EQ(fs.files.at(kAt.besideExe), "[Section]\r\n\x89\xE6\x91\x9C\xC1\xAA\xDD\xBC\xDE= 7\r\n");
  const std::string start = "[Section]\r\n\x89\xE6\x91\x9C\xC1\xAA\xDD\xBC\xDE= 1\r\n";
  EXPECT_EQ(fs.files.at(kAt.perUser).substr(0, start.size()), start);
}

TEST_F(SettingsFile, AFolderWithALoneSurrogateIsNeverStored) {
  fs.folders = {u"U:\\AppData", u"P:\\Saver"};
  // The three ways a surrogate can lack its partner: a high one before an ordinary letter, a low
  // one at the end, and a pair in the wrong order. Even a UTF-16 file, which could hold these
  // units, must refuse them.
  const std::u16string lone[] = {{u'C', u':', char16_t(0xD800), u'x'},
                                 {u'C', u':', char16_t(0xDC00)},
                                 {u'C', u':', char16_t(0xDE00), char16_t(0xD83D)}};
  // The s suffix makes the first item a std::string like the two others; a braced list of mixed
  // types could not be looped over.
  for (const std::string& file : {"[Section]\r\n"s, InEncoding(FileEncoding::Utf16LE, u"[Section]\r\n"),
                                  InEncoding(FileEncoding::Utf8WithMark, u"[Section]\r\n")}) {
    for (const std::u16string& folder : lone) {
      fs.files = {{kAt.besideExe, file}};
      Settings s = Sample();
      s.PictureFolder = folder;
      EXPECT_EQ(SaveSettingsFile(fs, kAt, kCodec, s), SaveResult::Unstorable) << Printable(file);
      EXPECT_EQ(fs.files.size(), 1u);
      EXPECT_EQ(fs.files.at(kAt.besideExe), file);
      // The folder was left out of the list above, so finding it here would mean that the save had
      // gone on to the per-user place.
      EXPECT_FALSE(fs.folders.count(u"U:\\AppData\\Sorvane"));  // no fallback either
    }
  }
}

TEST_F(SettingsFile, EveryEncodingReads) {
  struct Case { FileEncoding encoding; std::u16string folder; };
  const Case cases[] = {
      {FileEncoding::Cp932, u"C:\\写真"},
      {FileEncoding::Utf8, u"C:\\写真"},
      {FileEncoding::Utf8, kMixedFolder},
      {FileEncoding::Utf8WithMark, kMixedFolder},
      {FileEncoding::Utf16LE, kMixedFolder},
      {FileEncoding::Utf16BE, kMixedFolder},
  };
  for (const auto& c : cases) {
    fs.files = {{kAt.besideExe, InEncoding(c.encoding, SampleText(c.folder))}};
    // Makes sure the bytes really count as the encoding meant. Otherwise a case could pass while
    // it tested another one.
    ASSERT_EQ(DetectFileEncoding(fs.files.at(kAt.besideExe)), c.encoding);
    Settings expected = Sample(), back;
    expected.PictureFolder = c.folder;
    LoadSettingsFile(fs, kAt, kCodec, back);
    EXPECT_TRUE(SameSettings(back, expected)) << int(c.encoding);
  }
}

// Every line but the nine keys' stays as it was, in the file's own encoding.
TEST_F(SettingsFile, ASaveWritesTheFileBackInItsOwnEncoding) {
  // The text in other lands in a comment, in a foreign section and beside an unknown key, so each
  // case needs a text that its encoding can hold.
  struct Case { FileEncoding encoding; std::u16string folder; std::u16string other; };
  const Case cases[] = {
      {FileEncoding::Cp932, u"C:\\写真", u"日本語"},
      {FileEncoding::Cp932, u"C:\\\u0424\u043E\u0442\u043E\\\u03A6\u03C9\u03C4\u03B1", u"写真"},  // Фото\Φωτα: plain Cyrillic and Greek stay
      {FileEncoding::Utf8, kMixedFolder, u"Gr\u00FC\u00DFe \u2014 \U0001F600"},
      {FileEncoding::Utf8, u"C:\\写真", u"日本語 \u00E9"},
      {FileEncoding::Utf8WithMark, kMixedFolder, u"\u00E9"},
      {FileEncoding::Utf8WithMark, u"C:\\写真", u"\u00E9"},
      {FileEncoding::Utf16LE, kMixedFolder, u"\u00E9\U0001F600"},
      {FileEncoding::Utf16LE, u"C:\\写真", u"\u00E9"},  // stays UTF-16 for a folder code page 932 holds
      {FileEncoding::Utf16BE, kMixedFolder, u"\u0424"},
  };
  for (const auto& c : cases) {
    const std::u16string before = u"; " + c.other + u"\r\n[Other]\r\nkeep=" + c.other +
                                  u"\r\n\r\n[Section]\r\n画像ﾁｪﾝｼﾞ = 0\r\nunknown=" + c.other +
                                  u"\r\n\r\n[Tail]\nx=y\n";
    // The first key is already in the file and only changes its value, so its line is cut from
    // SampleText. That leaves the nine other lines, which belong between the unknown key and the
    // blank line.
    const std::u16string after = u"; " + c.other + u"\r\n[Other]\r\nkeep=" + c.other +
                                 u"\r\n\r\n[Section]\r\n画像ﾁｪﾝｼﾞ = 1\r\nunknown=" + c.other +
                                 u"\r\n" + SampleText(c.folder).substr(kNewLinesFrom) + u"\r\n[Tail]\nx=y\n";
    fs.files = {{kAt.besideExe, InEncoding(c.encoding, before)}};
    Settings s = Sample();
    s.PictureFolder = c.folder;
    ASSERT_EQ(SaveSettingsFile(fs, kAt, kCodec, s), SaveResult::Saved) << int(c.encoding);
    const std::string& bytes = fs.files.at(kAt.besideExe);
    // Both sides are escaped first, so that a failure shows readable text rather than raw bytes.
    EXPECT_EQ(Printable(bytes), Printable(InEncoding(c.encoding, after))) << int(c.encoding);
    EXPECT_EQ(DetectFileEncoding(bytes), c.encoding);
    Settings back;
    LoadSettingsFile(fs, kAt, kCodec, back);
    EXPECT_TRUE(SameSettings(back, s)) << int(c.encoding);
  }
}

// One folder that code page 932 cannot hold, or would not give back unchanged, is enough to turn
// the whole file to UTF-16LE, the old comment and the unknown lines included. Otherwise one file
// would mix two encodings.
TEST_F(SettingsFile, AFolderCodePage932CannotHoldTurnsTheWholeFileToUtf16) {
  const std::u16string folders[] = {
      u"C:\\Users\\Jos\u00E9\\Pictures",
      u"D:\\M\u00FCller\\Fotos",
      u"C:\\\u0421\u0432\u0456\u0442\u043B\u0438\u043D\u0438",  // Світлини: no і in code page 932
      u"C:\\\u03A6\u03C9\u03C4\u03BF\u03B3\u03C1\u03B1\u03C6\u03AF\u03B5\u03C2",  // Φωτογραφίες: no accents
      u"C:\\\U0001F600\\\U0001F308",
      kMixedFolder,
      u"C:\\\u00A5100",                                 // no best fit of the yen sign to a backslash
      u"C:\\\u301C",                                    // the wave dash reads back as another character
  };
  const std::u16string before = u"; 日本語\r\n[Other]\r\nkeep=1\r\n[Section]\r\n画像ﾁｪﾝｼﾞ= 0\r\nunknown=stays\r\n";
  for (const std::u16string& folder : folders) {
    fs.files = {{kAt.besideExe, *kCodec.Encode(before)}};
    Settings s = Sample();
    s.PictureFolder = folder;
    ASSERT_EQ(SaveSettingsFile(fs, kAt, kCodec, s), SaveResult::Saved);
    const std::u16string after = u"; 日本語\r\n[Other]\r\nkeep=1\r\n[Section]\r\n画像ﾁｪﾝｼﾞ= 1\r\nunknown=stays\r\n" +
                                 SampleText(folder).substr(kNewLinesFrom);
    EXPECT_EQ(Printable(fs.files.at(kAt.besideExe)), Printable(InEncoding(FileEncoding::Utf16LE, after)));
    Settings back;
    LoadSettingsFile(fs, kAt, kCodec, back);
    EXPECT_EQ(back.PictureFolder, folder);
    EXPECT_TRUE(SameSettings(back, s));

    // It stays UTF-16 when the folder changes back to one code page 932 holds.
    ASSERT_EQ(SaveSettingsFile(fs, kAt, kCodec, Sample()), SaveResult::Saved);
    EXPECT_EQ(DetectFileEncoding(fs.files.at(kAt.besideExe)), FileEncoding::Utf16LE);
    LoadSettingsFile(fs, kAt, kCodec, back);
    EXPECT_TRUE(SameSettings(back, Sample()));
  }
  // A first save of such a folder makes a UTF-16 file from the start.
  fs.files.clear();
  Settings s = Sample();
  s.PictureFolder = kMixedFolder;
  ASSERT_EQ(SaveSettingsFile(fs, kAt, kCodec, s), SaveResult::Saved);
  EXPECT_EQ(Printable(fs.files.at(kAt.besideExe)), Printable(InEncoding(FileEncoding::Utf16LE, SampleText(kMixedFolder))));
}

// The file beside the saver has no [Section], so the whole of SampleText is put behind its old
// lines. The folder would fit code page 932, so the encoding of the new file can only come from
// the old one.
TEST_F(SettingsFile, ThePerUserFileTakesTheEncodingOfTheOneBesideTheSaver) {
  const std::u16string old = u"[Mine]\r\na=\u00E9\r\n";
  for (FileEncoding encoding : {FileEncoding::Utf16LE, FileEncoding::Utf8WithMark}) {
    fs.files = {{kAt.besideExe, InEncoding(encoding, old)}};
    fs.FailOnly(Step::Replace, u"P:\\");
    ASSERT_EQ(SaveSettingsFile(fs, kAt, kCodec, Sample()), SaveResult::SavedPerUser);
    EXPECT_EQ(fs.files.at(kAt.besideExe), InEncoding(encoding, old));
    EXPECT_EQ(Printable(fs.files.at(kAt.perUser)), Printable(InEncoding(encoding, old + SampleText(u"C:\\写真"))));
  }
}

// Files no editor should have made: each reads one way and saves into one encoding.
TEST_F(SettingsFile, DamagedFilesGetAClearOutcome) {
  // These 46 bytes are 23 units, and the first 22 bytes are the heading with its line end. The
  // value 7 is neither the default nor that of Sample(), so reading it proves that the key was
  // recognised.
  const std::string utf16Body = BytesFromUnits(u"[Section]\r\n画像ﾁｪﾝｼﾞ= 7\r\n", false);
  const std::string utf8Body = *Utf8FromUtf16(u"[Section]\r\n画像ﾁｪﾝｼﾞ= 7\r\n");
  const std::u16string loneLine = {u'x', u'=', char16_t(0xD800), u'y', u'\r', u'\n'};
  struct Case {
    const char* what;
    std::string before;
    int16_t readRandom;       // what the file gives RandomOrder
    // Stops before the key line where the key is recognised, because a save changes that line from
    // 7 to 1.
    std::string keptAfter;    // the bytes a save keeps in front
    FileEncoding encodingAfter;
  };
  // In the case of invalid UTF-8 with a mark, the last three bytes of utf8Body (the 7 and the line
  // end) give way to a bad byte, a space and a 7. The value then starts with something that is no
  // digit and reads as 0.
  const Case cases[] = {
      // Without a whole mark the file is code page 932, as the profile functions read it: its
      // lines are not this saver's, a save adds its own section and keeps every old byte.
      {"half a UTF-16 mark", "\xFF" + utf16Body, 0, "\xFF" + utf16Body, FileEncoding::Cp932},
      {"UTF-16 without a mark", utf16Body, 0, utf16Body, FileEncoding::Cp932},
      {"a cut UTF-8 mark", "\xEF\xBB" + utf8Body, 0, "\xEF\xBB" + utf8Body, FileEncoding::Cp932},
      // Not valid UTF-8 without a mark: code page 932, so the UTF-8 key is an unknown line.
      {"invalid UTF-8 without a mark", utf8Body + "x=\xFF\r\n", 0, utf8Body + "x=\xFF\r\n", FileEncoding::Cp932},
      // With its mark, invalid bytes read as U+FFFD and stay as they were.
      {"invalid UTF-8 with a mark", "\xEF\xBB\xBF[Other]\r\nx=\xFF\xC3\r\n" + utf8Body.substr(0, utf8Body.size() - 3) + "\xC0 7\r\n",
       0, "\xEF\xBB\xBF[Other]\r\nx=\xFF\xC3\r\n", FileEncoding::Utf8WithMark},
      // An odd byte count: the last byte is half a unit, which no reader sees and a save drops.
      {"an odd byte count", "\xFF\xFE" + utf16Body + "\x41", 7, "\xFF\xFE" + utf16Body.substr(0, 22),
       FileEncoding::Utf16LE},
      // Lone surrogates are kept unit for unit.
      {"a lone surrogate", InEncoding(FileEncoding::Utf16LE, u"[Other]\r\n" + loneLine) + utf16Body, 7,
       InEncoding(FileEncoding::Utf16LE, u"[Other]\r\n" + loneLine) + utf16Body.substr(0, 22), FileEncoding::Utf16LE},
  };
  for (const auto& c : cases) {
    fs.files = {{kAt.besideExe, c.before}};
    Settings read;
    LoadSettingsFile(fs, kAt, kCodec, read);
    EXPECT_EQ(read.RandomOrder, c.readRandom) << c.what;
    ASSERT_EQ(SaveSettingsFile(fs, kAt, kCodec, Sample()), SaveResult::Saved) << c.what;
    const std::string& after = fs.files.at(kAt.besideExe);
    EXPECT_EQ(Printable(after.substr(0, c.keptAfter.size())), Printable(c.keptAfter)) << c.what;
    EXPECT_EQ(DetectFileEncoding(after), c.encodingAfter) << c.what;
    if (c.encodingAfter == FileEncoding::Utf16LE) { EXPECT_EQ(after.size() % 2, 0u) << c.what; }
    Settings back;
    LoadSettingsFile(fs, kAt, kCodec, back);
    EXPECT_TRUE(SameSettings(back, Sample())) << c.what;
  }
}

// Reading is more lenient than saving. With a mark, the cut sequence becomes one U+FFFD and the
// bracket after it survives; a lone surrogate in UTF-16 comes back as it is, even on a last line
// without a line end.
TEST_F(SettingsFile, InvalidTextInAValueReadsAsItStands) {
  struct Case { std::string file; std::u16string folder; };
  const std::string key = *Utf8FromUtf16(kFolderKey);
  const Case cases[] = {
      {"\xEF\xBB\xBF[Section]\r\n" + key + "=C:\\\xC3(\r\n", u"C:\\\uFFFD("},
      {"[Section]\r\n" + key + "=C:\\\xC3\xA9\r\n", u"C:\\\u00E9"},
      {InEncoding(FileEncoding::Utf16LE, u"[Section]\r\n画像のﾌｫﾙﾀﾞ=C:\\" + std::u16string(1, char16_t(0xDC00))),
       u"C:\\" + std::u16string(1, char16_t(0xDC00))},
  };
  for (const auto& c : cases) {
    fs.files = {{kAt.besideExe, c.file}};
    Settings read;
    LoadSettingsFile(fs, kAt, kCodec, read);
    EXPECT_EQ(read.PictureFolder, c.folder) << Printable(c.file);
  }
}

TEST_F(SettingsFile, AFolderWithALineBreakIsRefused) {
  Settings s = Sample();
  // Written as it stands, this folder would spill onto a second line that looks like the
  // RandomOrder key with the value 5.
  s.PictureFolder = u"C:\\a\r\n\u753B\u50CF\uFF81\uFF6A\uFF9D\uFF7C\uFF9E= 5";
  EXPECT_EQ(SaveSettingsFile(fs, kAt, kCodec, s), SaveResult::Unstorable);
  EXPECT_TRUE(fs.files.empty());
}

TEST_F(SettingsFile, NoFileReadsAsTheDefaults) {
  Settings s;
  LoadSettingsFile(fs, kAt, kCodec, s);
  EXPECT_EQ(s.SizeMode, 1);
  EXPECT_EQ(s.EmergeCuts, 20);
  EXPECT_EQ(s.EmergeDegree, 100);
  EXPECT_EQ(s.PictureFolder, u"");
}

TEST_F(SettingsFile, ALongFolderComesBackWhole) {
  Settings s = Sample();
  // 604 characters, well past the 260 of the classic Windows path limit, and 904 bytes in code
  // page 932, where the first 300 letters take two bytes each. A reader with a short fixed buffer
  // would cut it.
  s.PictureFolder = u"C:\\" + std::u16string(300, u'写') + u"\\" + std::u16string(300, u'a');
  ASSERT_EQ(SaveSettingsFile(fs, kAt, kCodec, s), SaveResult::Saved);
  Settings back;
  LoadSettingsFile(fs, kAt, kCodec, back);
  EXPECT_EQ(back.PictureFolder, s.PictureFolder);
}

// The states real machines leave the file beside the saver in. For each: what
// is read and what the reading reports (which the dialog tells), what a save
// does and reports, what the file holds afterwards, and which file wins then.
TEST_F(SettingsFile, FileStates) {
  const std::string user = kSampleFile + "; a comment of the user's\r\n";  // Sample(): RandomOrder 1, cuts 35
  const std::string big = kSampleFile + std::string(17 << 20, ';') + "\r\n";  // past the 16 MiB once refused
  const std::string wrongMark = std::string(kUtf8Mark) + user;
  Settings other = Sample();
  // The new numbers are as wide as those in Sample(): 1 becomes 0 and 35 becomes 12. A save then
  // leaves the length of the file unchanged, which the size check further down relies on.
  other.RandomOrder = 0, other.EmergeCuts = 12;  // what the dialog saves
  const std::string otherStart = "[Section]\r\n\x89\xE6\x91\x9C\xC1\xAA\xDD\xBC\xDE= 0\r\n";
  enum class After { Unchanged, SavedKeepingTheRest };
  struct Case {
    const char* what;
    std::string before;
    std::function<void(FakeFileSystem&)> arrange;
    FileProblem readProblem;   // what the reading reports
    bool readsTheUsersValues;  // or the defaults
    SaveResult saved;
    FileProblem saveProblem;
    After after;
    FileEncoding encodingAfter;
  };
  const auto none = [](FakeFileSystem&) {};
  // The case held for long has two obstacles on purpose. A save that went past the unreadable file
  // would meet the refused Create and report Denied or move to the per-user file; the expected
  // InUse shows that it stops at the read. Over the size is forced by a rule, not by a big file,
  // while the large case really has its 17 MiB.
  const Case cases[] = {
      {"held for a moment", user, [&](FakeFileSystem& f) { f.heldFor[kAt.besideExe] = 3; }, FileProblem::None, true,
       SaveResult::Saved, FileProblem::None, After::SavedKeepingTheRest, FileEncoding::Cp932},
      // The folder cannot take a new file either: still no per-user file.
      {"held for long", user,
       [&](FakeFileSystem& f) {
         f.heldFor[kAt.besideExe] = 1000;
         f.FailOnly(Step::Create, u"P:\\", FileProblem::Denied);
       },
       FileProblem::InUse, false, SaveResult::Failed, FileProblem::InUse, After::Unchanged, FileEncoding::Cp932},
      {"held without leave to replace it", user,
       [&](FakeFileSystem& f) { f.FailOnly(Step::Replace, u"P:\\", FileProblem::InUse); }, FileProblem::None, true,
       SaveResult::Failed, FileProblem::InUse, After::Unchanged, FileEncoding::Cp932},
      {"access denied", user, [&](FakeFileSystem& f) { f.FailOnly(Step::Read, u"P:\\", FileProblem::Denied); },
       FileProblem::Denied, false, SaveResult::Failed, FileProblem::Denied, After::Unchanged, FileEncoding::Cp932},
      {"a read error", user, [&](FakeFileSystem& f) { f.FailOnly(Step::Read, u"P:\\", FileProblem::Failed); },
       FileProblem::Failed, false, SaveResult::Failed, FileProblem::Failed, After::Unchanged, FileEncoding::Cp932},
      {"over the size", user, [&](FakeFileSystem& f) { f.FailOnly(Step::Read, u"P:\\", FileProblem::TooLarge); },
       FileProblem::TooLarge, false, SaveResult::Failed, FileProblem::TooLarge, After::Unchanged,
       FileEncoding::Cp932},
      {"large", big, none, FileProblem::None, true, SaveResult::Saved, FileProblem::None,
       After::SavedKeepingTheRest, FileEncoding::Cp932},
      {"a wrong UTF-8 mark", wrongMark, none, FileProblem::None, true, SaveResult::Saved, FileProblem::None,
       After::SavedKeepingTheRest, FileEncoding::Cp932},
      {"code page 932", user, none, FileProblem::None, true, SaveResult::Saved, FileProblem::None,
       After::SavedKeepingTheRest, FileEncoding::Cp932},
      {"UTF-8", InEncoding(FileEncoding::Utf8, SampleText(u"C:\\写真")), none, FileProblem::None, true,
       SaveResult::Saved, FileProblem::None, After::SavedKeepingTheRest, FileEncoding::Utf8},
      {"UTF-8 with its mark", InEncoding(FileEncoding::Utf8WithMark, SampleText(u"C:\\写真")), none,
       FileProblem::None, true, SaveResult::Saved, FileProblem::None, After::SavedKeepingTheRest,
       FileEncoding::Utf8WithMark},
      {"UTF-16LE", InEncoding(FileEncoding::Utf16LE, SampleText(u"C:\\写真")), none, FileProblem::None, true,
       SaveResult::Saved, FileProblem::None, After::SavedKeepingTheRest, FileEncoding::Utf16LE},
      {"UTF-16BE", InEncoding(FileEncoding::Utf16BE, SampleText(u"C:\\写真")), none, FileProblem::None, true,
       SaveResult::Saved, FileProblem::None, After::SavedKeepingTheRest, FileEncoding::Utf16BE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new object also clears the waiting time, the held tries and the rules, which would
    // otherwise carry over from the case before.
    fs = FakeFileSystem();
    fs.folders = {u"U:\\AppData", u"P:\\Saver"};
    fs.files = {{kAt.besideExe, c.before}};
    c.arrange(fs);

    Settings read;
    const SettingsRead how = LoadSettingsFile(fs, kAt, kCodec, read);
    EXPECT_EQ(how.problem, c.readProblem);
    EXPECT_EQ(how.file, kAt.besideExe);
    EXPECT_EQ(how.failed(), c.readProblem != FileProblem::None);
    Settings expected;
    if (c.readsTheUsersValues) {
      expected = Sample();
    } else {
      // Neither of these paths holds a file, and the fake reports Missing before it looks at held
      // files or rules. This load thus gives the defaults whatever the case has arranged.
      LoadSettingsFile(fs, {kAt.perUser, u"P:\\Nowhere\\Sorvane.ini"}, kCodec, expected);  // the defaults
    }
    EXPECT_TRUE(SameSettings(read, expected));

    const SaveOutcome outcome = SaveSettingsFile(fs, kAt, kCodec, other);
    EXPECT_EQ(outcome.result, c.saved);
    EXPECT_EQ(outcome.problem, c.saveProblem);
    EXPECT_EQ(outcome.file, kAt.besideExe) << "the message names the file beside the saver";
    // A per-user file would win from then on and hide the user's settings beside the saver, even
    // once those could be read again.
    EXPECT_FALSE(fs.files.count(kAt.perUser)) << "no per-user file";
    EXPECT_FALSE(fs.files.count(TemporaryPathFor(kAt.besideExe)));
    const std::string& after = fs.files.at(kAt.besideExe);
    if (c.after == After::Unchanged) {
      EXPECT_EQ(after, c.before);
    } else {
      EXPECT_EQ(DetectFileEncoding(after), c.encodingAfter);
      if (c.encodingAfter == FileEncoding::Cp932) {
        // Every byte but the changed values' stays; a wrong mark is dropped.
        EXPECT_EQ(after.substr(0, otherStart.size()), otherStart);
        const std::string rest = c.before.substr(c.before.starts_with(kUtf8Mark) ? kUtf8Mark.size() : 0);
        // Equal length and an equal end show that values were replaced in place and that the
        // user's comment, or the huge line of the large case, came through whole.
        EXPECT_EQ(after.size(), rest.size());
        EXPECT_EQ(after.substr(kSampleFile.size()), rest.substr(kSampleFile.size()));
      }
    }
    if (c.readProblem == FileProblem::InUse) { EXPECT_GT(fs.paused, 0) << "tried again"; }
    // The limit in milliseconds covers the load and the save together.
    EXPECT_LE(fs.paused, 3000) << "briefly";

    // Whoever held the file is gone: the file beside the saver wins and holds
    // the user's settings, or those saved.
    fs.heldFor.clear();
    fs.failures.clear();
    EXPECT_EQ(ActiveSettingsFile(fs, kAt), kAt.besideExe);
    Settings later;
    EXPECT_FALSE(LoadSettingsFile(fs, kAt, kCodec, later).failed());
    // After a save the new values must be there. After a refused one the old file still has to
    // give Sample(), as every case starts from a file that holds it.
    EXPECT_TRUE(SameSettings(later, c.saved == SaveResult::Saved ? other : Sample()));
  }
}

// A folder holds no settings to lose, but takes no file: as a folder that cannot be written.
TEST_F(SettingsFile, AFolderInThePlaceOfTheFileSendsTheSaveToThePerUserFile) {
  // The path of the settings file is itself listed as a folder, so reading it gives IsFolder, and
  // Replace onto it would fail even though its parent folder takes new files.
  fs.folders = {u"U:\\AppData", u"P:\\Saver", kAt.besideExe};
  Settings read;
  const SettingsRead how = LoadSettingsFile(fs, kAt, kCodec, read);
  EXPECT_EQ(how.problem, FileProblem::IsFolder);
  // Unlike a denied or held file, a folder in the way is reported but does not count as a failed
  // reading, and this is what leaves the way to the per-user file open.
  EXPECT_FALSE(how.failed());
  EXPECT_EQ(read.EmergeCuts, 20);
  const SaveOutcome outcome = SaveSettingsFile(fs, kAt, kCodec, Sample());
  EXPECT_EQ(outcome.result, SaveResult::SavedPerUser);
  EXPECT_EQ(outcome.file, kAt.perUser);
  EXPECT_EQ(fs.files.at(kAt.perUser), kSampleFile);
  EXPECT_EQ(fs.files.size(), 1u) << "no temporary left";
}

// The same Denied that ends a save when it comes from Read leads to the per-user file when it
// comes from Create. Here the old settings could be read, so they can be carried over.
TEST_F(SettingsFile, ThePerUserFileIsOnlyForAFolderThatCannotBeWritten) {
  fs.files = {{kAt.besideExe, kSampleFile}};
  fs.FailOnly(Step::Create, u"P:\\", FileProblem::Denied);
  const SaveOutcome outcome = SaveSettingsFile(fs, kAt, kCodec, Sample());
  EXPECT_EQ(outcome.result, SaveResult::SavedPerUser);
  EXPECT_EQ(outcome.file, kAt.perUser);
  EXPECT_EQ(fs.files.at(kAt.perUser), kSampleFile);
  EXPECT_EQ(fs.paused, 0) << "a refusal is not waited out";
}
