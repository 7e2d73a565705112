#include "base/folder_paths.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "unit/fake_file_lister.h"

using namespace sorvane;
using sorvane::testing::FakeFolders;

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

TEST(FolderExists, TrueWhenTheListingYieldsAnyEntry) {
  FakeFolders fs;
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
