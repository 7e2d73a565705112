/*
 * Checks how settings travel between stored text and a Settings value, in both directions. Reading
 * goes through a lookup callback that ReadSettingsFrom calls once per key; here an in-memory map
 * answers it. Saving is checked on the list of key and value pairs that SettingsWrites returns, so
 * no real store is touched. Both directions rest on the number parser and formatter, which are
 * tested first and must agree with each other.
 */
#include "settings/settings.h"

#include "unit/printable_bytes.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace sorvane;

namespace {

// Keys by their position in reading order, so tables stay readable.
const std::u16string kRandom = u"画像ﾁｪﾝｼﾞ", kSize = u"画像のｻｲｽﾞ", kKind0 = u"画像種類_0",
                     kKind1 = u"画像種類_1", kKind2 = u"画像種類_2", kKind3 = u"画像種類_3", kKind4 = u"画像種類_4",
                     kFolder = u"画像のﾌｫﾙﾀﾞ", kCuts = u"浮き出るｶｯﾄ数", kDegree = u"浮き出る度合い";

// Stands in for the real store and logs each key asked for, in order, so a test can check the
// sequence of reads as well as their results.
struct Store {
  std::map<std::u16string, std::u16string> values;
  std::vector<std::u16string> asked;
  // The returned callback holds a pointer to this Store, so the Store must outlive it and stay in
  // place. An absent key yields empty text, which makes "missing" and "stored empty" the same
  // thing to the reader.
  ValueLookup Lookup() {
    return [this](std::u16string_view key) {
      asked.emplace_back(key);
      const auto it = values.find(std::u16string(key));
      return it == values.end() ? std::u16string() : it->second;
    };
  }
};

}  // namespace

