#pragma once
// Whole numbers from doubles, to nearest with ties to even: the rounding of every
// conversion in the program (placements, twips and pixels, the blend, numbers
// read from text). Plain arithmetic, so the result depends neither on the
// rounding mode nor on the unit that does it (the blend must not meet x87).
#include <cstdint>
#include <optional>

namespace sorvane {

// v must lie inside the int range with room for the step to a neighbour; the
// blend and the layout stay far inside it. Exact: r - trunc(r) has no error.
constexpr int RoundHalfEven(double v) {
  int i = static_cast<int>(v);
  const double f = v - i;
  if (f > 0.5 || (f == 0.5 && (i & 1))) ++i;
  else if (f < -0.5 || (f == -0.5 && (i & 1))) --i;
  return i;
}

// Empty when v is not finite or its rounded value lies outside int32.
constexpr std::optional<int32_t> RoundHalfEvenChecked(double v) {
  // Also false for NaN. -2147483648.5 rounds to the even -2147483648; 2147483647.5
  // to 2147483648, one past the end.
  if (!(v >= -2147483648.5 && v < 2147483647.5)) return std::nullopt;
  return RoundHalfEven(v);
}

// Empty when v is not finite or its rounded value lies outside lo..hi; for wider
// ranges than int32, such as window handles read as unsigned.
constexpr std::optional<int64_t> RoundHalfEvenBetween(double v, int64_t lo, int64_t hi) {
  if (!(v > -4.0e18 && v < 4.0e18)) return std::nullopt;  // also NaN; int64 holds the step
  int64_t i = static_cast<int64_t>(v);
  const double f = v - static_cast<double>(i);
  if (f > 0.5 || (f == 0.5 && (i & 1))) ++i;
  else if (f < -0.5 || (f == -0.5 && (i & 1))) --i;
  if (i < lo || i > hi) return std::nullopt;
  return i;
}

// Held to the int32 range; 0 for NaN.
constexpr int32_t RoundHalfEvenClamped(double v) {
  if (v != v) return 0;
  if (v < -2147483648.5) return INT32_MIN;
  if (v >= 2147483647.5) return INT32_MAX;
  return RoundHalfEven(v);
}

}  // namespace sorvane
