/*
 * Checks how a folder is turned into a sorted PictureList, and which files the walk beneath that
 * scan takes. Most tests fill an in-memory FakeFolders, run ScanPictureFolder on it and compare
 * either the stored paths or the recorded listing calls, each a pattern with its mask. A scan
 * makes three passes with the masks 0, 32 and 1, and inside each pass goes through the patterns of
 * the kinds that are switched on. The order of discovery therefore differs from the order of the
 * result, which is sorted at the end. Further tests sort lists filled by hand, try the mask rule
 * alone, and run the walk with a kind table of their own.
 */
#include "pictures/folder_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "unit/fake_file_lister.h"

using namespace sorvane;

namespace {

using sorvane::testing::FakeFolders;
using sorvane::testing::kAllKinds;

// The entries in use are files[1] to files[count]. Slot 0 stays an empty string, and after a
// rescan old paths may lie beyond the count, so neither belongs in a comparison.
std::vector<std::u16string> Listed(const PictureList& list) {
  return {list.files.begin() + 1, list.files.begin() + 1 + list.count};
}

// Decimal text of a number that must not be negative. Digits are put in front, lowest first: 407
// grows as "7", "07", "407". The do loop runs once even for 0, which gives "0" rather than an
// empty name.
std::u16string Number(int n) {
  std::u16string s;
  do s.insert(s.begin(), char16_t(u'0' + n % 10)); while (n /= 10);
  return s;
}

// The exchange sort in its literal form, as the reference for the fast one.
void ExchangeSort(std::vector<std::u16string>& v) {
  // After round j, v[j] holds the smallest of the strings from j on. Equal strings are swapped
  // too, which changes nothing visible. The work grows with the square of the length, so this
  // suits short lists.
  for (size_t j = 0; j < v.size(); ++j)
    for (size_t i = j + 1; i < v.size(); ++i)
      if (v[j] >= v[i]) std::swap(v[j], v[i]);
}

}  // namespace

TEST(ListingMaskAdmits, PlainFilesAlwaysOthersOnlyWhenAskedFor) {
  struct Case { uint32_t attributes, mask; bool admitted; };
  // The bare numbers are sums of attribute bits: 33 is read-only (1) plus archive (32), and 6 is
  // hidden (2) plus system (4). Archive and read-only need no mask bit. In the last case the
  // archive bit in the mask does not help the hidden file.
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

TEST(ScanPictureFolder, ListsOnlyExactAttributesZeroArchiveAndReadOnly) {
  struct Case { std::u16string name; uint32_t attributes; bool listed; };
  // A file is taken in the pass whose mask equals its attributes within the five compared bits, so
  // 0x800 plus archive counts as 32 and is taken in the second pass. Read-only plus archive is 33,
  // which equals none of 0, 32 and 1, although the mask rule alone would admit it.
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
    // With ignoreMask set, all three passes are handed the same entries. A listed file must still
    // appear once, because its attributes can equal just one of the three pass values.
    FakeFolders fs;
    fs.ignoreMask = ignoreMask;
    for (const Case& c : cases) fs.Add(u"C:\\Pics", c.name, c.attributes);
    PictureList list;
    ScanPictureFolder(u"C:\\Pics", kAllKinds, {}, list, fs);

    std::vector<std::u16string> expected;
    for (const Case& c : cases)
      if (c.listed) expected.push_back(u"C:\\Pics\\" + c.name);
    // The cases are not in path order but the scan's result is, so the expected paths are sorted
    // by the same code unit comparison.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Listed(list), expected) << "ignoreMask " << ignoreMask;
    // The field is left at the mask of the last pass.
    EXPECT_EQ(list.attrPass, 1);
  }
}

