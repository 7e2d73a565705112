/*
 * Runs the system file lister and the folder scan against real files, because names, attributes,
 * long paths and drive roots depend on what Windows reports. Most tests make a temporary folder,
 * fill it through helpers that report failures, and compare the result with what was created.
 * ListAll shows what one pattern and mask admit, and Scan shows what the whole picture scan makes
 * of a folder. Cleanup sits in destructors, so an assertion that leaves a test early still removes
 * its files.
 */
#include "platform/file_lister_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "pictures/folder_scan.h"
#include "platform/handles_win.h"
#include "platform/text_win.h"

using namespace sorvane;

namespace {

// One flag per kind of picture, all switched on. The first stands for bitmaps, which the drive
// root test asks for alone.
constexpr int16_t kAllKinds[5] = {1, 1, 1, 1, 1};

// Turns a test's UTF-16 path into the wide form Windows calls take, usable beyond MAX_PATH too.
std::wstring Long(const std::u16string& path) { return ExtendedLengthPath(ToWide(path)); }

// Works from the inside out, since RemoveDirectoryW takes only empty folders. A folder that does
// not exist is no problem: the search finds nothing and the last call fails unnoticed.
void RemoveTree(const std::wstring& dir) {
  WIN32_FIND_DATAW data;
  UniqueFind find(FindFirstFileW(ExtendedLengthPath(dir + L"\\*").c_str(), &data));
  if (find) {
    do {
      const std::wstring name = data.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring child = dir + L"\\" + name;
      // DeleteFileW refuses read-only files, and the attribute test makes one, so the attributes
      // are cleared first. The choice below still uses those from the find data.
      SetFileAttributesW(ExtendedLengthPath(child).c_str(), FILE_ATTRIBUTE_NORMAL);
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(child);
      else
        DeleteFileW(ExtendedLengthPath(child).c_str());
    } while (FindNextFileW(find.get(), &data));
  }
  // An open search keeps the folder in use, so it has to end before the folder is removed.
  find.reset();
  RemoveDirectoryW(ExtendedLengthPath(dir).c_str());
}

// A fresh folder under the temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    wchar_t temp[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    // The process id keeps test runs going on at the same time apart, and the serial number keeps
    // apart the folders of one run.
    static int serial = 0;
    // GetTempPathW ends its path with a backslash, so the name is joined on directly.
    path = FromWide(std::wstring_view(temp, n)) + u"sorvane_lister_" +
           FromWide(std::to_wstring(GetCurrentProcessId())) + u"_" + FromWide(std::to_wstring(++serial));
    // An earlier process with the same id may have left a folder of this name behind.
    RemoveTree(ToWide(path));
    CreateDirectoryW(Long(path).c_str(), nullptr);
  }
  ~TempFolder() { RemoveTree(ToWide(path)); }
  // A copy would remove the folder while the other object still uses it.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::u16string path;  // no trailing backslash
};

