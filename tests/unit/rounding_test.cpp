/*
 * Checks four forms of one rounding rule, to the nearest whole number with ties to the even one.
 * The plain form is compared with a table and with nearbyint over many values; the others differ
 * in what they do with a result that does not fit: one gives an empty value, one goes to the
 * nearest limit, and one takes its limits from the caller. The tables crowd around ties and the
 * ends of the integer ranges, where a wrong rounding shows.
 */
#include "base/rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

using namespace sorvane;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

TEST(Rounding, TiesGoToTheEvenNeighbour) {
  struct Case { double v; int want; };
  // 0.49999999999999994 is the last double before 0.5. Adding 0.5 to it gives exactly 1.0, so
  // floor(v + 0.5) would answer 1 instead of 0.
  const Case cases[] = {
      {0.5, 0},   {1.5, 2},    {2.5, 2},     {3.5, 4},    {-0.5, 0},   {-1.5, -2}, {-2.5, -2},
      {217.5, 218}, {344.5, 344}, {0.49999999999999994, 0}, {1.4999999999999998, 1}, {2.5000000000000004, 3},
      {-2.5000000000000004, -3}, {0.0, 0}, {-0.0, 0}, {7.0, 7}, {-7.0, -7}, {2.75, 3}, {-2.25, -2},
      {2147483646.5, 2147483646}, {-2147483647.5, -2147483648},
  };
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.v), c.want) << c.v;
}

TEST(Rounding, AgreesWithTheDefaultRoundingModeEverywhereInRange) {
  // nearbyint rounds in the current mode, which is to nearest with ties to even.
  std::mt19937_64 random(20261220);
  std::uniform_real_distribution<double> wide(-2.0e9, 2.0e9), narrow(-600.0, 600.0);
  for (int i = 0; i < 200000; ++i) {
    const double a = wide(random), b = narrow(random), tie = std::floor(narrow(random)) + 0.5;
    // For a positive tie the two nextafter calls give the doubles just below and just above it.
    // The wide values end at 2.0e9, inside int32, so the cast to int is defined.
    for (double v : {a, b, tie, std::nextafter(tie, 0.0), std::nextafter(tie, 1000.0)})
      ASSERT_EQ(RoundHalfEven(v), static_cast<int>(std::nearbyint(v))) << v;
  }
}

TEST(Rounding, CheckedIsEmptyOutsideInt32AndForNonNumbers) {
  struct Case { double v; std::optional<int32_t> want; };
  // The two ends differ at their ties: 2147483647.5 goes to the even 2147483648, which int32
  // cannot hold, while -2147483648.5 goes to -2147483648, which it can.
  const Case cases[] = {
      {2147483647.0, 2147483647},   {2147483647.4, 2147483647},  {2147483647.5, std::nullopt},
      {2147483648.0, std::nullopt}, {-2147483648.0, -2147483648LL}, {-2147483648.5, -2147483648LL},
      {-2147483648.6, std::nullopt}, {-2147483649.0, std::nullopt}, {1e300, std::nullopt},
      {kInf, std::nullopt},          {-kInf, std::nullopt},       {kNaN, std::nullopt},
      {12.5, 12},                    {-12.5, -12},                {13.5, 14},
  };
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEvenChecked(c.v), c.want) << c.v;
}

TEST(Rounding, ClampedHoldsToInt32) {
  struct Case { double v; int32_t want; };
  // Where the checked form is empty this one still answers: the nearer limit, or 0 for NaN, which
  // has no nearer limit.
  const Case cases[] = {
      {2147483647.4, INT32_MAX}, {2147483647.5, INT32_MAX}, {1e300, INT32_MAX},  {kInf, INT32_MAX},
      {-2147483648.5, INT32_MIN}, {-2147483649.0, INT32_MIN}, {-kInf, INT32_MIN}, {kNaN, 0},
      {22.5, 22},                {23.5, 24},                {-0.5, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEvenClamped(c.v), c.want) << c.v;
}

TEST(Rounding, BetweenKeepsToItsOwnRange) {
  struct Case { double v; int64_t lo, hi; std::optional<int64_t> want; };
  // The limits are inclusive and apply to the rounded value: 10.5 becomes 10 and stays, 10.6
  // becomes 11 and is empty, -0.5 becomes 0 and stays.
  const Case cases[] = {
      {4294967295.0, INT32_MIN, UINT32_MAX, 4294967295LL},  {4294967295.4, INT32_MIN, UINT32_MAX, 4294967295LL},
      {4294967295.5, INT32_MIN, UINT32_MAX, std::nullopt},  {2147483648.0, INT32_MIN, UINT32_MAX, 2147483648LL},
      {-2147483648.5, INT32_MIN, UINT32_MAX, -2147483648LL}, {-2147483648.6, INT32_MIN, UINT32_MAX, std::nullopt},
      {2.5, 0, 10, 2},  {3.5, 0, 10, 4},  {-0.5, 0, 10, 0},  {-0.6, 0, 10, std::nullopt},  {10.5, 0, 10, 10},
      {10.6, 0, 10, std::nullopt},  {1e300, INT64_MIN, INT64_MAX, std::nullopt},  {kNaN, 0, 10, std::nullopt},
      {kInf, 0, 10, std::nullopt},  {-kInf, INT64_MIN, 0, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEvenBetween(c.v, c.lo, c.hi), c.want) << c.v;
  // Inside int32 it agrees with the checked form.
  for (double v : {0.5, 1.5, -2.5, 217.5, 344.5, 2147483647.4, -2147483648.5, 2147483647.5})
    EXPECT_EQ(RoundHalfEvenBetween(v, INT32_MIN, INT32_MAX), RoundHalfEvenChecked(v)) << v;
}
