#include "settings/file_encoding.h"
#include "unit/printable_bytes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace sorvane;
using namespace std::string_literals;

TEST(FileEncoding, TellsTheEncodingByItsMarkOrByValidUtf8) {
  struct Case { std::string bytes; FileEncoding encoding; };
  const Case cases[] = {
      {"", FileEncoding::Cp932},
      {"[Section]\r\nkey=1\r\n", FileEncoding::Cp932},                     // ASCII alone stays code page 932
      {"[Section]\r\n\x89\xE6\x91\x9C\xC1\xAA\xDD\xBC\xDE= 1\r\n", FileEncoding::Cp932},  // 画像ﾁｪﾝｼﾞ
      {"\xB1\xB2\xB3", FileEncoding::Cp932},              // half-width katakana: continuation bytes alone
      {"\xC1\xAA", FileEncoding::Cp932},                  // ﾁｪ reads as an overlong UTF-8 form
      {"\xDE\xDF", FileEncoding::Cp932},                  // ﾞﾟ: a lead byte without its continuation
      {"x=\xE9t\xE9", FileEncoding::Cp932},               // code page 1252's é
      {"x=\xC3\xA9", FileEncoding::Utf8},                 // é
      {"x=\xE7\x94\xBB", FileEncoding::Utf8},             // 画
      {"x=\xF0\x9F\x98\x80", FileEncoding::Utf8},         // an emoji
      {"x=\xC3\xA9\xFF", FileEncoding::Cp932},            // one invalid byte spoils it
      {"x=\xED\xA0\x80", FileEncoding::Cp932},            // an encoded surrogate is not UTF-8
      {"x=\xF4\x90\x80\x80", FileEncoding::Cp932},        // past U+10FFFF
      {"x=\xE0\x80\xAF", FileEncoding::Cp932},            // overlong "/"
      {"x=\xE7\x94", FileEncoding::Cp932},                // cut short
      {"\xEF\xBB\xBF", FileEncoding::Utf8WithMark},
      // A mark before text that is code page 932 and not UTF-8 is wrong: an editor added it.
      {"\xEF\xBB\xBF[Section]\r\n\x89\xE6", FileEncoding::Cp932AfterUtf8Mark},
      {"\xEF\xBB\xBF[Section]\r\n\x89\xE6\xFF", FileEncoding::Utf8WithMark},  // neither: the mark decides
      {"\xFF\xFE", FileEncoding::Utf16LE},
      {"\xFF\xFE[\0"s, FileEncoding::Utf16LE},
      {"\xFF\xFE[", FileEncoding::Utf16LE},               // an odd count still carries the mark
      {"\xFE\xFF\0["s, FileEncoding::Utf16BE},
      {"\xFF[\0S\0"s, FileEncoding::Cp932},              // half a mark is none
      {"\xFE[\0"s, FileEncoding::Cp932},
      {"\xEF\xBB[Section]", FileEncoding::Cp932},
      {"[\0S\0e\0c\0"s, FileEncoding::Cp932},             // UTF-16 without a mark is not guessed at
  };
  for (const auto& c : cases) EXPECT_EQ(DetectFileEncoding(c.bytes), c.encoding) << Printable(c.bytes);
}

TEST(FileEncoding, Utf8BothWays) {
  struct Case { std::u16string text; std::optional<std::string> bytes; };
  const Case cases[] = {
      {u"", ""},
      {u"C:\\x", "C:\\x"},
      {u"Jos\u00E9", "Jos\xC3\xA9"},
      {u"\u0424\u043E\u0442\u043E", "\xD0\xA4\xD0\xBE\xD1\x82\xD0\xBE"},  // Фото
      {u"\u753B", "\xE7\x94\xBB"},                                          // 画
      {u"\uFF71", "\xEF\xBD\xB1"},                                          // ｱ
      {u"\U0001F600", "\xF0\x9F\x98\x80"},
      {u"\uFFFF", "\xEF\xBF\xBF"},
      {u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
      {std::u16string{u'a', char16_t(0xD800)}, std::nullopt},
      {std::u16string{char16_t(0xDC00), u'a'}, std::nullopt},
      {std::u16string{char16_t(0xDBFF), char16_t(0xD800)}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8FromUtf16(c.text), c.bytes) << Printable(c.bytes.value_or("(none)"));
    EXPECT_EQ(IsWellFormedUtf16(c.text), c.bytes.has_value());
    if (c.bytes) {
      EXPECT_EQ(Utf16FromUtf8(*c.bytes), c.text);
      EXPECT_TRUE(IsValidUtf8(*c.bytes));
    }
  }
}

TEST(FileEncoding, InvalidUtf8ReadsAsReplacementCharacters) {
  struct Case { std::string bytes; std::u16string text; };
  const Case cases[] = {
      {"a\xFF" "b", u"a\uFFFDb"},
      {"\xC3(", u"\uFFFD("},
      {"\xE7\x94", u"\uFFFD\uFFFD"},
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"\xC1\xAA", u"\uFFFD\uFFFD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf16FromUtf8(c.bytes), c.text) << Printable(c.bytes);
    EXPECT_FALSE(IsValidUtf8(c.bytes)) << Printable(c.bytes);
  }
}

TEST(FileEncoding, Utf16UnitsInEitherOrder) {
  const std::u16string units = {u'[', char16_t(0x753B), char16_t(0xD83D), char16_t(0xDE00), char16_t(0xD800)};
  const std::string little = "[\0\x3B\x75\x3D\xD8\x00\xDE\x00\xD8"s;
  const std::string big = "\0[\x75\x3B\xD8\x3D\xDE\x00\xD8\x00"s;
  EXPECT_EQ(BytesFromUnits(units, false), little);
  EXPECT_EQ(BytesFromUnits(units, true), big);
  EXPECT_EQ(UnitsFromBytes(little, false), units);  // lone surrogates kept as they are
  EXPECT_EQ(UnitsFromBytes(big, true), units);
  EXPECT_EQ(UnitsFromBytes(little + "\x41", false), units);  // half a unit is dropped
  EXPECT_EQ(UnitsFromBytes("\x41", false), u"");
}

TEST(FileEncoding, AUtf8MarkBeforeCodePage932IsAWrongMark) {
  const std::string cp932 = "[Section]\r\n\x89\xE6\x91\x9C\xC1\xAA\xDD\xBC\xDE= 1\r\n";
  EXPECT_EQ(DetectFileEncoding(std::string(kUtf8Mark) + cp932), FileEncoding::Cp932AfterUtf8Mark);
  EXPECT_EQ(DetectFileEncoding(std::string(kUtf8Mark) + "[Section]\r\nx=1\r\n"), FileEncoding::Utf8WithMark);
  // Neither UTF-8 nor code page 932: the mark is taken at its word.
  EXPECT_EQ(DetectFileEncoding(std::string(kUtf8Mark) + cp932 + "\xFF"), FileEncoding::Utf8WithMark);
  EXPECT_EQ(DetectFileEncoding(std::string(kUtf8Mark) + cp932 + "\x81"), FileEncoding::Utf8WithMark);  // half a character
  EXPECT_TRUE(IsValidCp932(cp932));
  EXPECT_FALSE(IsValidCp932("\x81\x7F"));
  EXPECT_FALSE(IsValidCp932("\xA0"));
}
