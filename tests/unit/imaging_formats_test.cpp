/*
 * Checks how the extension lists that imaging decoders declare become the search patterns of the
 * fifth picture kind. ParseDecoderExtensions splits one decoder's text into lower-case extensions
 * and drops unusable items. ImagingPatterns takes the texts of all decoders and returns sorted
 * patterns without repeats, without the classic kinds' extensions and up to a fixed limit.
 */
#include "pictures/imaging_formats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace sorvane;

namespace {

using Texts = std::vector<std::u16string>;

// For failure messages only: units beyond one byte lose their upper half.
std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

}  // namespace

TEST(ParseDecoderExtensions, TakesEveryPlainExtensionAndNothingElse) {
  struct Case { std::u16string list; Texts extensions; };
  // Parsing keeps repeats, as the second ".tif" shows; only ImagingPatterns removes them. The NUL
  // case passes the length 10, because the literal would otherwise end at the NUL and lose
  // ",.gif".
  const Case cases[] = {
      {u".png", {u".png"}},
      {u".bmp,.dib,.rle", {u".bmp", u".dib", u".rle"}},          // Windows: commas
      {u".jpg;.jpeg;.jfif", {u".jpg", u".jpeg", u".jfif"}},       // Wine: semicolons as well
      {u".tif,.tiff;.TIF", {u".tif", u".tiff", u".tif"}},         // both, upper case folded
      {u"  .HEIC , .heif\t;\r\n.hif ", {u".heic", u".heif", u".hif"}},  // blanks around items
      {u"png,.Webp", {u".png", u".webp"}},                        // a missing dot is added
      {u"", {}},
      {u",,;; ,", {}},                                            // empty items
      {u".", {}},
      {u"..png", {}},                                             // a second dot
      {u".tar.gz", {}},
      {u"*.png,.p?g,.a\\b,.a/b,.a:b,.a b", {}},                   // wildcards, separators, inner blank
      {u".ｐｎｇ,.画像", {}},                                     // not ASCII
      {u".cr2,.nef,.arw,.dng,.raf,.rw2", {u".cr2", u".nef", u".arw", u".dng", u".raf", u".rw2"}},
      {u".x_y,.a-b,.c+d", {u".x_y", u".a-b", u".c+d"}},
      {u".abcdefghijklmnop,.abcdefghijklmnopq", {u".abcdefghijklmnop"}},  // 16 letters at most
      {std::u16string(u".png\0,.gif", 10), {u".gif"}},            // a NUL is no character of a name
  };
  for (const Case& c : cases) EXPECT_EQ(ParseDecoderExtensions(c.list), c.extensions) << Narrow(c.list);
}

TEST(ImagingPatterns, WinesDecodersGiveTheirOwnFormatsSortedWithoutTheClassicKinds) {
  // What Wine's imaging component declares, decoder by decoder.
  const Texts wine = {u".gif", u".png", u".bmp,.dib,.rle", u".dds", u".jpg;.jpeg;.jfif", u".jxr;.hdp;.wdp",
                      u".tga;.tpic", u".tif;.tiff", u".ico"};
  // Of 17 extensions .gif, .bmp, .jpg and .jpeg drop out, leaving 13. A decoder is not dropped as
  // a whole: .dib, .rle and .jfif stay.
  EXPECT_EQ(ImagingPatterns(wine), (Texts{u"\\*.dds", u"\\*.dib", u"\\*.hdp", u"\\*.ico", u"\\*.jfif", u"\\*.jxr",
                                          u"\\*.png", u"\\*.rle", u"\\*.tga", u"\\*.tif", u"\\*.tiff", u"\\*.tpic",
                                          u"\\*.wdp"}));
}

TEST(ImagingPatterns, TheOrderOfDecodersAndRepeatsDoNotMatter) {
  const Texts a = {u".png", u".heic,.heif", u".webp"};
  const Texts b = {u".WEBP;.png", u" .heif ; .HEIC", u".png"};
  EXPECT_EQ(ImagingPatterns(a), ImagingPatterns(b));
  // Spelling out the result makes sure that the comparison above is not between two empty lists.
  EXPECT_EQ(ImagingPatterns(a), (Texts{u"\\*.heic", u"\\*.heif", u"\\*.png", u"\\*.webp"}));
}

TEST(ImagingPatterns, ClassicExtensionsStayWithTheirKindsInAnyCase) {
  EXPECT_TRUE(ImagingPatterns(Texts{u".BMP,.Gif;.JPG,.jpeg;.WMF"}).empty());
  // Windows' JPEG decoder also declares .jpe and .exif: those are the fifth kind's.
  EXPECT_EQ(ImagingPatterns(Texts{u".jpeg,.jpe,.jpg,.jfif,.exif"}), (Texts{u"\\*.exif", u"\\*.jfif", u"\\*.jpe"}));
}

TEST(ImagingPatterns, AHugeListIsCappedAndStaysSorted) {
  std::u16string huge;
  for (int i = 0; i < 5000; ++i) {
    std::u16string ext = u".x";
    // Writes i in base 26 with the lowest digit first: 0 gives ".x", 1 ".xb", 26 ".xab", 27
    // ".xbb". All 5000 differ, and none has more than four letters.
    for (int n = i; n; n /= 26) ext.push_back(char16_t(u'a' + n % 26));
    huge += ext + (i % 2 ? u"," : u";");
  }
  // The same text twice, so every extension also occurs as a repeat.
  const Texts patterns = ImagingPatterns(Texts{huge, huge});
  ASSERT_EQ(patterns.size(), kMaxImagingPatterns);
  EXPECT_TRUE(std::is_sorted(patterns.begin(), patterns.end()));
  // Equal patterns would be neighbours in a sorted list, so this finds any repeat.
  EXPECT_TRUE(std::adjacent_find(patterns.begin(), patterns.end()) == patterns.end());
}
