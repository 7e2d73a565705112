#pragma once
// A file of tests/fixtures as the Windows side sees it (Wine's Z: drive).
#include <string>

namespace sorvane::testing {

inline std::wstring FixturePath(const char* name) {
  const std::string unix = std::string(SORVANE_TEST_FIXTURES) + "/" + name;
  std::wstring w = L"Z:";
  for (char c : unix) w += c == '/' ? L'\\' : wchar_t(c);
  return w;
}

}  // namespace sorvane::testing
