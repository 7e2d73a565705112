#pragma once
// UTF-16 text crosses between the portable code (char16_t) and Win32 (wchar_t).
#include <string>
#include <string_view>

namespace sorvane {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide characters are UTF-16");

inline std::wstring ToWide(std::u16string_view s) { return std::wstring(s.begin(), s.end()); }
inline std::u16string FromWide(std::wstring_view s) { return std::u16string(s.begin(), s.end()); }
inline const wchar_t* AsWide(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }
// Only for views of NUL-terminated literals, such as the window captions.
inline const wchar_t* AsWide(std::u16string_view literal) { return reinterpret_cast<const wchar_t*>(literal.data()); }

}  // namespace sorvane
