#pragma once
// File bytes and texts as readable text for failure messages: CR, LF and non-ASCII escaped.
#include <cstdio>
#include <string>
#include <string_view>

inline std::string Printable(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (c < 0x20 || c >= 0x7F) { char buf[8]; std::snprintf(buf, sizeof buf, "\\x%02X", c); out += buf; }
    else out += char(c);
  }
  return out;
}

// UTF-16 text with every non-ASCII unit as \uXXXX.
inline std::string Narrow(std::u16string_view s) {
  std::string out;
  for (char16_t c : s) {
    if (c < 0x80) out += char(c);
    else { char buf[12]; std::snprintf(buf, sizeof buf, "\\u%04X", unsigned(c)); out += buf; }
  }
  return out;
}
