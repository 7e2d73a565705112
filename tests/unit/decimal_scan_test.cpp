/*
 * Checks a scanner that reads a decimal number at the very start of UTF-16 text and reports the
 * characters used, the value and whether it fits a double. A length of 0 means there was no
 * number. The scanner does not step over blanks itself, so leading ones have to be passed with
 * SkipBlanks first.
 */
#include "base/decimal_scan.h"

#include "unit/printable_bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

using namespace sorvane;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

}  // namespace

// The longest valid beginning counts. An exponent needs a digit of its own: "1e+" has length 1,
// because the e and the sign are given back.
TEST(DecimalScan, TakesSignDigitsFractionAndAnExponentWithDigits) {
  struct Case { const char16_t* text; size_t length; double value; };
  const Case cases[] = {
      {u"4660", 4, 4660},     {u"+3", 2, 3},          {u"-12", 3, -12},      {u"12.9", 4, 12.9},
      {u"5.", 2, 5},          {u".5", 2, 0.5},        {u"-.5", 3, -0.5},     {u"1e2", 3, 100},
      {u"2.5E-1", 6, 0.25},   {u"1e+3x", 4, 1000},    {u"1e", 1, 1},         {u"1e+", 1, 1},
      {u"1ex", 1, 1},         {u"12 34", 2, 12},      {u"7 ", 1, 7},         {u"0x10", 1, 0},
      {u"4660xyz", 4, 4660},  {u"1.2.3", 3, 1.2},     {u"00012", 5, 12},     {u"-0", 2, -0.0},
      {u"1\uFF12", 1, 1},     // a full-width digit is not a digit
  };
  for (const auto& c : cases) {
    const DecimalScan s = ScanDecimal(c.text);
    EXPECT_EQ(s.length, c.length) << Narrow(c.text);
    // Compared without a tolerance: the scan must give the very double the compiler makes of the
    // same literal, 12.9 for instance.
    EXPECT_EQ(s.value, c.value) << Narrow(c.text);
    EXPECT_TRUE(s.inRange) << Narrow(c.text);
  }
}

TEST(DecimalScan, NoDigitNoNumber) {
  for (const char16_t* text : {u"", u"abc", u"-", u"+", u".", u"-.", u"--1", u"+-1", u" 1", u"e5", u"\uFF11",
                               u"nan", u"inf"}) {
    const DecimalScan s = ScanDecimal(text);
    EXPECT_EQ(s.length, 0u) << Narrow(text);
    EXPECT_EQ(s.value, 0.0) << Narrow(text);
  }
}

// The limit counts exponent digits, leading zeros included, but not the sign. With 6, "1e0000012"
// reads the exponent as 000001, giving 10 and length 2 + 6 = 8. A limit of 0 drops the e as well.
TEST(DecimalScan, AnExponentStopsAtItsDigitLimit) {
  struct Case { const char16_t* text; size_t most; size_t length; double value; };
  const Case cases[] = {
      {u"1e0000012", 6, 8, 10},  // the seventh digit is left over
      {u"1e0000012", SIZE_MAX, 9, 1e12},
      {u"1e-000001", 6, 9, 0.1},
      {u"2e3", 0, 1, 2},
  };
  for (const auto& c : cases) {
    const DecimalScan s = ScanDecimal(c.text, c.most);
    EXPECT_EQ(s.length, c.length) << Narrow(c.text) << " with " << c.most;
    EXPECT_EQ(s.value, c.value) << Narrow(c.text) << " with " << c.most;
  }
}

TEST(DecimalScan, BeyondTheRangeOfDoublesIsMarked) {
  struct Case { const char16_t* text; double value; };
  const Case cases[] = {{u"1e999", kInf}, {u"-1e999", -kInf}, {u"1e-999", 0.0},
                        {u"99999999999999999999999", 99999999999999999999999.0}};
  for (const auto& c : cases) {
    const DecimalScan s = ScanDecimal(c.text);
    EXPECT_EQ(s.length, std::u16string_view(c.text).size()) << Narrow(c.text);
    EXPECT_EQ(s.value, c.value) << Narrow(c.text);
    // A zero here can only come from underflow, since no case in this table is a written zero.
    EXPECT_EQ(s.inRange, !std::isinf(c.value) && c.value != 0.0) << Narrow(c.text);
  }
}

TEST(DecimalScan, BlanksAreSpacesAndTabs) {
  EXPECT_EQ(SkipBlanks(u"  \t 7"), 4u);
  EXPECT_EQ(SkipBlanks(u"7  "), 0u);
  // The result is a position in the whole text, not a count from the given start: two blanks after
  // position 1 give 3.
  EXPECT_EQ(SkipBlanks(u"7  ", 1), 3u);
  EXPECT_EQ(SkipBlanks(u""), 0u);
  EXPECT_EQ(SkipBlanks(u"\u3000" u"7"), 0u);  // an ideographic space is not a blank
  EXPECT_EQ(SkipBlanks(u"\r\n7"), 0u);
}
