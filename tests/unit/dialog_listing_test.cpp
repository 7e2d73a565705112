/*
 * Runs ListFolderForDialog over fake folders and checks which files it lists, in what order, and
 * which searches it makes to get there. A Recorder collects the running counts and the error texts
 * through the events, and can ask the listing to stop. FakeFolders records the searches and can be
 * told to fail a pattern. The patterns of the imaging kind are passed as an empty list throughout,
 * so only the classic kinds are searched.
 */
#include "dialog/dialog_listing.h"

#include <gtest/gtest.h>

#include "unit/fake_file_lister.h"

using namespace sorvane;
using namespace sorvane::dialog;
using sorvane::testing::FakeFolders;

namespace {

using sorvane::testing::kAllKinds;

// The callbacks made by Events() capture this, so the Recorder must outlive the listing that uses
// them.
struct Recorder {
  std::vector<int16_t> counts;
  std::vector<std::u16string> reports;
  int stopAfter = -1;
  ListingEvents Events() {
    ListingEvents e;
    e.fileAdded = [this](int16_t n) {
      counts.push_back(n);
      // Returning false asks the listing to end. With stopAfter at 2, the first file returns true
      // and the second false; a negative value never stops.
      return stopAfter < 0 || n < stopAfter;
    };
    e.report = [this](const std::u16string& m) { reports.push_back(m); };
    return e;
  }
};

TEST(DialogListing, ThreePassesOfExactAttributesOverTheEnabledKindsInFoundOrder) {
  FakeFolders fs;
  fs.Add(u"D:\\p", u"z.bmp", 0);
  fs.Add(u"D:\\p", u"a.jpg", 32);
  fs.Add(u"D:\\p", u"m.gif", 1);
  fs.Add(u"D:\\p", u"b.bmp", 32);
  fs.Add(u"D:\\p", u"ra.bmp", 33);      // read-only and archive: never listed
  fs.Add(u"D:\\p", u"h.gif", 34);       // hidden
  fs.Add(u"D:\\p", u"s.jpg", 36);       // system
  fs.Add(u"D:\\p", u"d.bmp", 16);       // a folder named like a picture
  fs.Add(u"D:\\p", u"c.wmf", 32 | 128); // the normal bit does not count
  fs.Add(u"D:\\p", u"n.txt", 32);
  Recorder rec;
  // The odd start value shows that the listing sets this itself; it is left at 1, the attribute of
  // the files found last.
  int16_t attrPass = 99;
  const auto files = ListFolderForDialog(u"D:\\p", kAllKinds, {}, attrPass, fs, rec.Events());
  // Files with attribute 0 come first (z.bmp), then 32 (b.bmp, a.jpg, c.wmf), then 1 (m.gif).
  // Within a pass the order is that of the patterns, not of the names.
  const std::vector<std::u16string> want = {u"D:\\p\\z.bmp", u"D:\\p\\b.bmp", u"D:\\p\\a.jpg", u"D:\\p\\c.wmf",
                                            u"D:\\p\\m.gif"};
  EXPECT_EQ(files, want);
  EXPECT_EQ(rec.counts, (std::vector<int16_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(attrPass, 1);
  EXPECT_TRUE(rec.reports.empty());
  std::vector<std::u16string> patterns;
  // Three passes over five patterns make 15 searches, and their order is checked too.
  for (int pass = 0; pass < 3; ++pass)
    for (const char16_t* p : {u"D:\\p\\*.bmp", u"D:\\p\\*.gif", u"D:\\p\\*.jpg", u"D:\\p\\*.jpeg", u"D:\\p\\*.wmf"})
      patterns.push_back(p);
  EXPECT_EQ(fs.Patterns(), patterns);
}

TEST(DialogListing, JpegFilesNamedJpegCountOnceInTheSamePasses) {
  FakeFolders fs;
  fs.Add(u"D:\\p", u"IMG_0002.JPEG", 32);
  fs.Add(u"D:\\p", u"a.jpg", 32);
  fs.Add(u"D:\\p", u"IMG_0001.jpeg", 1);
  fs.Add(u"D:\\p", u"photo.jpeg", 32, u"PHOTO.JPG");  // both patterns match it
  Recorder rec;
  int16_t attrPass = 0;
  const auto files = ListFolderForDialog(u"D:\\p", kAllKinds, {}, attrPass, fs, rec.Events());
  // The pass for 32 finds a.jpg and photo.jpeg through *.jpg, the latter by its short name, then
  // adds IMG_0002.JPEG through *.jpeg without repeating photo.jpeg. IMG_0001.jpeg has attribute 1
  // and waits for the last pass.
  EXPECT_EQ(files, (std::vector<std::u16string>{u"D:\\p\\a.jpg", u"D:\\p\\photo.jpeg", u"D:\\p\\IMG_0002.JPEG",
                                                u"D:\\p\\IMG_0001.jpeg"}));
  EXPECT_EQ(rec.counts.back(), 4);
}

TEST(DialogListing, OnlyKindsFlaggedExactlyOneAreSearched) {
  FakeFolders fs;
  fs.Add(u"C:\\x", u"a.bmp");
  fs.Add(u"C:\\x", u"b.gif");
  fs.Add(u"C:\\x", u"c.jpg");
  fs.Add(u"C:\\x", u"d.wmf");
  // Neither -1 nor 2 counts as on. The fifth kind is on, but without patterns it adds no search.
  const int16_t kinds[kKindCount] = {0, 1, -1, 2, 1};
  Recorder rec;
  int16_t attrPass = 0;
  EXPECT_EQ(ListFolderForDialog(u"C:\\x", kinds, {}, attrPass, fs, rec.Events()),
            (std::vector<std::u16string>{u"C:\\x\\b.gif"}));
  for (const auto& p : fs.Patterns()) EXPECT_EQ(p, u"C:\\x\\*.gif");
}

TEST(DialogListing, AnEmptyFolderTextListsNothing) {
  FakeFolders fs;
  Recorder rec;
  int16_t attrPass = 5;
  EXPECT_TRUE(ListFolderForDialog(u"", kAllKinds, {}, attrPass, fs, rec.Events()).empty());
  EXPECT_TRUE(fs.calls.empty());
}

// The pattern is the folder, a backslash and the mask. A root already ends in a backslash, so both
// the search and the listed path carry two.
TEST(DialogListing, ADriveRootKeepsItsDoubledBackslash) {
  FakeFolders fs;
  fs.Add(u"C:\\", u"a.bmp");  // the fake's folder key holds the drive's own backslash
  Recorder rec;
  int16_t attrPass = 0;
  const auto files = ListFolderForDialog(u"C:\\", kAllKinds, {}, attrPass, fs, rec.Events());
  EXPECT_EQ(fs.Patterns().front(), u"C:\\\\*.bmp");
  EXPECT_EQ(files, (std::vector<std::u16string>{u"C:\\\\a.bmp"}));
}

TEST(DialogListing, AFailureIsToldOnceRetriedOnceThenSkipped) {
  FakeFolders fs;
  fs.Add(u"E:\\f", u"a.bmp");
  fs.Add(u"E:\\f", u"b.gif");
  fs.Fail(u"E:\\f\\*.bmp");      // every time
  fs.Fail(u"E:\\f\\*.jpg");      // also failing: not told again
  Recorder rec;
  int16_t attrPass = 0;
  const auto files = ListFolderForDialog(u"E:\\f", kAllKinds, {}, attrPass, fs, rec.Events());
  EXPECT_EQ(files, (std::vector<std::u16string>{u"E:\\f\\b.gif"}));
  ASSERT_EQ(rec.reports.size(), 1u);
  EXPECT_NE(rec.reports[0].find(u"E:\\f\\*.bmp"), std::u16string::npos);
  // First pass: the failing BMP pattern is tried twice (told in between); later
  // failures are skipped at once.
  const auto patterns = fs.Patterns();
  // Two tries in the first pass and one in each of the other two make 2 + 1 + 1 = 4.
  EXPECT_EQ(std::count(patterns.begin(), patterns.end(), u"E:\\f\\*.bmp"), 4);
}

TEST(DialogListing, AFailureThatClearsOnTheRetryListsTheFiles) {
  FakeFolders fs;
  fs.Add(u"E:\\f", u"a.bmp");
  // The count limits the failure to a single search, so the retry succeeds; the message has
  // already been given by then.
  fs.Fail(u"E:\\f\\*.bmp", 1);
  Recorder rec;
  int16_t attrPass = 0;
  EXPECT_EQ(ListFolderForDialog(u"E:\\f", kAllKinds, {}, attrPass, fs, rec.Events()),
            (std::vector<std::u16string>{u"E:\\f\\a.bmp"}));
  EXPECT_EQ(rec.reports.size(), 1u);
}

// The running count is an int16_t, whose largest value is 32767. The folder holds three files more
// than that, so the listing has to end before the count overflows.
TEST(DialogListing, StopsAt32767FilesWithOneMessage) {
  FakeFolders fs;
  for (int i = 0; i < 32770; ++i) {
    const std::string n = std::to_string(i) + ".bmp";
    fs.Add(u"F:\\big", std::u16string(n.begin(), n.end()));
  }
  Recorder rec;
  int16_t attrPass = 0;
  const auto files = ListFolderForDialog(u"F:\\big", kAllKinds, {}, attrPass, fs, rec.Events());
  EXPECT_EQ(files.size(), 32767u);
  EXPECT_EQ(rec.counts.back(), 32767);
  EXPECT_EQ(rec.reports.size(), 1u);
}

TEST(DialogListing, EndsWhenTheDialogAsksToStop) {
  FakeFolders fs;
  for (auto n : {u"a.bmp", u"b.bmp", u"c.bmp", u"d.gif"}) fs.Add(u"G:\\s", n, 0);
  Recorder rec;
  rec.stopAfter = 2;
  int16_t attrPass = 0;
  const auto files = ListFolderForDialog(u"G:\\s", kAllKinds, {}, attrPass, fs, rec.Events());
  EXPECT_EQ(files.size(), 2u);
  // The first search alone yields the two files, so neither the remaining patterns nor the later
  // passes are reached.
  EXPECT_EQ(fs.calls.size(), 1u);
}

// A colon ends the folder part just as a backslash does, which covers a drive-relative path such
// as C:a.bmp. Text without either is returned whole.
TEST(DialogListing, RowsShowTheNameAfterTheLastSeparator) {
  EXPECT_EQ(FileNameOf(u"C:\\Pics\\写真\\a.bmp"), u"a.bmp");
  EXPECT_EQ(FileNameOf(u"C:a.bmp"), u"a.bmp");
  EXPECT_EQ(FileNameOf(u"a.bmp"), u"a.bmp");
  EXPECT_EQ(FileNameOf(u"C:\\\\b.gif"), u"b.gif");
}

}  // namespace
