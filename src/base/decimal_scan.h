#pragma once
// Decimal numbers in text, as the settings file and the command line write them.
// Portable; the callers decide what a number must round to and what may follow it.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace sorvane {

struct DecimalScan {
  size_t length = 0;    // characters that make up the number; 0: no number starts the text
  double value = 0;     // the nearest double; infinite or 0 beyond the range of doubles
  bool inRange = true;  // false when the value overflows or underflows a double
};

// The number at the very start of text: an optional sign, ASCII digits with an
// optional fraction (at least one digit in all), then an exponent if it has
// digits ("1e" is the number 1 followed by "e"). An exponent takes at most
// maxExponentDigits digits; the rest are left after the number.
DecimalScan ScanDecimal(std::u16string_view text, size_t maxExponentDigits = SIZE_MAX);

// Index of the first character at or after from that is neither a space nor a tab.
size_t SkipBlanks(std::u16string_view text, size_t from = 0);

}  // namespace sorvane