// Rounding is toward minus infinity, not toward zero: -1.5 gives -2. The 16-bit range applies
// after rounding, so 32767.9 becomes 32767 and passes, while -32768.1 becomes -32769 and is
// refused. Blanks around the number are accepted, but anything else left over refuses the whole
// text.
TEST(Settings, NumbersReadAsTextToDoubleRoundedDown) {
  struct Case { const char16_t* text; std::optional<int16_t> value; };
  const Case cases[] = {
      {u" 1", 1},         {u"1", 1},            {u"2", 2},           {u"12.9", 12},
      {u"-1.5", -2},      {u"-0.5", -1},        {u"-0", 0},          {u" 7 ", 7},
      {u"\t7", 7},        {u"+3", 3},           {u"1e2", 100},       {u"2.5E-1", 0},
      {u".5", 0},         {u"5.", 5},           {u"32767", 32767},   {u"32767.9", 32767},
      {u"-32768", -32768}, {u"-32768.1", std::nullopt}, {u"32768", std::nullopt},
      {u"40000", std::nullopt}, {u"1e999", std::nullopt}, {u"99999999999999999999999", std::nullopt},
      {u"abc", std::nullopt}, {u"1 2", std::nullopt}, {u"1e", std::nullopt}, {u".", std::nullopt},
      {u"-", std::nullopt}, {u"--1", std::nullopt}, {u"0x10", std::nullopt}, {u"nan", std::nullopt},
      {u"inf", std::nullopt}, {u"12abc", std::nullopt}, {u"\uFF11", std::nullopt}, {u"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseSettingNumber(c.text), c.value) << Narrow(c.text);
}

TEST(Settings, NumberTextHasASpaceOrAMinus) {
  EXPECT_EQ(SettingNumberText(1), u" 1");
  EXPECT_EQ(SettingNumberText(0), u" 0");
  EXPECT_EQ(SettingNumberText(100), u" 100");
  EXPECT_EQ(SettingNumberText(-1), u"-1");
  EXPECT_EQ(SettingNumberText(32767), u" 32767");
  EXPECT_EQ(SettingNumberText(-32768), u"-32768");
  // Saved text must read back as the same number at both ends of the range, which relies on the
  // parser accepting the leading space.
  for (int v : {-32768, -1, 0, 1, 20, 32767}) EXPECT_EQ(ParseSettingNumber(SettingNumberText(int16_t(v))), v);
}

TEST(Settings, NothingStoredGivesTheDefaults) {
  Store store;
  Settings s;
  ReadSettingsFrom(store.Lookup(), s);
  EXPECT_EQ(s.RandomOrder, 0);
  EXPECT_EQ(s.SizeMode, 1);
  for (int16_t k : s.KindEnabled) EXPECT_EQ(k, 1);
  EXPECT_EQ(s.PictureFolder, u"");
  EXPECT_EQ(s.EmergeCuts, 20);
  EXPECT_EQ(s.EmergeDegree, 100);
}

TEST(Settings, StoredValuesAndTheirOddForms) {
  // A row with a field checks that member; a row with a null field checks KindEnabled[kind]
  // instead, and its kind must then be a valid index.
  struct Case { std::u16string key; std::u16string text; int16_t Settings::*field; int kind; int16_t expected; };
  const Case cases[] = {
      {kRandom, u"2", &Settings::RandomOrder, -1, 2},        // any non-zero value is random
      {kRandom, u" 1", &Settings::RandomOrder, -1, 1},       // the saved form reads back
      {kSize, u"5", &Settings::SizeMode, -1, 5},
      {kSize, u"abc", &Settings::SizeMode, -1, 0},           // not a number: 0, not the default 1
      {kSize, u" 0", &Settings::SizeMode, -1, 0},
      {kKind2, u"abc", nullptr, 2, 0},                       // disables that kind
      {kKind3, u"2", nullptr, 3, 2},
      {kKind0, u"-1", nullptr, 0, -1},
      {kKind4, u"abc", nullptr, 4, 0},                       // the fifth kind's key, by the same rules
      {kKind4, u" 0", nullptr, 4, 0},
      {kKind4, u"", nullptr, 4, 1},                          // empty: on
      {kCuts, u"20", nullptr, 4, 1},                         // missing, as in an older file: on
      {kCuts, u"12.9", &Settings::EmergeCuts, -1, 12},
      {kCuts, u"40000", &Settings::EmergeCuts, -1, 0},       // outside 16 bits: 0, not 20
      {kCuts, u"5", &Settings::EmergeCuts, -1, 5},           // no range check against the dialog's
      {kDegree, u"-7", &Settings::EmergeDegree, -1, -7},
      {kDegree, u"1e2", &Settings::EmergeDegree, -1, 100},
  };
  for (const auto& c : cases) {
    Store store;
    store.values[c.key] = c.text;
    // Each row needs a fresh Settings, because unreadable text leaves a field as it was. SizeMode
    // starts at 0 here, so "abc" yields 0; the default of 1 comes from reading empty text.
    Settings s;
    ReadSettingsFrom(store.Lookup(), s);
    const int16_t got = c.field ? s.*c.field : s.KindEnabled[c.kind];
    EXPECT_EQ(got, c.expected) << Narrow(c.key) << " = " << Narrow(c.text);
  }
}

TEST(Settings, AnUnreadableNumberKeepsWhatTheSettingHad) {
  Store store;
  for (const auto& key : {kRandom, kSize, kKind0, kKind1, kKind2, kKind3, kCuts, kDegree}) store.values[key] = u"x";
  Settings s;
  // KindEnabled[0] is left at its initial 0 on purpose, to contrast with KindEnabled[1], which
  // must keep its 5.
  s.RandomOrder = 3, s.SizeMode = 4, s.KindEnabled[1] = 5, s.EmergeCuts = 6, s.EmergeDegree = 7;
  ReadSettingsFrom(store.Lookup(), s);
  EXPECT_EQ(s.RandomOrder, 3);
  EXPECT_EQ(s.SizeMode, 4);
  EXPECT_EQ(s.KindEnabled[0], 0);
  EXPECT_EQ(s.KindEnabled[1], 5);
  EXPECT_EQ(s.EmergeCuts, 6);
  EXPECT_EQ(s.EmergeDegree, 7);
}

TEST(Settings, KeysAreReadInTheirOrder) {
  Store store;
  store.values = {{kKind1, u" 0"}, {kFolder, u"C:\\Pics"}, {kCuts, u" 30"}};
  Settings s;
  ReadSettingsFrom(store.Lookup(), s);
  const std::vector<std::u16string> order = {kRandom, kSize, kKind0, kKind1, kKind2, kKind3, kKind4,
                                             kFolder, kCuts,  kDegree};
  // Comparing the whole log also proves that no key is asked twice and that absent keys are still
  // asked for.
  EXPECT_EQ(store.asked, order);
  EXPECT_EQ(s.PictureFolder, u"C:\\Pics");
  EXPECT_EQ(s.EmergeCuts, 30);
}

// A drive that is not plugged in must not cost the user the setting: the text
// stays, untouched, whatever lies behind it.
TEST(Settings, TheFolderTextIsKeptUnchangedEvenWhereNothingIsThere) {
  for (const char16_t* stored : {u" D:\\写真\\ ", u"Q:\\写真", u"\\\\server\\down\\pics"}) {
    Store store;
    store.values[kFolder] = stored;
    Settings s;
    // Starting from another path shows that the stored text replaces the old value rather than
    // being skipped.
    s.PictureFolder = u"previous";
    ReadSettingsFrom(store.Lookup(), s);
    EXPECT_EQ(s.PictureFolder, stored);
  }
}

// The write order differs from the read order: the folder comes third, ahead of the kinds, and the
// fifth kind comes last.
TEST(Settings, ASaveIsNineWritesInOrder) {
  Settings s;
  s.RandomOrder = 1, s.SizeMode = 0, s.KindEnabled[0] = 1, s.KindEnabled[1] = 0, s.KindEnabled[2] = 1,
  s.KindEnabled[3] = -1, s.KindEnabled[4] = 0, s.PictureFolder = u"C:\\写真", s.EmergeCuts = 35,
  s.EmergeDegree = 80;
  const auto writes = SettingsWrites(s);
  const std::vector<std::pair<std::u16string, std::u16string>> expected = {
      {kRandom, u" 1"},  {kSize, u" 0"},  {kFolder, u"C:\\写真"}, {kKind0, u" 1"},   {kKind1, u" 0"},
      {kKind2, u" 1"},   {kKind3, u"-1"}, {kCuts, u" 35"},         {kDegree, u" 80"},
      {kKind4, u" 0"},  // the fifth kind's key follows the nine older ones
  };
  // This has to stop the test on a mismatch, since the loop indexes expected by the length of
  // writes.
  ASSERT_EQ(writes.size(), expected.size());
  for (size_t i = 0; i < writes.size(); ++i) {
    EXPECT_EQ(writes[i].key, expected[i].first) << i;
    EXPECT_EQ(writes[i].value, expected[i].second) << i;
  }
}

// An empty folder still gets its own write, at index 2, so saving replaces a path stored earlier
// instead of leaving it behind.
TEST(Settings, AnEmptyFolderIsWrittenEmpty) {
  const auto writes = SettingsWrites(Settings{});
  ASSERT_EQ(writes.size(), 10u);
  EXPECT_EQ(writes[2].key, kFolder);
  EXPECT_EQ(writes[2].value, u"");
}