TEST(ScanPictureFolder, PassesThenKindsInOrderWithFlagsExactlyOne) {
  struct Case { int16_t flags[kKindCount]; std::vector<std::u16string> patterns; };
  // Four values for a longer array leave the rest at 0, so the fifth kind is off in these cases.
  // JPEG is the one kind here with two patterns.
  const Case cases[] = {
      {{1, 1, 1, 1}, {u"X\\*.bmp", u"X\\*.gif", u"X\\*.jpg", u"X\\*.jpeg", u"X\\*.wmf"}},
      {{0, 1, 0, 1}, {u"X\\*.gif", u"X\\*.wmf"}},
      {{-1, 2, 1, 0}, {u"X\\*.jpg", u"X\\*.jpeg"}},  // only exactly 1 switches a kind on
      {{0, 0, 0, 0}, {}},
  };
  for (const Case& c : cases) {
    FakeFolders fs;
    // Indexing creates the folder without entries, so each listing succeeds and finds nothing.
    fs.folders[u"X"];
    PictureList list;
    ScanPictureFolder(u"X", c.flags, {}, list, fs);
    std::vector<std::pair<std::u16string, uint32_t>> expected;
    // Passes are the outer loop and patterns the inner one: the first case expects 3 x 5 = 15
    // calls, with all five patterns under mask 0 before any under 32.
    for (const uint32_t pass : {0u, 32u, 1u})
      for (const auto& p : c.patterns) expected.emplace_back(p, pass);
    EXPECT_EQ(fs.calls, expected) << "case " << (&c - cases);
    EXPECT_EQ(list.count, 0);
    // This holds for the case with all kinds off as well: the passes run to the end even when
    // there is nothing to list.
    EXPECT_EQ(list.attrPass, 1);
  }
}

TEST(ScanPictureFolder, EmptyFolderTextListsNothingAndKeepsThePass) {
  FakeFolders fs;
  // The fake would find this file under the pattern "\*.bmp", so an empty call log shows that the
  // scan returned before listing, not that a listing found nothing.
  fs.Add(u"", u"a.bmp", 0);
  PictureList list;
  // Values that a scan would change: the count must be reset to 0 even on the early return, while
  // the pass must stay at 32, not become 1.
  list.count = 3;
  list.attrPass = 32;
  ScanPictureFolder(u"", kAllKinds, {}, list, fs);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.attrPass, 32);
  EXPECT_TRUE(fs.calls.empty());
}

TEST(ScanPictureFolder, SortsByWholePathNotByKindOrPass) {
  FakeFolders fs;
  fs.Add(u"C:\\Pics", u"c.jpg", kAttrReadOnly);  // found in the last pass
  fs.Add(u"C:\\Pics", u"b.gif", kAttrArchive);
  fs.Add(u"C:\\Pics", u"B.jpg", kAttrArchive);
  fs.Add(u"C:\\Pics", u"a.bmp", 0);  // found first
  PictureList list;
  ScanPictureFolder(u"C:\\Pics", kAllKinds, {}, list, fs);
  // Found as a.bmp, b.gif, B.jpg, c.jpg. Case counts in the sort, so "B" (0x42) comes before "a"
  // (0x61).
  EXPECT_EQ(Listed(list), (std::vector<std::u16string>{u"C:\\Pics\\B.jpg", u"C:\\Pics\\a.bmp",
                                                       u"C:\\Pics\\b.gif", u"C:\\Pics\\c.jpg"}));
}

TEST(ScanPictureFolder, JoinsFolderAndPatternAsTheyAre) {
  struct Case { std::u16string folder, firstPattern, storedPath; };
  // The pattern brings its own leading backslash and nothing is trimmed, so a folder that ends in
  // one gets two, in the pattern and in the stored path alike. The fake drops trailing backslashes
  // from its keys, so both spellings reach the same files.
  const Case cases[] = {
      {u"C:\\", u"C:\\\\*.bmp", u"C:\\\\a.bmp"},  // a drive root keeps its doubled backslash
      {u"C:", u"C:\\*.bmp", u"C:\\a.bmp"},
      {u"C:\\Pics", u"C:\\Pics\\*.bmp", u"C:\\Pics\\a.bmp"},
      {u"C:\\Pics\\", u"C:\\Pics\\\\*.bmp", u"C:\\Pics\\\\a.bmp"},
  };
  for (const Case& c : cases) {
    FakeFolders fs;
    fs.Add(u"C:", u"a.bmp", 0);
    fs.Add(u"C:\\Pics", u"a.bmp", 0);
    PictureList list;
    ScanPictureFolder(c.folder, kAllKinds, {}, list, fs);
    ASSERT_FALSE(fs.calls.empty());
    EXPECT_EQ(fs.calls[0].first, c.firstPattern) << "case " << (&c - cases);
    EXPECT_EQ(Listed(list), std::vector<std::u16string>{c.storedPath}) << "case " << (&c - cases);
  }
}

