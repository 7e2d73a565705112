#pragma once
// File bytes as readable text for failure messages: CR, LF and non-ASCII escaped.
#include <cstdio>
#include <string>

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
