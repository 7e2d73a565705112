#include "settings/settings_file.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "unit/cp932_table.h"

using namespace sorvane;
using namespace std::string_literals;

namespace {

enum class Step { None, Read, CreateFolder, Create, Write, Flush, Close, Replace };

const char* Name(Step s) {
  const char* names[] = {"none", "read", "create folder", "create", "write", "flush", "close", "replace"};
  return names[int(s)];
}

// Files in memory. Steps can be made to fail for paths that start with a given
// prefix; a failing write stores half of its bytes first, as a full disk does.
class FakeFileSystem : public SettingsFileSystem {
 public:
  std::map<std::u16string, std::string> files;
  std::set<std::u16string> folders;
  std::vector<std::pair<Step, std::u16string>> failures;

  void FailOnly(Step s, std::u16string under) { failures = {{s, std::move(under)}}; }

  bool Fails(Step s, const std::u16string& path) const {
    for (const auto& [step, under] : failures)
      if (step == s && path.compare(0, under.size(), under) == 0) return true;
    return false;
  }

  bool FileExists(const std::u16string& path) override { return files.count(path) != 0; }

  ReadResult Read(const std::u16string& path, std::string& bytes) override {
    const auto it = files.find(path);
    if (it == files.end()) return ReadResult::Missing;
    if (Fails(Step::Read, path)) return ReadResult::Failed;
    bytes = it->second;
    return ReadResult::Ok;
  }

  bool CreateFolder(const std::u16string& path) override {
    if (Fails(Step::CreateFolder, path)) return false;
    folders.insert(path);
    return true;
  }