TEST(ScanPictureFolder, StopsAtTheCapAndListsNothingMore) {
  FakeFolders fs;
  // 7919 shares no factor with 40000, so i * 7919 % 40000 takes each value from 0 to 39999 once:
  // the names are distinct but out of order.
  for (int i = 0; i < 40000; ++i) fs.Add(u"P", Number(i * 7919 % 40000) + u".bmp", 0);  // unsorted
  fs.Add(u"P", u"zz.gif", kAttrArchive);  // found after the cap is reached
  PictureList list;
  ScanPictureFolder(u"P", kAllKinds, {}, list, fs);
  ASSERT_EQ(list.count, kMaxPictureCount);
  EXPECT_EQ(list.files.size(), size_t(kMaxPictureCount) + 1);
  EXPECT_TRUE(std::is_sorted(list.files.begin() + 1, list.files.end()));
  // Exactly the first 32767 listed files, and the later listings still ran.
  std::vector<std::u16string> first;
  // All the .bmp files have attributes 0 and match one pattern, so the first pass meets them in
  // the order they were added. The cut is made in that order, before sorting: the list is not the
  // 32767 smallest names.
  for (int i = 0; i < kMaxPictureCount; ++i) first.push_back(u"P\\" + fs.folders[u"P"].entries[size_t(i)].name);
  std::sort(first.begin(), first.end());
  EXPECT_EQ(Listed(list), first);
  // Three passes of five patterns. The full list does not end the scan early; zz.gif is offered in
  // a later listing and not kept.
  EXPECT_EQ(fs.calls.size(), 15u);
}

TEST(ScanPictureFolder, ListingThatFailsMidwayKeepsWhatItGaveAndTheScanGoesOn) {
  FakeFolders fs;
  for (const char16_t* name : {u"1.bmp", u"2.bmp", u"3.bmp", u"4.bmp"}) fs.Add(u"P", name, 0);
  fs.Add(u"P", u"g.gif", 0);
  fs.Add(u"P", u"a.jpg", kAttrArchive);
  fs.folders[u"P"].failAfter = 2;  // each listing of P fails after two entries
  PictureList list;
  ScanPictureFolder(u"P", kAllKinds, {}, list, fs);
  // Every listing of "*.bmp" breaks off at its third match, so 3.bmp and 4.bmp are not reached in
  // any pass. The limit counts matches per listing, so the single GIF and the single JPEG still
  // come through.
  EXPECT_EQ(Listed(list), (std::vector<std::u16string>{u"P\\1.bmp", u"P\\2.bmp", u"P\\a.jpg", u"P\\g.gif"}));
}

TEST(ScanPictureFolder, JpegFilesNamedJpegInAnyCaseJoinTheSortedList) {
  FakeFolders fs;
  fs.Add(u"C:\\Cam", u"IMG_0003.JPEG", kAttrArchive);
  fs.Add(u"C:\\Cam", u"IMG_0001.jpeg", 0);
  fs.Add(u"C:\\Cam", u"IMG_0002.jpg", kAttrReadOnly);
  fs.Add(u"C:\\Cam", u"IMG_0004.Jpeg", kAttrHidden);   // hidden: never listed
  fs.Add(u"C:\\Cam", u"IMG_0005.jpegs", kAttrArchive);  // not a .jpeg name
  PictureList list;
  ScanPictureFolder(u"C:\\Cam", kAllKinds, {}, list, fs);
  EXPECT_EQ(Listed(list), (std::vector<std::u16string>{u"C:\\Cam\\IMG_0001.jpeg", u"C:\\Cam\\IMG_0002.jpg",
                                                       u"C:\\Cam\\IMG_0003.JPEG"}));
  // With the JPEG kind off, neither pattern is listed.
  const int16_t noJpeg[kKindCount] = {1, 1, 0, 1, 1};
  // The list from the first scan is used again, so this also needs the count to start over from 0.
  ScanPictureFolder(u"C:\\Cam", noJpeg, {}, list, fs);
  EXPECT_EQ(list.count, 0);
}

TEST(ScanPictureFolder, AFileBothJpegPatternsMatchIsListedOnce) {
  // A short name ending in .JPG makes "*.jpg" match a .jpeg file as well.
  FakeFolders fs;
  // In the archive pass "*.jpg" lists this file by its short name and "*.jpeg" by its long one.
  // The .JPE short name of b.jpeg below matches neither pattern, so that file is met through its
  // long name alone.
  fs.Add(u"C:\\Cam", u"photo.jpeg", kAttrArchive, u"PHOTO.JPG");
  fs.Add(u"C:\\Cam", u"photo2.jpeg", 0, u"PHOTO2.JPG");
  fs.Add(u"C:\\Cam", u"b.jpeg", kAttrArchive, u"B~1.JPE");
  PictureList list;
  ScanPictureFolder(u"C:\\Cam", kAllKinds, {}, list, fs);
  EXPECT_EQ(Listed(list), (std::vector<std::u16string>{u"C:\\Cam\\b.jpeg", u"C:\\Cam\\photo.jpeg",
                                                       u"C:\\Cam\\photo2.jpeg"}));
}

