/*
 * Pins down how a path is sorted into a picture kind: only the last extension of the final path
 * component counts, in either case, and whatever is not listed, even an empty path, falls to
 * Imaging.
 */
#include "pictures/picture_kinds.h"

#include <gtest/gtest.h>

#include <string>

namespace sorvane {
namespace {

TEST(PictureKinds, TheExtensionDecidesTheKind) {
  const struct {
    std::u16string path;
    PictureKind kind;
  } cases[] = {
      {u"C:\\Pics\\a.bmp", PictureKind::Bmp},      {u"C:\\Pics\\a.GIF", PictureKind::Gif},
      {u"C:\\Pics\\a.jpg", PictureKind::Jpeg},     {u"C:\\Pics\\a.JPeg", PictureKind::Jpeg},
      {u"C:\\Pics\\a.wmf", PictureKind::Wmf},      {u"C:\\Pics\\a.png", PictureKind::Imaging},
      {u"C:\\Pics\\a.tiff", PictureKind::Imaging}, {u"C:\\Pics\\a.bmp.png", PictureKind::Imaging},
      {u"C:\\Pics\\a.png.bmp", PictureKind::Bmp},  {u"C:\\Pics.bmp\\a", PictureKind::Imaging},
      {u"a", PictureKind::Imaging},                {u"", PictureKind::Imaging},
      {u"C:\\Pics\\a.jp", PictureKind::Imaging},   {u"C:\\Pics\\a.jpgx", PictureKind::Imaging},
  };
  // Narrowing each char16_t to char for the message loses nothing only while the table's paths
  // stay ASCII.
  for (const auto& c : cases)
    EXPECT_EQ(KindOfPath(c.path), c.kind) << std::string(c.path.begin(), c.path.end());
}

TEST(PictureKinds, OnlyTheListedKindsExtensionsAreListed) {
  for (const auto* ext : {u".bmp", u".BMP", u".gif", u".jpg", u".jpeg", u".JPEG", u".wmf"})
    EXPECT_TRUE(IsListedExtension(ext));
  // The dot is part of the match, so "bmp" fails, as does the mere prefix ".bm".
  for (const auto* ext : {u".png", u".tif", u".dib", u".jfif", u".emf", u"bmp", u"", u".bm"})
    EXPECT_FALSE(IsListedExtension(ext));
}

}  // namespace
}  // namespace sorvane
