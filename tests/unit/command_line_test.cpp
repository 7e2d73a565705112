/*
 * Checks how a start command line is taken apart: one character picks the mode, the argument
 * begins at a fixed position, and several readers turn text into numbers with differing
 * strictness. Each table test runs its inputs through one loop. The leading readers accept a
 * number with other text after it and give 0 where there is none, while the whole readers allow
 * nothing but blanks around the number. An empty optional means the number is refused. The last
 * test chains HandleArgument into ReadLeadingHandle, as a switch with a handle needs both.
 */
#include "startup/command_line.h"

#include <gtest/gtest.h>

using namespace sorvane;

TEST(CommandLine, ModeFromTheSecondCharacter) {
  struct Case { const char16_t* line; Mode mode; };
  const Case cases[] = {
      {u"/s", Mode::Show},          {u"/S", Mode::Show},       {u"-s", Mode::Show},
      {u"xs", Mode::Show},          {u"", Mode::Show},         {u"s", Mode::Nothing},
      {u"/x", Mode::Nothing},       {u"/c", Mode::Settings},   {u"/c:4660", Mode::Settings},
      {u"/C 12", Mode::Settings},   {u"/p 4660", Mode::Preview}, {u"/p", Mode::Preview},
      {u"/a 4660", Mode::ChangePassword}, {u"/sx", Mode::Show}, {u"//", Mode::Nothing},
      {u"/\u00df", Mode::Nothing},
  };
  for (const auto& c : cases) EXPECT_EQ(ModeOf(c.line), c.mode) << std::u16string_view(c.line).size();
}

// The switch takes three characters whatever the third one is, so a blank and a colon both work.
// Lines of two or three characters have no fourth and must give empty text.
TEST(CommandLine, HandleArgumentStartsAtTheFourthCharacter) {
  EXPECT_EQ(HandleArgument(u"/p 4660"), u"4660");
  EXPECT_EQ(HandleArgument(u"/p"), u"");
  EXPECT_EQ(HandleArgument(u"/p "), u"");
  EXPECT_EQ(HandleArgument(u"/c:4660"), u"4660");
}

// Stricter than the handle readers: a colon or blank must follow the letter, so "/c4660" is
// refused, and signs, fractions and hex are too. The range is 0 to 4294967295, and 0 is a real
// answer, distinct from no number.
TEST(CommandLine, TheSettingsOwnerIsAnUnsignedDecimalAsWindowsWritesIt) {
  struct Case { const char16_t* line; std::optional<uint32_t> owner; };
  const Case cases[] = {
      {u"/c:4660", 4660u},           {u"/C:4660", 4660u},         {u"/c 4660", 4660u},
      {u"/c: 4660 ", 4660u},         {u"/c:0", 0u},               {u"/c:2147483647", 2147483647u},
      {u"/c:2147483648", 2147483648u}, {u"/c:4294967295", 4294967295u}, {u"/c:4294967296", std::nullopt},
      {u"/c:99999999999999999999", std::nullopt}, {u"/c", std::nullopt}, {u"/c:", std::nullopt},
      {u"/c: ", std::nullopt},       {u"/c:-1", std::nullopt},    {u"/c:+5", std::nullopt},
      {u"/c:12x", std::nullopt},     {u"/c:1.5", std::nullopt},   {u"/c:0x10", std::nullopt},
      {u"/c4660", std::nullopt},     {u"/c:12 34", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(SettingsOwnerNumber(c.line), c.owner) << "case " << (&c - cases);
}

// Halves round to the even neighbour: 217.5 gives 218 but 344.5 gives 344. Text without a number
// gives 0; the empty optional is kept for values outside the signed 32-bit range, such as
// 2147483648.
TEST(CommandLine, LeadingNumberReadsLikeTheToolkit) {
  struct Case { const char16_t* text; std::optional<int32_t> value; };
  const Case cases[] = {
      {u"4660", 4660},        {u"  4660", 4660},     {u"4660xyz", 4660},  {u"", 0},
      {u"abc", 0},            {u"-12", -12},         {u"217.5", 218},     {u"344.5", 344},
      {u"2147483647", 2147483647}, {u"-2147483648", -2147483648LL}, {u"2147483648", std::nullopt},
      {u"1e3", 1000},         {u"1e", 1},            {u"99999999999999999999", std::nullopt},
      {u"12 34", 12},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadLeadingNumber(c.text), c.value) << "case " << (&c - cases);
}

// Empty text is refused here, though the leading reader gives 0 for it. Rounding is the same, so
// 2.5 gives 2.
TEST(CommandLine, WholeNumberMustBeTheWholeText) {
  struct Case { const char16_t* text; std::optional<int32_t> value; };
  const Case cases[] = {
      {u"4660", 4660}, {u" 4660 ", 4660}, {u"", std::nullopt}, {u"46x", std::nullopt},
      {u"12 34", std::nullopt}, {u"-7", -7}, {u"2.5", 2}, {u"3000000000", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadWholeNumber(c.text), c.value) << "case " << (&c - cases);
}

// Windows writes a handle's 32 bits unsigned; 64-bit Windows sign-extends them.
TEST(CommandLine, HandleTakesEveryUnsigned32BitValueSignExtended) {
  // Values above 2147483647 have 4294967296 taken off: 3000000000 becomes -1294967296. Rounding
  // comes before the range check, so 4294967295.4 becomes 4294967295 and then -1, while
  // 4294967295.5 rounds up to 4294967296 and is refused.
  struct Case { const char16_t* text; std::optional<int64_t> leading, whole; };
  const Case cases[] = {
      {u"0", 0, 0},
      {u"4660", 4660, 4660},
      {u"2147483647", 2147483647, 2147483647},
      {u"2147483648", -2147483648LL, -2147483648LL},
      {u"3000000000", -1294967296LL, -1294967296LL},
      {u"4294967294", -2, -2},
      {u"4294967295", -1, -1},
      {u"4294967296", std::nullopt, std::nullopt},
      {u"4294967295.4", -1, -1},
      {u"4294967295.5", std::nullopt, std::nullopt},
      {u"-1", -1, -1},
      {u"-2147483648", -2147483648LL, -2147483648LL},
      {u"-2147483649", std::nullopt, std::nullopt},
      {u"99999999999999999999", std::nullopt, std::nullopt},
      {u" 3000000000 ", -1294967296LL, -1294967296LL},
      {u"3000000000x", -1294967296LL, std::nullopt},
      {u"", 0, std::nullopt},
      {u"abc", 0, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadLeadingHandle(c.text), c.leading) << "case " << (&c - cases);
    EXPECT_EQ(ReadWholeHandle(c.text), c.whole) << "case " << (&c - cases);
  }
}

TEST(CommandLine, HandleAfterEachSwitchForm) {
  struct Case { const char16_t* line; std::optional<int64_t> handle; };
  const Case cases[] = {
      {u"/p 4294967295", -1},        {u"/P 2147483648", -2147483648LL},
      {u"/c:3000000000", -1294967296LL}, {u"/a 4294967295", -1},
      {u"/p 4294967296", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReadLeadingHandle(HandleArgument(c.line)), c.handle) << "case " << (&c - cases);
}