TEST(ScanPictureFolder, TheCapCountsJpegFilesOfBothNamesTogether) {
  FakeFolders fs;
  for (int i = 0; i < 20000; ++i) fs.Add(u"P", Number(i) + u".jpg", 0);
  for (int i = 0; i < 20000; ++i) fs.Add(u"P", Number(i) + u".jpeg", 0);
  PictureList list;
  ScanPictureFolder(u"P", kAllKinds, {}, list, fs);
  EXPECT_EQ(list.count, kMaxPictureCount);
  // "*.jpg" is listed first and fills 20000 places, which leaves 32767 - 20000 = 12767 for the
  // .jpeg files.
  EXPECT_EQ(std::count_if(list.files.begin() + 1, list.files.end(),
                          [](const std::u16string& f) { return f.ends_with(u".jpeg"); }),
            kMaxPictureCount - 20000);
}

TEST(ScanPictureFolder, RescanStartsEmptyAndLeavesOldEntriesUnused) {
  FakeFolders fs;
  fs.Add(u"P", u"a.bmp", 0);
  fs.Add(u"P", u"b.bmp", 0);
  PictureList list;
  ScanPictureFolder(u"P", kAllKinds, {}, list, fs);
  ASSERT_EQ(list.count, 2);

  fs.folders[u"P"].entries.clear();
  ScanPictureFolder(u"P", kAllKinds, {}, list, fs);
  EXPECT_EQ(list.count, 0);
  // A scan that finds nothing resets the count but leaves the old paths in the vector, so its size
  // does not tell how many files were found.
  EXPECT_EQ(list.files, (std::vector<std::u16string>{u"", u"P\\a.bmp", u"P\\b.bmp"}));

  fs.Add(u"P", u"c.bmp", 0);
  ScanPictureFolder(u"P", kAllKinds, {}, list, fs);
  // Once a file is stored the leftovers are gone: the vector ends right after the new entry.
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
    // Appended behind the empty slot 0 that a new list starts with, so the first path lands at
    // index 1, where the sort begins.
    list.files.insert(list.files.end(), c.in.begin(), c.in.end());
    list.count = int16_t(c.in.size());
    SortPictureList(list);
    EXPECT_EQ(Listed(list), c.out) << "case " << (&c - cases);
  }
}

TEST(SortPictureList, SameResultAsTheExchangeSortAndOnlyWithinTheCount) {
  // A fixed seed gives the same paths on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  const char16_t alphabet[] = {u'a', u'A', u'b', u'\\', u'.', u'\u3042', u'\uFF71', 0xD83D, 0xDE00};
  for (int round = 0; round < 20; ++round) {
    std::vector<std::u16string> paths(200);
    for (auto& p : paths) {
      // In odd rounds the paths differ only after a common start, as the paths of one scanned
      // folder do; in even rounds they may differ from the first unit.
      if (round % 2) p = u"D:\\写真\\";  // a folder all paths share
      // Lengths run from 0 to 5, so among 200 paths there are duplicates and, in even rounds,
      // empty strings. The two surrogate halves in the alphabet are drawn separately and can stand
      // alone.
      const size_t len = rng() % 6;
      for (size_t i = 0; i < len; ++i) p += alphabet[rng() % std::size(alphabet)];
    }
    PictureList list;
    list.files.insert(list.files.end(), paths.begin(), paths.end());
    // An empty string sorts before all others, so a sort that ran past the count would move it
    // away from the end.
    list.files.push_back(u"");  // beyond the count: must stay last
    list.count = int16_t(paths.size());
    SortPictureList(list);
    ExchangeSort(paths);
    EXPECT_EQ(Listed(list), paths);
    EXPECT_EQ(list.files.back(), u"");
    EXPECT_EQ(list.files.front(), u"");
  }
}

namespace {

// The fifth kind's patterns as Wine's imaging component gives them.
const std::vector<std::u16string> kWinePatterns = {u"\\*.dds", u"\\*.dib", u"\\*.png", u"\\*.tif", u"\\*.tiff"};

}  // namespace

