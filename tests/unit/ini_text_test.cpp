/*
 * Checks FindValue, which reads one key of one section out of INI text, and WithValueSet, which
 * returns the whole text with one key written. Both hand back an optional, and a write reaches the
 * next read only when the test passes the returned text on. Tables pair input with the exact
 * result, first for reading, then for writing and refused arguments, and later tests chain the two
 * calls. Bytes are read as code page 932 unless Bytes::Utf8 is passed.
 */
#include "settings/ini_text.h"
#include "unit/printable_bytes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace std::string_literals;
using sorvane::ini::FindValue;
using sorvane::ini::WithValueSet;

namespace {

}  // namespace

TEST(IniText, ReadsValuesAsTheProfileFunctionsDo) {
  // An empty string and nullopt are different answers: "key=" holds "", while a line without "="
  // has no value. Rows with a NUL inside need the s suffix, since a plain literal would be cut
  // there on its way into std::string.
  struct Case { std::string file; std::string key; std::optional<std::string> value; };
  // Outer blanks go first, then one matching pair of quotes, so blanks inside the quotes survive
  // and a lone quote stays. In the code page 932 rows 0x83 is a lead byte: 0x83 0x41 and 0x83 0x61
  // differ just as A and a do, yet must not match, while the single-byte z after 0x83 0x41 still
  // folds to Z.
  const Case cases[] = {
      {"[Section]\r\nkey=value\r\n", "key", "value"},
      {"[Section]\nkey=value\n", "key", "value"},                     // LF-only lines
      {"[Section]\r\nkey=value", "key", "value"},                     // no final line break
      {"[SECTION]\r\nKEY=v\r\n", "Key", "v"},                         // ASCII case ignored
      {"  [Section]  \r\n \t key  =   v a l \t\r\n", "key", "v a l"},  // blanks around everything
      {"[Section]\r\nkey=  \r\n", "key", ""},
      {"[Section]\r\nkey=\"quoted\"\r\n", "key", "quoted"},
      {"[Section]\r\nkey='single'\r\n", "key", "single"},
      {"[Section]\r\nkey=\" inner \"\r\n", "key", " inner "},
      {"[Section]\r\nkey=\"\"\r\n", "key", ""},
      {"[Section]\r\nkey=\"\r\n", "key", "\""},
      {"[Section]\r\nkey=\"mixed'\r\n", "key", "\"mixed'"},
      {"[Section]\r\nkey=a\"b\"\r\n", "key", "a\"b\""},
      {"[Section]\r\nkey=''''\r\n", "key", "''"},                  // one pair only (found by fuzzing)
      {"[Section]\r\nkey=a=b\r\n", "key", "a=b"},
      {"[Section]\r\nkey\r\n", "key", std::nullopt},                  // no "=": no value
      {"[Section]\r\nkey=1\r\nkey=2\r\n", "key", "1"},                // first of duplicates
      {"[Section]\r\na=1\r\n[Section]\r\nkey=2\r\n", "key", std::nullopt},  // first section only
      {"[Other]\r\nkey=1\r\n", "key", std::nullopt},
      {"key=1\r\n[Section]\r\n", "key", std::nullopt},               // before any section
      {"[ Section ]\r\nkey=1\r\n", "key", "1"},                      // blanks inside the brackets too
      {"[Section] trailing\r\nkey=1\r\n", "key", "1"},
      {"[Section]\r\n[Broken\r\nkey=1\r\n", "key", "1"},             // not a header: the section goes on
      {"[Section]\r\n[Other]\r\nkey=1\r\n", "key", std::nullopt},
      {"\xEF\xBB\xBF[Section]\r\nkey=1\r\n", "key", "1"},            // UTF-8 byte-order mark
      {"[Section]\r\nkey=1\x1A", "key", "1"},                         // DOS end-of-file mark
      {"[Section]\r\n;key=0\r\nkey=2\r\n", "key", "2"},
      {"[Section]\r\nkey=ab\0cd\r\n"s, "key", "ab"},                  // a C string ends at NUL
      {"[Section]\rkey=1\r", "key", "1"},                             // a lone CR breaks the line too
      {"", "key", std::nullopt},
      {"\xFF\xFE\x00[\x00S\x00"s, "key", std::nullopt},
      // Code page 932: the second byte of a double-byte character is not a letter or a bracket.
      {"[Section]\r\n\x83\x61=1\r\n", "\x83\x41", std::nullopt},     // ヂ is not ア
      {"[Section]\r\n\x83\x61=1\r\n", "\x83\x61", "1"},
      {"[Section]\r\n\x83\x41z=1\r\n", "\x83\x41Z", "1"},
      {"[Section]\r\n[\x83\x5D\r\nkey=1\r\n", "key", "1"},           // "[ゾ" has no closing bracket
      {"[\x83\x5D]\r\nkey=1\r\n", "key", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FindValue(c.file, "Section", c.key), c.value) << Printable(c.file) << " / " << Printable(c.key);
}

TEST(IniText, FindsTheSectionInQuestion) {
  const std::string file = "a=0\r\n[One]\r\na=1\r\n[two]\r\na=2\r\n";
  EXPECT_EQ(FindValue(file, "one", "a"), "1");
  EXPECT_EQ(FindValue(file, " TWO ", " a "), "2");
  // An empty section name reads the keys above the first header; WithValueSet refuses the same
  // name.
  EXPECT_EQ(FindValue(file, "", "a"), "0");
  EXPECT_EQ(FindValue(file, "three", "a"), std::nullopt);
}

// An existing key keeps its line up to and including "=", and its line break; what lies between is
// replaced, so "  KEY = old  " becomes "  KEY =new". A new key goes after the section's last line
// that is not blank and ends in CR LF, even among LF or lone CR lines. A last line without a break
// gets CR LF first, and a missing section is added at the end.
TEST(IniText, WritingOneKeyKeepsEveryOtherByte) {
  struct Case { std::string before; std::string key; std::string value; std::string after; };
  // The value " 1" is stored with its blank although FindValue would trim it, so such a value does
  // not read back as written. When [Section] occurs twice, the first one gets the key even if the
  // second already has it, because only the first is read.
  const Case cases[] = {
      {"", "key", "v", "[Section]\r\nkey=v\r\n"},
      {"", "key", " 1", "[Section]\r\nkey= 1\r\n"},  // stored as given
      {"", "key", "", "[Section]\r\nkey=\r\n"},
      {"[Section]\r\nkey=old\r\nnext=1\r\n", "key", "new", "[Section]\r\nkey=new\r\nnext=1\r\n"},
      {"[Section]\n  KEY = old  \nx=1\n", "key", "new", "[Section]\n  KEY =new\nx=1\n"},
      {"[Section]\r\nkey=old", "key", "new", "[Section]\r\nkey=new"},
      {"[Section]\rkey=old\rx=1\r", "key", "new", "[Section]\rkey=new\rx=1\r"},
      {"[Section]\ra=1\r\r[Other]\r", "key", "v", "[Section]\ra=1\rkey=v\r\n\r[Other]\r"},
      {"[Section]\r\nkey\r\n", "key", "v", "[Section]\r\nkey=v\r\n"},
      {"[Section]\r\nkey=1\r\nkey=2\r\n", "key", "3", "[Section]\r\nkey=3\r\nkey=2\r\n"},
      {"[Section]\r\na=1\r\n\r\n[Other]\r\nb=2\r\n", "key", "v",
       "[Section]\r\na=1\r\nkey=v\r\n\r\n[Other]\r\nb=2\r\n"},
      {"[Section]\r\na=1", "key", "v", "[Section]\r\na=1\r\nkey=v\r\n"},
      {"[Section]", "key", "v", "[Section]\r\nkey=v\r\n"},
      {"[Section]\r\n\r\n", "key", "v", "[Section]\r\nkey=v\r\n\r\n"},
      {"[Section]\r\na=1\r\n[Section]\r\nkey=2\r\n", "key", "v",
       "[Section]\r\na=1\r\nkey=v\r\n[Section]\r\nkey=2\r\n"},
      {"[Other]\r\nb=2\r\n", "key", "v", "[Other]\r\nb=2\r\n[Section]\r\nkey=v\r\n"},
      {"[Other]\r\nb=2", "key", "v", "[Other]\r\nb=2\r\n[Section]\r\nkey=v\r\n"},
      {"[Other]\nb=2\n", "key", "v", "[Other]\nb=2\n[Section]\r\nkey=v\r\n"},
      {"; note\r\nstray=1\r\n[Section]\r\n; about\r\nkey=1\r\nunknown=x\r\n", "key", "2",
       "; note\r\nstray=1\r\n[Section]\r\n; about\r\nkey=2\r\nunknown=x\r\n"},
      {"\xEF\xBB\xBF", "key", "v", "\xEF\xBB\xBF[Section]\r\nkey=v\r\n"},
      {"\xEF\xBB\xBF[Section]\r\nkey=1\r\n", "key", "2", "\xEF\xBB\xBF[Section]\r\nkey=2\r\n"},
      {"[Section]\r\n[\x83\x5D\r\n", "key", "v", "[Section]\r\n[\x83\x5D\r\nkey=v\r\n"},
      {"garbage\xFF\x81\r\n\x00\x01"s, "key", "v", "garbage\xFF\x81\r\n\x00\x01\r\n[Section]\r\nkey=v\r\n"s},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WithValueSet(c.before, "Section", c.key, c.value), c.after) << Printable(c.before);
}

TEST(IniText, RefusesWhatCannotBeOneLine) {
  struct Case { std::string section, key, value; };
  const Case cases[] = {
      {"Section", "key", "a\r\nkey2=b"}, {"Section", "key", "a\nb"}, {"Section", "key", "a\rb"},
      {"Section", "key", "a\0b"s},       {"Section", "k=y", "v"},    {"Section", "", "v"},
      {"Section", "  ", "v"},            {"Section", "[x]", "v"},    {"Sec\ntion", "key", "v"},
      {"", "key", "v"},
  };
  // The text already holds [Section] with key=1, so a refusal can come only from the arguments.
  // The answer is nullopt, not the unchanged text.
  for (const auto& c : cases)
    EXPECT_EQ(WithValueSet("[Section]\r\nkey=1\r\n", c.section, c.key, c.value), std::nullopt)
        << Printable(c.section) << " / " << Printable(c.key) << " / " << Printable(c.value);
}

TEST(IniText, LongValuesComeBackWhole) {
  const std::string big(1 << 20, 'x');
  const auto file = WithValueSet("[Section]\r\nother=1\r\n", "Section", "key", big);
  ASSERT_TRUE(file);
  EXPECT_EQ(FindValue(*file, "Section", "key"), big);
  EXPECT_EQ(FindValue(*file, "Section", "other"), "1");
  // Replacing must drop all 1,048,576 characters of the old value, leaving no tail behind the new
  // one.
  const auto shorter = WithValueSet(*file, "Section", "key", "short");
  ASSERT_TRUE(shorter);
  EXPECT_EQ(*shorter, "[Section]\r\nother=1\r\nkey=short\r\n");
}

TEST(IniText, WrittenValuesReadBackAndLeaveOthersAlone) {
  const std::string start =
      "[Section]\n a = 1 \n\n;c\n[Other]\r\nkey=other\r\n[section]\r\nkey=dup\r\n";
  std::string file = start;
  // The order matters: "key" is added after ";c", "A" rewrites the line " a = 1 ", "new" lands
  // after "key", and the last write must replace v1 instead of adding a second line.
  const std::pair<const char*, const char*> writes[] = {{"key", "v1"}, {"A", "2"}, {"new", "x"}, {"key", "v3"}};
  for (const auto& [k, v] : writes) {
    auto next = WithValueSet(file, "Section", k, v);
    ASSERT_TRUE(next);
    file = *next;
    EXPECT_EQ(FindValue(file, "Section", k), v);
  }
  EXPECT_EQ(FindValue(file, "Other", "key"), "other");
  // ";c" is a line of the section, so new keys go after it.
  EXPECT_EQ(file, "[Section]\n a =2\n\n;c\nkey=v3\r\nnew=x\r\n[Other]\r\nkey=other\r\n[section]\r\nkey=dup\r\n");
}

// UTF-8 bytes never pair the way code page 932 lead bytes do, and UTF-16 text
// is read in its own units, with the same rules for lines, blanks and quotes.
TEST(IniText, Utf8AndUtf16ReadEveryUnitOnItsOwn) {
  using sorvane::ini::Bytes;
  struct Case { std::string file; std::string key; std::optional<std::string> cp932, utf8; };
  // In code page 932, 0xC4 stands alone but 0x81 is a lead byte that takes the next byte with it,
  // so "]" closes no header and "a" does not fold. In the third row the lead byte 0x8F comes right
  // before CR, and the line still ends there. The literals are split before "a" and "A" because a
  // hex escape would swallow those letters as digits.
  const Case cases[] = {
      {"[Section]\r\n[\xC4\x81]\r\nkey=2\r\n", "key", "2", std::nullopt},  // "[ā]" ends the section in UTF-8
      {"[Section]\r\n\xC4\x81" "a=1\r\n", "\xC4\x81" "A", std::nullopt, "1"},  // the letter after it folds
      {"[Section]\r\n\xE7\x94\xBB=\xE5\x83\x8F\r\n", "\xE7\x94\xBB", "\xE5\x83\x8F", "\xE5\x83\x8F"},
      {"\xEF\xBB\xBF[Section]\r\nkey=\" \xC3\xA9 \"\r\n", "key", " \xC3\xA9 ", " \xC3\xA9 "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindValue(c.file, "Section", c.key), c.cp932) << Printable(c.file);
    EXPECT_EQ(FindValue(c.file, "Section", c.key, Bytes::Utf8), c.utf8) << Printable(c.file);
  }
  // Read as UTF-8, the first line is the header of another section, so [Section] is missing and
  // gets appended.
  EXPECT_EQ(WithValueSet("[\xC4\x81]\r\n", "Section", "key", "v", Bytes::Utf8), "[\xC4\x81]\r\n[Section]\r\nkey=v\r\n");

  struct WideCase { std::u16string file; std::u16string key; std::optional<std::u16string> value; };
  const WideCase wide[] = {
      {u"\uFEFF[Section]\r\nkey=value\r\n", u"key", u"value"},
      {u"[SECTION]\r\n  KEY = \"v\"  \r\n", u"key", u"v"},
      {u"[Section]\r\n画像ﾁｪﾝｼﾞ= 1\r\n", u"画像ﾁｪﾝｼﾞ", u"1"},
      {u"[Section]\rkey=a\u0000b\r", u"key", u"a"},
      {u"[Section]\r\nkey=\U0001F600\r\n", u"key", u"\U0001F600"},
      {u"[Other]\r\nkey=1\r\n", u"key", std::nullopt},
  };
  for (const auto& c : wide) EXPECT_EQ(FindValue(c.file, u"Section", c.key), c.value);
  // The byte-order mark counts as no text: it stays first, and no line break is put between it and
  // the new header.
  EXPECT_EQ(WithValueSet(u"\uFEFF", u"Section", u"key", u"\u00E9"), u"\uFEFF[Section]\r\nkey=\u00E9\r\n");
  EXPECT_EQ(WithValueSet(u"[Section]\r\nKEY=old\r\nx=1", u"Section", u"key", u"new"), u"[Section]\r\nKEY=new\r\nx=1");
  EXPECT_EQ(WithValueSet(u"[Section]\r\nx=1", u"Section", u"key", u"a\nb"), std::nullopt);
}
