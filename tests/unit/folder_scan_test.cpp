#include "pictures/folder_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <utility>
#include <vector>

using namespace sorvane;

namespace {

// An in-memory listing. Folders are keyed by their text with trailing backslashes
// dropped, as the platform folds "C:\\" into "C:\". Wildcards: "*.*" matches every
// name, "*.ext" a case-insensitive suffix.
class FakeLister : public FileLister {
 public:
  struct Folder {
    std::vector<ListedEntry> entries;
    int failAfter = -1;  // the listing fails once this many entries were handed out
  };

  void Add(const std::u16string& folder, const std::u16string& name, uint32_t attributes) {
    folders[folder].entries.push_back({name, attributes});
  }

  bool List(const std::u16string& pattern, uint32_t mask,
            const std::function<bool(const ListedEntry&)>& onEntry) const override {
    calls.emplace_back(pattern, mask);
    const size_t cut = pattern.rfind(u'\\');
    if (cut == pattern.npos) return false;
    std::u16string dir = pattern.substr(0, cut);
    while (!dir.empty() && dir.back() == u'\\') dir.pop_back();
    const auto it = folders.find(dir);
    if (it == folders.end()) return false;  // no such folder
    const std::u16string wildcard = pattern.substr(cut + 1);
    int handed = 0;
    for (const ListedEntry& entry : it->second.entries) {
      if (!Matches(wildcard, entry.name)) continue;
      if (!ignoreMask && !ListingMaskAdmits(entry.attributes, mask)) continue;
      if (handed == it->second.failAfter) return false;
      ++handed;
      if (!onEntry(entry)) return true;
    }
    return true;
  }

  std::map<std::u16string, Folder> folders;
  bool ignoreMask = false;  // a listing that hands out everything, whatever the mask
  mutable std::vector<std::pair<std::u16string, uint32_t>> calls;

 private:
  static char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }
  static bool Matches(const std::u16string& wildcard, const std::u16string& name) {
    if (wildcard == u"*.*") return true;
    if (wildcard.size() < 2 || wildcard[0] != u'*') return wildcard == name;
    const std::u16string tail = wildcard.substr(1);
    return name.size() >= tail.size() &&
           std::equal(tail.begin(), tail.end(), name.end() - ptrdiff_t(tail.size()),
                      [](char16_t a, char16_t b) { return Lower(a) == Lower(b); });
  }
};

constexpr int16_t kAllKinds[4] = {1, 1, 1, 1};

std::vector<std::u16string> Listed(const PictureList& list) {
  return {list.files.begin() + 1, list.files.begin() + 1 + list.count};
}

std::u16string Number(int n) {
  std::u16string s;
  do s.insert(s.begin(), char16_t(u'0' + n % 10)); while (n /= 10);
  return s;
}

// The exchange sort in its literal form, as the reference for the fast one.
void ExchangeSort(std::vector<std::u16string>& v) {
  for (size_t j = 0; j < v.size(); ++j)
    for (size_t i = j + 1; i < v.size(); ++i)
      if (v[j] >= v[i]) std::swap(v[j], v[i]);
}

}  // namespace

TEST(ParentPath, CutsAtTheLastColonOrBackslash) {
  struct Case { std::u16string path, parent; };
  const Case cases[] = {
      {u"C:\\Pics\\*.bmp", u"C:\\Pics"},
      {u"C:\\*.bmp", u"C:"},
      {u"C:*.bmp", u"C:"},
      {u"C:\\\\*.bmp", u"C:\\"},  // only one backslash is dropped
      {u"C:\\Pics\\", u"C:\\Pics"},
      {u"\\\\server\\share\\*.jpg", u"\\\\server\\share"},
      {u"name.bmp", u""},
      {u"", u""},
      // In code page 932 the second byte of both characters is 0x5C, a backslash;
      // looking at bytes would cut inside them.
      {u"C:\\Pics\\ソ表.bmp", u"C:\\Pics"},
      {u"D:\\写真\\😀\\*.jpg", u"D:\\写真\\😀"},
  };
  for (const Case& c : cases) EXPECT_EQ(ParentPath(c.path), c.parent) << "case " << (&c - cases);
}