TEST(ScanPictureFolder, TheFifthKindsPatternsComeAfterTheClassicKindsInEveryPass) {
  struct Case { int16_t flags[kKindCount]; std::vector<std::u16string> patterns; };
  // The imaging patterns are passed in by the caller and listed in the order given. With all five
  // kinds on that makes 5 + 5 patterns, 30 calls over the three passes.
  const Case cases[] = {
      {{1, 1, 1, 1, 1},
       {u"X\\*.bmp", u"X\\*.gif", u"X\\*.jpg", u"X\\*.jpeg", u"X\\*.wmf", u"X\\*.dds", u"X\\*.dib", u"X\\*.png",
        u"X\\*.tif", u"X\\*.tiff"}},
      {{0, 0, 1, 0, 1}, {u"X\\*.jpg", u"X\\*.jpeg", u"X\\*.dds", u"X\\*.dib", u"X\\*.png", u"X\\*.tif", u"X\\*.tiff"}},
      {{1, 0, 0, 0, 0}, {u"X\\*.bmp"}},
      {{0, 0, 0, 0, 2}, {}},  // only exactly 1, as for the classic kinds
  };
  for (const Case& c : cases) {
    FakeFolders fs;
    fs.folders[u"X"];
    PictureList list;
    ScanPictureFolder(u"X", c.flags, kWinePatterns, list, fs);
    std::vector<std::pair<std::u16string, uint32_t>> expected;
    for (const uint32_t pass : {0u, 32u, 1u})
      for (const auto& p : c.patterns) expected.emplace_back(p, pass);
    EXPECT_EQ(fs.calls, expected) << "case " << (&c - cases);
  }
}

TEST(ScanPictureFolder, PngAndTiffFilesJoinTheOneSortedList) {
  FakeFolders fs;
  fs.Add(u"C:\\P", u"c.png", 0);
  fs.Add(u"C:\\P", u"A.TIF", kAttrArchive);
  fs.Add(u"C:\\P", u"b.bmp", kAttrReadOnly);
  fs.Add(u"C:\\P", u"d.tiff", kAttrArchive);
  fs.Add(u"C:\\P", u"e.png", kAttrHidden);  // hidden: never listed
  fs.Add(u"C:\\P", u"f.webp", 0);           // no decoder declares it here
  PictureList list;
  ScanPictureFolder(u"C:\\P", kAllKinds, kWinePatterns, list, fs);
  // The order of discovery is c.png in pass 0, A.TIF and d.tiff in pass 32, b.bmp in pass 1.
  // "*.tif" matches A.TIF whatever its case, but not d.tiff, which needs its own pattern.
  EXPECT_EQ(Listed(list), (std::vector<std::u16string>{u"C:\\P\\A.TIF", u"C:\\P\\b.bmp", u"C:\\P\\c.png",
                                                       u"C:\\P\\d.tiff"}));
  const int16_t fifthOnly[kKindCount] = {0, 0, 0, 0, 1};
  ScanPictureFolder(u"C:\\P", fifthOnly, kWinePatterns, list, fs);
  EXPECT_EQ(Listed(list), (std::vector<std::u16string>{u"C:\\P\\A.TIF", u"C:\\P\\c.png", u"C:\\P\\d.tiff"}));
}

TEST(ScanPictureFolder, AFileTwoPatternsMatchCountsOnce) {
  // The system also matches short names: "*.tif" lists a.tiff (A~1.TIF), and a
  // pattern the imaging component declares may list a classic kind's file.
  FakeFolders fs;
  fs.Add(u"C:\\P", u"a.tiff", kAttrArchive, u"A~1.TIF");
  fs.Add(u"C:\\P", u"b.jpeg", kAttrArchive, u"B~1.JPE");   // JPEG's own, whatever "*.jpe" says
  fs.Add(u"C:\\P", u"c.jpeg", kAttrArchive, u"C~1.JPE");
  fs.Add(u"C:\\P", u"d.tifx", kAttrArchive, u"D~1.TIF");   // taken by its own pattern, not by "*.tif"
  fs.Add(u"C:\\P", u"e.pngold", kAttrArchive, u"E~1.PNG");  // no pattern of its own: taken once
  fs.Add(u"C:\\P", u"f.bmpx", kAttrArchive, u"F~1.BMP");   // the BMP kind took it by its short name
  // The order matters: "*.tif" is listed before "*.tiff" and "*.tifx", so a.tiff and d.tifx are
  // first met through their short names, before the pattern that fits their long names.
  const std::vector<std::u16string> patterns = {u"\\*.bmpx", u"\\*.jpe", u"\\*.png", u"\\*.tif", u"\\*.tiff",
                                                u"\\*.tifx"};
  PictureList list;
  ScanPictureFolder(u"C:\\P", kAllKinds, patterns, list, fs);
  EXPECT_EQ(Listed(list), (std::vector<std::u16string>{u"C:\\P\\a.tiff", u"C:\\P\\b.jpeg", u"C:\\P\\c.jpeg",
                                                       u"C:\\P\\d.tifx", u"C:\\P\\e.pngold", u"C:\\P\\f.bmpx"}));
  // With JPEG off the fifth kind still leaves JPEG's files alone.
  const int16_t noJpeg[kKindCount] = {1, 1, 0, 1, 1};
  ScanPictureFolder(u"C:\\P", noJpeg, patterns, list, fs);
  // The search ends at the count because paths from the first scan may still lie behind it.
  EXPECT_EQ(std::count(list.files.begin() + 1, list.files.begin() + 1 + list.count, u"C:\\P\\b.jpeg"), 0);
  // Left are a.tiff, d.tifx, e.pngold and f.bmpx. "*.jpe" still matches the short names of b.jpeg
  // and c.jpeg, but their long names belong to the JPEG kind even while it is off.
  EXPECT_EQ(list.count, 4);
}