  class File : public WritableFile {
   public:
    File(FakeFileSystem& fs, std::u16string path) : fs_(fs), path_(std::move(path)) {}
    bool Write(std::string_view bytes) override {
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

  std::unique_ptr<WritableFile> Create(const std::u16string& path) override {
    const size_t slash = path.find_last_of(u'\\');
    if (Fails(Step::Create, path) || !folders.count(path.substr(0, slash))) return nullptr;
    files[path].clear();
    return std::make_unique<File>(*this, path);
  }

  bool Replace(const std::u16string& from, const std::u16string& to) override {
    if (Fails(Step::Replace, to) || !files.count(from)) return false;
    files[to] = files[from];
    files.erase(from);
    return true;
  }

  void Remove(const std::u16string& path) override { files.erase(path); }
};

const SettingsLocations kAt{u"U:\\AppData\\Sorvane\\Sorvane.ini", u"P:\\Saver\\Sorvane.ini"};

Settings Sample() {
  Settings s;
  s.RandomOrder = 1, s.SizeMode = 0, s.KindEnabled[0] = 1, s.KindEnabled[1] = 0, s.KindEnabled[2] = 1,
  s.KindEnabled[3] = 1, s.PictureFolder = u"C:\\写真", s.EmergeCuts = 35, s.EmergeDegree = -5;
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
    "\x95\x82\x82\xAB\x8F\x6F\x82\xE9\x93\x78\x8D\x87\x82\xA2=-5\r\n";  // 浮き出る度合い

const fakes::Cp932Table kCodec;
const FolderCheck kKeepAny = [](const std::u16string&, const Settings&) { return true; };

bool SameSettings(const Settings& a, const Settings& b) {
  return a.RandomOrder == b.RandomOrder && a.SizeMode == b.SizeMode &&
         std::equal(a.KindEnabled, a.KindEnabled + 4, b.KindEnabled) && a.PictureFolder == b.PictureFolder &&
         a.EmergeCuts == b.EmergeCuts && a.EmergeDegree == b.EmergeDegree;
}

class SettingsFile : public ::testing::Test {
 protected:
  FakeFileSystem fs;
  void SetUp() override { fs.folders = {u"U:\\AppData", u"U:\\AppData\\Sorvane", u"P:\\Saver"}; }
};

}  // namespace

TEST_F(SettingsFile, AFirstSaveWritesNineKeysInCodePage932) {
  ASSERT_EQ(SaveSettingsFile(fs, kAt, kCodec, Sample()), SaveResult::Saved);
  EXPECT_EQ(fs.files.at(kAt.besideExe), kSampleFile);
  EXPECT_EQ(fs.files.size(), 1u);  // no temporary left, nothing per user
  Settings back;
  LoadSettingsFile(fs, kAt, kCodec, kKeepAny, back);
  EXPECT_TRUE(SameSettings(back, Sample()));
}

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
  LoadSettingsFile(fs, kAt, kCodec, kKeepAny, back);
  EXPECT_TRUE(SameSettings(back, Sample()));
}

TEST_F(SettingsFile, EveryFailingStepLeavesTheOldFile) {
  const std::string old = "[Section]\r\nold=1\r\n";
  ASSERT_TRUE(fs.folders.count(u"U:\\AppData\\Sorvane"));
  for (Step step : {Step::Read, Step::Create, Step::Write, Step::Flush, Step::Close, Step::Replace}) {
    fs.files = {{kAt.perUser, old}};
    fs.FailOnly(step, u"");
    EXPECT_EQ(SaveSettingsFile(fs, kAt, kCodec, Sample()), SaveResult::Failed) << Name(step);
    EXPECT_EQ(fs.files.at(kAt.perUser), old) << Name(step);
    EXPECT_EQ(fs.files.size(), 1u) << Name(step) << ": a temporary or another file was left";
  }
}

TEST_F(SettingsFile, WhenBesideTheSaverCannotBeWrittenThePerUserFileIsUsed) {
  const std::string old = "[Mine]\r\na=1\r\n[Section]\r\n\x89\xE6\x91\x9C\xC1\xAA\xDD\xBC\xDE= 0\r\n";
  for (Step step : {Step::Read, Step::Create, Step::Write, Step::Flush, Step::Close, Step::Replace}) {
    fs.files = {{kAt.besideExe, old}};
    fs.folders = {u"U:\\AppData", u"P:\\Saver"};  // the per-user folder is made on demand
    fs.FailOnly(step, u"P:\\");
    ASSERT_EQ(SaveSettingsFile(fs, kAt, kCodec, Sample()), SaveResult::SavedPerUser) << Name(step);
    EXPECT_EQ(fs.files.at(kAt.besideExe), old) << Name(step);
    EXPECT_TRUE(fs.folders.count(u"U:\\AppData\\Sorvane")) << Name(step);
    const std::string& user = fs.files.at(kAt.perUser);
    if (step != Step::Read) EXPECT_EQ(user.substr(0, 14), "[Mine]\r\na=1\r\n[") << Name(step);
    EXPECT_EQ(fs.files.size(), 2u) << Name(step);
    EXPECT_EQ(ActiveSettingsFile(fs, kAt), kAt.perUser);
    Settings back;
    LoadSettingsFile(fs, kAt, kCodec, kKeepAny, back);
    EXPECT_TRUE(SameSettings(back, Sample())) << Name(step);
  }
}

TEST_F(SettingsFile, WhenNeitherPlaceCanBeWrittenNothingChanges) {
  for (Step step : {Step::CreateFolder, Step::Create, Step::Replace}) {
    fs.files = {{kAt.besideExe, "[Section]\r\n"}};
    fs.folders = {u"U:\\AppData", u"P:\\Saver"};
    fs.failures = {{Step::Create, u"P:\\"}, {step, u"U:\\"}};
    EXPECT_EQ(SaveSettingsFile(fs, kAt, kCodec, Sample()), SaveResult::Failed) << Name(step);
    EXPECT_EQ(fs.files.size(), 1u) << Name(step);
    EXPECT_EQ(fs.files.at(kAt.besideExe), "[Section]\r\n") << Name(step);
  }
}

TEST_F(SettingsFile, ThePerUserFileWinsOnceItExists) {
  fs.files[kAt.besideExe] = "[Section]\r\n\x89\xE6\x91\x9C\xC1\xAA\xDD\xBC\xDE= 7\r\n";
  fs.files[kAt.perUser] = "[Section]\r\n\x89\xE6\x91\x9C\xC1\xAA\xDD\xBC\xDE= 3\r\n";
  Settings read;
  LoadSettingsFile(fs, kAt, kCodec, kKeepAny, read);
  EXPECT_EQ(read.RandomOrder, 3);
  ASSERT_EQ(SaveSettingsFile(fs, kAt, kCodec, Sample()), SaveResult::Saved);
  EXPECT_EQ(fs.files.at(kAt.besideExe), "[Section]\r\n\x89\xE6\x91\x9C\xC1\xAA\xDD\xBC\xDE= 7\r\n");
  const std::string start = "[Section]\r\n\x89\xE6\x91\x9C\xC1\xAA\xDD\xBC\xDE= 1\r\n";
  EXPECT_EQ(fs.files.at(kAt.perUser).substr(0, start.size()), start);
}

TEST_F(SettingsFile, AValueCodePage932CannotHoldIsNeverStored) {
  fs.files[kAt.besideExe] = "[Section]\r\n";
  fs.folders = {u"U:\\AppData", u"P:\\Saver"};
  const std::u16string loneSurrogate = {u'C', u':', char16_t(0xD800), u'x'};
  for (const std::u16string folder : {std::u16string(u"C:\\caf\u00E9"), std::u16string(u"C:\\\U0001F600"),
                                      loneSurrogate, std::u16string(u"C:\\\u00A5")}) {
    Settings s = Sample();
    s.PictureFolder = folder;
    EXPECT_EQ(SaveSettingsFile(fs, kAt, kCodec, s), SaveResult::Unstorable);
    EXPECT_EQ(fs.files.size(), 1u);
    EXPECT_EQ(fs.files.at(kAt.besideExe), "[Section]\r\n");
    EXPECT_FALSE(fs.folders.count(u"U:\\AppData\\Sorvane"));  // no fallback either
  }
}

TEST_F(SettingsFile, AFolderWithALineBreakIsRefused) {
  Settings s = Sample();
  s.PictureFolder = u"C:\\a\r\n\u753B\u50CF\uFF81\uFF6A\uFF9D\uFF7C\uFF9E= 5";
  EXPECT_EQ(SaveSettingsFile(fs, kAt, kCodec, s), SaveResult::Unstorable);
  EXPECT_TRUE(fs.files.empty());
}

TEST_F(SettingsFile, NoFileReadsAsTheDefaults) {
  Settings s;
  LoadSettingsFile(fs, kAt, kCodec, kKeepAny, s);
  EXPECT_EQ(s.SizeMode, 1);
  EXPECT_EQ(s.EmergeCuts, 20);
  EXPECT_EQ(s.EmergeDegree, 100);
  EXPECT_EQ(s.PictureFolder, u"");
}

TEST_F(SettingsFile, ALongFolderComesBackWhole) {
  Settings s = Sample();
  s.PictureFolder = u"C:\\" + std::u16string(300, u'写') + u"\\" + std::u16string(300, u'a');
  ASSERT_EQ(SaveSettingsFile(fs, kAt, kCodec, s), SaveResult::Saved);
  Settings back;
  LoadSettingsFile(fs, kAt, kCodec, kKeepAny, back);
  EXPECT_EQ(back.PictureFolder, s.PictureFolder);
}