::testing::AssertionResult MakeFile(const std::u16string& path, DWORD attributes = FILE_ATTRIBUTE_NORMAL) {
  // CREATE_NEW fails when the name is taken, so a clash is reported instead of an old file being
  // reused. The file stays empty; these tests need only its name and attributes.
  UniqueFile file(CreateFileW(Long(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                              nullptr));
  if (!file) return ::testing::AssertionFailure() << "CreateFileW failed: " << GetLastError();
  file.reset();
  if (attributes != FILE_ATTRIBUTE_NORMAL && !SetFileAttributesW(Long(path).c_str(), attributes))
    return ::testing::AssertionFailure() << "SetFileAttributesW failed: " << GetLastError();
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult MakeFolder(const std::u16string& path) {
  // Makes one level only, so nested folders have to be made from the outermost in.
  if (CreateDirectoryW(Long(path).c_str(), nullptr)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "CreateDirectoryW failed: " << GetLastError();
}

// Gathers name and attributes of each entry that the pattern and mask let through. An empty map
// can mean either no match or a failed listing; ok tells the two apart.
std::map<std::u16string, uint32_t> ListAll(const std::u16string& pattern, uint32_t mask, bool* ok = nullptr) {
  std::map<std::u16string, uint32_t> found;
  const bool listed = SystemFileLister().List(pattern, mask, [&](const ListedEntry& e) {
    // emplace reports false for a name already in the map, so a repeated entry fails the test
    // instead of vanishing in it.
    EXPECT_TRUE(found.emplace(e.name, e.attributes).second) << "listed twice";
    return true;
  });
  if (ok) *ok = listed;
  return found;
}

std::vector<std::u16string> Scan(const std::u16string& folder, KindFlags kinds = kAllKinds) {
  PictureList list;
  ScanPictureFolder(folder, kinds, {}, list, SystemFileLister());
  // The list counts from 1: with a count of 2 the paths are files[1] and files[2], and slot 0 is
  // skipped.
  return {list.files.begin() + 1, list.files.begin() + 1 + list.count};
}

bool Exists(const std::u16string& path) { return GetFileAttributesW(Long(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

TEST(SystemFileLister, NamesOutsideTheCodePageComeBackWhole) {
  TempFolder dir;
  // The emoji takes two UTF-16 units, and the other names mix Japanese and accented letters, so a
  // detour through narrow text would likely damage some of them.
  const std::u16string names[] = {u"写真の名前.jpg", u"😀 smile.bmp", u"café crème.gif", u"ｱｲｳ表ソ.wmf"};
  for (const auto& name : names) ASSERT_TRUE(MakeFile(dir.path + u"\\" + name));

  std::vector<std::u16string> expected;
  for (const auto& name : names) expected.push_back(dir.path + u"\\" + name);
  // Order is compared as well as content; the expected paths are sorted by UTF-16 code unit.
  std::sort(expected.begin(), expected.end());
  const auto listed = Scan(dir.path);
  EXPECT_EQ(listed, expected);
  for (const auto& path : listed) EXPECT_TRUE(Exists(path));
}

TEST(SystemFileLister, AttributesComeFromTheFindDataAndTheMaskAdmitsAsTheToolkitDid) {
  TempFolder dir;
  // Read-only never keeps a file out. Hidden and system files need their own bit in the mask, so a
  // file with both appears only under mask 6.
  struct Case { const char16_t* name; DWORD set; bool withMask0, withMask2, withMask4; };
  const Case cases[] = {
      {u"plain.bmp", FILE_ATTRIBUTE_NORMAL, true, true, true},
      {u"readonly.bmp", FILE_ATTRIBUTE_READONLY, true, true, true},
      {u"hidden.bmp", FILE_ATTRIBUTE_HIDDEN, false, true, false},
      {u"system.bmp", FILE_ATTRIBUTE_SYSTEM, false, false, true},
      {u"both.bmp", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, false, false, false},
  };
  for (const Case& c : cases) ASSERT_TRUE(MakeFile(dir.path + u"\\" + c.name, c.set));

  const auto mask0 = ListAll(dir.path + u"\\*.bmp", 0);
  const auto mask2 = ListAll(dir.path + u"\\*.bmp", kAttrHidden);
  const auto mask4 = ListAll(dir.path + u"\\*.bmp", kAttrSystem);
  const auto mask6 = ListAll(dir.path + u"\\*.bmp", kAttrHidden | kAttrSystem);
  for (const Case& c : cases) {
    SCOPED_TRACE(ToWide(c.name).size());
    EXPECT_EQ(mask0.count(c.name), size_t(c.withMask0));
    EXPECT_EQ(mask2.count(c.name), size_t(c.withMask2));
    EXPECT_EQ(mask4.count(c.name), size_t(c.withMask4));
    ASSERT_EQ(mask6.count(c.name), 1u);
    // Compared with the disk rather than with the value set, because the system may add bits such
    // as archive.
    const DWORD onDisk = GetFileAttributesW(Long(dir.path + u"\\" + c.name).c_str());
    EXPECT_EQ(mask6.at(c.name), onDisk);
    // FILE_ATTRIBUTE_NORMAL is valid only by itself and disappears once another bit is set, so it
    // cannot be looked for.
    if (c.set != FILE_ATTRIBUTE_NORMAL) { EXPECT_EQ(mask6.at(c.name) & c.set, c.set); }
  }
  // The archive bit that the system sets on new files decides which pass finds them.
  const auto listed = Scan(dir.path);
  for (const Case& c : cases) {
    // The values stand for no attributes, archive and read-only. The expectation is worked out
    // from the attributes really found, and a count of 1 also shows that no two passes list the
    // same file.
    const bool exact = HasExactAttributes(mask6.at(c.name), 0) || HasExactAttributes(mask6.at(c.name), 32) ||
                       HasExactAttributes(mask6.at(c.name), 1);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), dir.path + u"\\" + c.name), int(exact));
  }
  // Stated outright, so that these two do not rest on the calculation above.
  EXPECT_EQ(std::count(listed.begin(), listed.end(), dir.path + u"\\hidden.bmp"), 0);
  EXPECT_EQ(std::count(listed.begin(), listed.end(), dir.path + u"\\system.bmp"), 0);
}

TEST(SystemFileLister, DirectoryNamedLikeAPictureOnlyWithTheDirectoryMask) {
  TempFolder dir;
  ASSERT_TRUE(MakeFolder(dir.path + u"\\x.jpg"));
  ASSERT_TRUE(MakeFile(dir.path + u"\\y.jpg"));
  // Neither the empty mask nor the read-only and archive bits let a folder in, although its name
  // fits the pattern.
  for (const uint32_t mask : {0u, 1u, 32u})
    EXPECT_EQ(ListAll(dir.path + u"\\*.jpg", mask).count(u"x.jpg"), 0u) << mask;
  const auto withDirs = ListAll(dir.path + u"\\*.jpg", kAttrDirectory);
  ASSERT_EQ(withDirs.count(u"x.jpg"), 1u);
  // The directory bit is what lets a caller tell this entry from a picture file.
  EXPECT_NE(withDirs.at(u"x.jpg") & kAttrDirectory, 0u);
  EXPECT_EQ(Scan(dir.path), std::vector<std::u16string>{dir.path + u"\\y.jpg"});
}

TEST(SystemFileLister, MissingFolderFailsAndNoMatchIsNotAFailure) {
  TempFolder dir;
  // Before each of the two listings ok holds the opposite of the expected result, so a listing
  // that left it alone would fail.
  bool ok = true;
  EXPECT_TRUE(ListAll(dir.path + u"\\nothere\\*.bmp", 0, &ok).empty());
  EXPECT_FALSE(ok);
  EXPECT_TRUE(ListAll(dir.path + u"\\*.bmp", 0, &ok).empty());
  EXPECT_TRUE(ok);
  EXPECT_TRUE(FolderExists(dir.path, SystemFileLister()));  // "." and ".."
  EXPECT_FALSE(FolderExists(dir.path + u"\\nothere", SystemFileLister()));
  ASSERT_TRUE(MakeFile(dir.path + u"\\file.bmp"));
  EXPECT_FALSE(FolderExists(dir.path + u"\\file.bmp", SystemFileLister()));
}

TEST(SystemFileLister, PathsBeyondMaxPath) {
  TempFolder dir;
  std::u16string folder = dir.path;
  // Each level adds 39 units while depth has one digit, so the path passes MAX_PATH after several
  // levels while each single name stays well below the limit of 255.
  for (int depth = 0; folder.size() < 400; ++depth) {
    folder += u"\\深い階層のフォルダ_" + FromWide(std::to_wstring(depth)) + u"_abcdefghijklmnopqrstuvwxyz";
    ASSERT_TRUE(MakeFolder(folder));
  }
  ASSERT_TRUE(MakeFile(folder + u"\\遠い.jpg"));
  ASSERT_TRUE(MakeFile(folder + u"\\near.bmp"));

  EXPECT_TRUE(FolderExists(folder, SystemFileLister()));
  const auto listed = Scan(folder);
  // near.bmp comes first because Latin letters have lower code units than kanji.
  EXPECT_EQ(listed, (std::vector<std::u16string>{folder + u"\\near.bmp", folder + u"\\遠い.jpg"}));
  for (const auto& path : listed) EXPECT_TRUE(Exists(path));
  // A trailing backslash doubles at the joint, also on a long path.
  EXPECT_EQ(Scan(folder + u"\\").size(), 2u);
}

TEST(ExtendedLengthPath, OnlyLongPathsGetThePrefixAndTheirFullForm) {
  // 300 characters already exceed MAX_PATH, so each path containing this counts as long.
  const std::wstring tail(300, L'a');
  struct Case { std::wstring in, out; };
  const Case cases[] = {
      {L"C:\\Pics\\*.bmp", L"C:\\Pics\\*.bmp"},
      {L"C:\\Pics\\\\*.bmp", L"C:\\Pics\\\\*.bmp"},
      {L"C:\\" + tail + L"\\\\*.bmp", L"\\\\?\\C:\\" + tail + L"\\*.bmp"},
      {L"C:\\" + tail + L"\\.\\x\\..\\*.jpg", L"\\\\?\\C:\\" + tail + L"\\*.jpg"},
      {L"C:/" + tail + L"/*.jpg", L"\\\\?\\C:\\" + tail + L"\\*.jpg"},
      {L"\\\\server\\share\\" + tail, L"\\\\?\\UNC\\server\\share\\" + tail},
      {L"\\\\?\\C:\\" + tail, L"\\\\?\\C:\\" + tail},
  };
  for (const Case& c : cases) EXPECT_EQ(ExtendedLengthPath(c.in), c.out) << "case " << (&c - cases);
}

TEST(SystemFileLister, FolderTextEndingInBackslashKeepsTheDoubledJoint) {
  TempFolder dir;
  ASSERT_TRUE(MakeFile(dir.path + u"\\a.bmp"));
  const auto listed = Scan(dir.path + u"\\");
  // The scan adds its own backslash to the folder text even when one is there. Windows reads the
  // pair as one separator, so the path still opens.
  ASSERT_EQ(listed, std::vector<std::u16string>{dir.path + u"\\\\a.bmp"});
  EXPECT_TRUE(Exists(listed[0]));
}

TEST(SystemFileLister, DriveRoot) {
  // A root lists no "." or "..": FolderExists rests on its real entries.
  EXPECT_EQ(ListAll(u"C:\\*.*", kAttrDirectory).count(u"."), 0u);
  EXPECT_TRUE(FolderExists(u"C:\\", SystemFileLister()));
  EXPECT_TRUE(FolderExists(u"C:", SystemFileLister()));

  const std::u16string name = u"sorvane_root_" + FromWide(std::to_wstring(GetCurrentProcessId())) + u".bmp";
  // Writing to the root often needs raised rights, so a refusal skips the rest instead of failing.
  if (!MakeFile(u"C:\\" + name)) GTEST_SKIP() << "the drive root cannot be written here";
  // Deletes the file however the test ends. It is set up only after the file was made, so a
  // skipped test deletes nothing.
  struct Remove {
    std::wstring path;
    ~Remove() { DeleteFileW(path.c_str()); }
  } remove{L"C:\\" + ToWide(name)};
  const int16_t bmpOnly[5] = {1, 0, 0, 0, 0};
  const auto listed = Scan(u"C:\\", bmpOnly);
  // The root may hold other bitmaps, so only this file is counted. Its path has a doubled
  // backslash because the folder text ends in one.
  EXPECT_EQ(std::count(listed.begin(), listed.end(), u"C:\\\\" + name), 1);
  EXPECT_TRUE(Exists(u"C:\\\\" + name));
}

TEST(SystemFileLister, ManyFilesEachListedOnce) {
  TempFolder dir;
  constexpr int kFiles = 1500;
  for (int i = 0; i < kFiles; ++i) ASSERT_TRUE(MakeFile(dir.path + u"\\p" + FromWide(std::to_wstring(i)) + u".jpg"));
  // ListAll fails by itself on a repeated name, so the size here shows that none is missing.
  EXPECT_EQ(ListAll(dir.path + u"\\*.jpg", 0).size(), size_t(kFiles));
  EXPECT_EQ(Scan(dir.path).size(), size_t(kFiles));
}

TEST(SystemFileLister, JpegFilesNamedJpegInAnyCaseAreScannedOnceEach) {
  TempFolder dir;
  const std::u16string names[] = {u"IMG_0001.jpeg", u"IMG_0002.JPEG", u"IMG_0003.Jpeg", u"IMG_0004.jpg",
                                  u"IMG_0005.JPG", u"long name with spaces.jpeg"};
  for (const auto& name : names) ASSERT_TRUE(MakeFile(dir.path + u"\\" + name));
  // Has .jpeg inside its name but not at the end, so it must stay out of the result.
  ASSERT_TRUE(MakeFile(dir.path + u"\\notes.jpeg.txt"));
  std::vector<std::u16string> expected;
  for (const auto& name : names) expected.push_back(dir.path + u"\\" + name);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Scan(dir.path), expected);
  // Whatever short names the system gives them, "*.jpg" and "*.jpeg" together name each file once.
  std::map<std::u16string, int> seen;
  for (const char16_t* p : {u"\\*.jpg", u"\\*.jpeg"})
    for (const auto& [name, attributes] : ListAll(dir.path + p, 0)) ++seen[name];
  // Asks only that one of the two patterns finds each name; that the scan gives each file once is
  // settled by the comparison above.
  for (const auto& name : names) EXPECT_GE(seen[name], 1) << std::string(name.begin(), name.end());
}