TEST(ScanPictureFolder, TheCapHoldsAcrossEveryKind) {
  FakeFolders fs;
  for (int i = 0; i < 20000; ++i) fs.Add(u"P", Number(i) + u".bmp", 0);
  for (int i = 0; i < 20000; ++i) fs.Add(u"P", Number(i) + u".png", 0);
  PictureList list;
  ScanPictureFolder(u"P", kAllKinds, kWinePatterns, list, fs);
  EXPECT_EQ(list.count, kMaxPictureCount);
  EXPECT_EQ(std::count_if(list.files.begin() + 1, list.files.end(),
                          [](const std::u16string& f) { return f.ends_with(u".png"); }),
            kMaxPictureCount - 20000);
}

namespace {

// Keeps the paths in the order the walk reports them, unsorted, so a test can see which kind took
// a file. Found always answers Next and so never ends the walk itself.
struct FoundInOrder final : PictureWalk {
  std::vector<std::u16string> found;
  WalkStep Found(std::u16string path) override {
    found.push_back(std::move(path));
    return WalkStep::Next;
  }
};

}  // namespace

// A kind appended after the imaging kind, as a new row would be: each file once,
// whichever kind's pattern listed it first, and the imaging kind leaves the new
// kind's own names to it.
TEST(WalkPictureKinds, AKindAfterTheImagingKindTakesNoFileTwice) {
  constexpr std::u16string_view emf[] = {u"\\*.emf"};
  // The order of the rows is the order of the walk, and the flags below belong to the rows by
  // position, not by the place a kind has in the full table.
  const PictureKindRow kinds[] = {
      kPictureKinds[int(PictureKind::Bmp)],
      kPictureKinds[int(PictureKind::Imaging)],
      {KindNames::Listed, emf, u"画像種類_2", 1, KeyPlace::Appended, u"*.emf", KindDecoder::PictureLoader},
  };
  const int16_t on[] = {1, 1, 1};
  FakeFolders fs;
  // All four files have the default archive attribute and so turn up in the same pass. The order
  // of the result then depends on kinds and patterns alone.
  fs.Add(u"C:\\P", u"a.emf");
  fs.Add(u"C:\\P", u"b.emfx", kAttrArchive, u"B~1.EMF");  // the imaging kind's, and the new kind's by its short name
  fs.Add(u"C:\\P", u"c.bmpx", kAttrArchive, u"C~1.BMP");  // BMP's by its short name, and the imaging kind's
  fs.Add(u"C:\\P", u"d.png");
  const std::vector<std::u16string> imaging = {u"\\*.bmpx", u"\\*.emf", u"\\*.emfx", u"\\*.png"};
  FoundInOrder walk;
  WalkPictureKinds(kinds, on, u"C:\\P", imaging, fs, walk);
  // BMP takes c.bmpx by its short name, and the imaging kind's "*.bmpx" then skips it. The imaging
  // kind takes b.emfx and d.png but leaves a.emf, whose name fits the last row's pattern. That
  // last kind takes a.emf and skips b.emfx, which its pattern also matches by short name.
  EXPECT_EQ(walk.found, (std::vector<std::u16string>{u"C:\\P\\c.bmpx", u"C:\\P\\b.emfx", u"C:\\P\\d.png",
                                                     u"C:\\P\\a.emf"}));
}