TEST(AddTrailingBackslash, TrimsSpacesThenEndsInOneBackslash) {
  struct Case { std::u16string path, result; };
  const Case cases[] = {
      {u"C:\\Pics", u"C:\\Pics\\"},   {u"C:\\Pics\\", u"C:\\Pics\\"}, {u"C:\\Pics   ", u"C:\\Pics\\"},
      {u"C:\\Pics\\  ", u"C:\\Pics\\"}, {u"", u"\\"},                 {u"   ", u"\\"},
      {u"C:\\", u"C:\\"},             {u"写真\u3000", u"写真\u3000\\"},  // only U+0020 is a space here
  };
  for (const Case& c : cases) EXPECT_EQ(AddTrailingBackslash(c.path), c.result) << "case " << (&c - cases);
}

TEST(ListingMaskAdmits, PlainFilesAlwaysOthersOnlyWhenAskedFor) {
  struct Case { uint32_t attributes, mask; bool admitted; };
  const Case cases[] = {
      {0, 0, true},      {kAttrReadOnly, 0, true},  {kAttrArchive, 0, true},  {33, 0, true},
      {0x80, 0, true},   {0x800 | kAttrArchive, kAttrReadOnly, true},
      {kAttrHidden, 0, false},   {kAttrHidden, kAttrHidden, true},   {kAttrSystem, kAttrHidden, false},
      {kAttrHidden | kAttrSystem, kAttrHidden, false},  {kAttrHidden | kAttrSystem, 6, true},
      {kAttrDirectory, 0, false}, {kAttrDirectory, kAttrDirectory, true},
      {kAttrDirectory | kAttrHidden, kAttrDirectory, false},  // every special bit must be asked for
      {kAttrHidden | kAttrArchive, kAttrArchive, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ListingMaskAdmits(c.attributes, c.mask), c.admitted) << "case " << (&c - cases);
}

TEST(FolderExists, TrueWhenTheListingYieldsAnyEntry) {
  FakeLister fs;
  fs.Add(u"C:\\Empty", u".", kAttrDirectory);
  fs.Add(u"C:\\Empty", u"..", kAttrDirectory);
  fs.Add(u"E:", u"System Volume Information", kAttrHidden | kAttrSystem | kAttrDirectory);
  fs.Add(u"F:", u"a.txt", kAttrArchive);
  fs.folders[u"G:"];  // a drive root without any entry

  struct Case { std::u16string path; bool exists; };
  const Case cases[] = {
      {u"C:\\Empty", true},     // lists "." and ".." for itself and its parent
      {u"C:\\Empty\\  ", true},
      {u"C:\\Missing", false},  // the listing fails
      {u"E:\\", false},         // a hidden system folder is not listed with mask 16
      {u"F:\\", true},
      {u"G:\\", false},
      {u"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(FolderExists(c.path, fs), c.exists) << "case " << (&c - cases);
  EXPECT_EQ(fs.calls[0], std::make_pair(std::u16string(u"C:\\Empty\\*.*"), kAttrDirectory));
  EXPECT_EQ(fs.calls[1].first, u"C:\\Empty\\*.*");
}

TEST(ScanPictureFolder, ListsOnlyExactAttributesZeroArchiveAndReadOnly) {
  struct Case { std::u16string name; uint32_t attributes; bool listed; };
  const Case cases[] = {
      {u"plain.bmp", 0, true},
      {u"archive.gif", kAttrArchive, true},
      {u"readonly.jpg", kAttrReadOnly, true},
      {u"ro-archive.wmf", kAttrReadOnly | kAttrArchive, false},
      {u"hidden.bmp", kAttrHidden | kAttrArchive, false},
      {u"system.bmp", kAttrSystem | kAttrArchive, false},
      {u"bare-hidden.jpg", kAttrHidden, false},
      {u"dir.jpg", kAttrDirectory, false},
      {u"dir-archive.jpg", kAttrDirectory | kAttrArchive, false},
      // Bits outside the compared five do not count: normal, compressed, not indexed.
      {u"normal.bmp", 0x80, true},
      {u"compressed.gif", 0x800 | kAttrArchive, true},
      {u"notindexed.jpg", 0x2000 | kAttrReadOnly, true},
      {u"cloud.jpg", 0x400000 | 0x400 | kAttrArchive, true},
  };
  // The exact comparison keeps entries out on its own, also when the listing
  // hands out everything.
  for (const bool ignoreMask : {false, true}) {
    FakeLister fs;
    fs.ignoreMask = ignoreMask;
    for (const Case& c : cases) fs.Add(u"C:\\Pics", c.name, c.attributes);
    PictureList list;
    ScanPictureFolder(u"C:\\Pics", kAllKinds, list, fs);

    std::vector<std::u16string> expected;
    for (const Case& c : cases)
      if (c.listed) expected.push_back(u"C:\\Pics\\" + c.name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Listed(list), expected) << "ignoreMask " << ignoreMask;
    EXPECT_EQ(list.attrPass, 1);
  }
}

TEST(ScanPictureFolder, PassesThenKindsInOrderWithFlagsExactlyOne) {
  struct Case { int16_t flags[4]; std::vector<std::u16string> patterns; };
  const Case cases[] = {
      {{1, 1, 1, 1}, {u"X\\*.bmp", u"X\\*.gif", u"X\\*.jpg", u"X\\*.wmf"}},
      {{0, 1, 0, 1}, {u"X\\*.gif", u"X\\*.wmf"}},
      {{-1, 2, 1, 0}, {u"X\\*.jpg"}},  // only exactly 1 switches a kind on
      {{0, 0, 0, 0}, {}},
  };
  for (const Case& c : cases) {
    FakeLister fs;
    fs.folders[u"X"];
    PictureList list;
    ScanPictureFolder(u"X", c.flags, list, fs);
    std::vector<std::pair<std::u16string, uint32_t>> expected;
    for (const uint32_t pass : {0u, 32u, 1u})
      for (const auto& p : c.patterns) expected.emplace_back(p, pass);
    EXPECT_EQ(fs.calls, expected) << "case " << (&c - cases);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.attrPass, 1);
  }
}

TEST(ScanPictureFolder, EmptyFolderTextListsNothingAndKeepsThePass) {
  FakeLister fs;
  fs.Add(u"", u"a.bmp", 0);
  PictureList list;
  list.count = 3;
  list.attrPass = 32;
  ScanPictureFolder(u"", kAllKinds, list, fs);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.attrPass, 32);
  EXPECT_TRUE(fs.calls.empty());
}

TEST(ScanPictureFolder, SortsByWholePathNotByKindOrPass) {
  FakeLister fs;
  fs.Add(u"C:\\Pics", u"c.jpg", kAttrReadOnly);  // found in the last pass
  fs.Add(u"C:\\Pics", u"b.gif", kAttrArchive);
  fs.Add(u"C:\\Pics", u"B.jpg", kAttrArchive);
  fs.Add(u"C:\\Pics", u"a.bmp", 0);  // found first
  PictureList list;
  ScanPictureFolder(u"C:\\Pics", kAllKinds, list, fs);
  EXPECT_EQ(Listed(list), (std::vector<std::u16string>{u"C:\\Pics\\B.jpg", u"C:\\Pics\\a.bmp",
                                                       u"C:\\Pics\\b.gif", u"C:\\Pics\\c.jpg"}));
}

TEST(ScanPictureFolder, JoinsFolderAndPatternAsTheyAre) {
  struct Case { std::u16string folder, firstPattern, storedPath; };
  const Case cases[] = {
      {u"C:\\", u"C:\\\\*.bmp", u"C:\\\\a.bmp"},  // a drive root keeps its doubled backslash
      {u"C:", u"C:\\*.bmp", u"C:\\a.bmp"},
      {u"C:\\Pics", u"C:\\Pics\\*.bmp", u"C:\\Pics\\a.bmp"},
      {u"C:\\Pics\\", u"C:\\Pics\\\\*.bmp", u"C:\\Pics\\\\a.bmp"},
  };
  for (const Case& c : cases) {
    FakeLister fs;
    fs.Add(u"C:", u"a.bmp", 0);
    fs.Add(u"C:\\Pics", u"a.bmp", 0);
    PictureList list;
    ScanPictureFolder(c.folder, kAllKinds, list, fs);
    ASSERT_FALSE(fs.calls.empty());
    EXPECT_EQ(fs.calls[0].first, c.firstPattern) << "case " << (&c - cases);
    EXPECT_EQ(Listed(list), std::vector<std::u16string>{c.storedPath}) << "case " << (&c - cases);
  }
}

TEST(ScanPictureFolder, StopsAtTheCapAndListsNothingMore) {
  FakeLister fs;
  for (int i = 0; i < 40000; ++i) fs.Add(u"P", Number(i * 7919 % 40000) + u".bmp", 0);  // unsorted
  fs.Add(u"P", u"zz.gif", kAttrArchive);  // found after the cap is reached
  PictureList list;
  ScanPictureFolder(u"P", kAllKinds, list, fs);
  ASSERT_EQ(list.count, kMaxPictureCount);
  EXPECT_EQ(list.files.size(), size_t(kMaxPictureCount) + 1);
  EXPECT_TRUE(std::is_sorted(list.files.begin() + 1, list.files.end()));
  // Exactly the first 32767 listed files, and the later listings still ran.
  std::vector<std::u16string> first;
  for (int i = 0; i < kMaxPictureCount; ++i) first.push_back(u"P\\" + fs.folders[u"P"].entries[size_t(i)].name);
  std::sort(first.begin(), first.end());
  EXPECT_EQ(Listed(list), first);
  EXPECT_EQ(fs.calls.size(), 12u);
}

TEST(ScanPictureFolder, ListingThatFailsMidwayKeepsWhatItGaveAndTheScanGoesOn) {
  FakeLister fs;
  for (const char16_t* name : {u"1.bmp", u"2.bmp", u"3.bmp", u"4.bmp"}) fs.Add(u"P", name, 0);
  fs.Add(u"P", u"g.gif", 0);
  fs.Add(u"P", u"a.jpg", kAttrArchive);
  fs.folders[u"P"].failAfter = 2;  // each listing of P fails after two entries
  PictureList list;
  ScanPictureFolder(u"P", kAllKinds, list, fs);
  EXPECT_EQ(Listed(list), (std::vector<std::u16string>{u"P\\1.bmp", u"P\\2.bmp", u"P\\a.jpg", u"P\\g.gif"}));
}

TEST(ScanPictureFolder, RescanStartsEmptyAndLeavesOldEntriesUnused) {
  FakeLister fs;
  fs.Add(u"P", u"a.bmp", 0);
  fs.Add(u"P", u"b.bmp", 0);
  PictureList list;
  ScanPictureFolder(u"P", kAllKinds, list, fs);
  ASSERT_EQ(list.count, 2);

  fs.folders[u"P"].entries.clear();
  ScanPictureFolder(u"P", kAllKinds, list, fs);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.files, (std::vector<std::u16string>{u"", u"P\\a.bmp", u"P\\b.bmp"}));

  fs.Add(u"P", u"c.bmp", 0);
  ScanPictureFolder(u"P", kAllKinds, list, fs);
  EXPECT_EQ(list.files, (std::vector<std::u16string>{u"", u"P\\c.bmp"}));
}

