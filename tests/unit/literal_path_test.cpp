#include "base/literal_path.h"

#include <gtest/gtest.h>

using namespace sorvane;

TEST(LiteralPath, ListedFilesGetThePrefix) {
  struct Case { const char16_t* path; std::optional<std::u16string> literal; };
  // Forms that Windows would otherwise normalise are refused: "..", ".", a "/" and a folder name
  // ending in a dot or blank.
  const Case cases[] = {
      {u"C:\\Pics\\a.jpg", u"\\\\?\\C:\\Pics\\a.jpg"},
      {u"C:\\Pics\\con.jpg", u"\\\\?\\C:\\Pics\\con.jpg"},
      {u"C:\\\\a.bmp", u"\\\\?\\C:\\a.bmp"},  // a drive root chosen as C:\ doubles the separator
      {u"d:\\写真\\夕日 .jpg", u"\\\\?\\d:\\写真\\夕日 .jpg"},
      {u"\\\\server\\share\\a.gif", u"\\\\?\\UNC\\server\\share\\a.gif"},
      {u"Pics\\a.jpg", std::nullopt},
      {u"C:Pics\\a.jpg", std::nullopt},
      {u"C:\\Pics\\..\\a.jpg", std::nullopt},
      {u"C:\\Pics\\.\\a.jpg", std::nullopt},
      {u"C:\\Pics.\\a.jpg", std::nullopt},
      {u"C:\\Pics \\a.jpg", std::nullopt},
      {u"C:/Pics/a.jpg", std::nullopt},
      {u"\\\\?\\C:\\a.jpg", std::nullopt},
      {u"\\\\.\\con", std::nullopt},
      {u"C:\\Pics\\", std::nullopt},
      {u"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(LiteralPathOf(c.path), c.literal) << "case " << (&c - cases);
}

TEST(LiteralPath, LongPathsStayWhole) {
  std::u16string path = u"C:\\";
  // 40 times 12 characters make 494 with the rest, well past MAX_PATH (260).
  for (int i = 0; i < 40; ++i) path += u"folder-name\\";
  path += u"picture.bmp";
  const auto literal = LiteralPathOf(path);
  ASSERT_TRUE(literal);
  EXPECT_EQ(*literal, u"\\\\?\\" + path);
}