TEST(SortPictureList, BinaryOrderOfUtf16CodeUnits) {
  struct Case { std::vector<std::u16string> in, out; };
  const Case cases[] = {
      {{u"a", u"B", u"ab", u"A", u"b"}, {u"A", u"B", u"a", u"ab", u"b"}},
      {{u"C:\\x\\b", u"C:\\x", u"C:\\x\\"}, {u"C:\\x", u"C:\\x\\", u"C:\\x\\b"}},
      // Code units are unsigned: half-width katakana (U+FF71) after ASCII.
      {{u"\uFF71", u"z"}, {u"z", u"\uFF71"}},
      // Surrogates (U+D83D...) sort below U+FF21, unlike code-point order.
      {{u"\uFF21", u"😀"}, {u"😀", u"\uFF21"}},
      {{u"x", u"x", u"a"}, {u"a", u"x", u"x"}},
  };
  for (const Case& c : cases) {
    PictureList list;
    list.files.insert(list.files.end(), c.in.begin(), c.in.end());
    list.count = int16_t(c.in.size());
    SortPictureList(list);
    EXPECT_EQ(Listed(list), c.out) << "case " << (&c - cases);
  }
}

TEST(SortPictureList, SameResultAsTheExchangeSortAndOnlyWithinTheCount) {
  std::mt19937 rng(7);
  const char16_t alphabet[] = {u'a', u'A', u'b', u'\\', u'.', u'\u3042', u'\uFF71', 0xD83D, 0xDE00};
  for (int round = 0; round < 20; ++round) {
    std::vector<std::u16string> paths(200);
    for (auto& p : paths) {
      if (round % 2) p = u"D:\\写真\\";  // a folder all paths share
      const size_t len = rng() % 6;
      for (size_t i = 0; i < len; ++i) p += alphabet[rng() % std::size(alphabet)];
    }
    PictureList list;
    list.files.insert(list.files.end(), paths.begin(), paths.end());
    list.files.push_back(u"");  // beyond the count: must stay last
    list.count = int16_t(paths.size());
    SortPictureList(list);
    ExchangeSort(paths);
    EXPECT_EQ(Listed(list), paths);
    EXPECT_EQ(list.files.back(), u"");
    EXPECT_EQ(list.files.front(), u"");
  }
}
