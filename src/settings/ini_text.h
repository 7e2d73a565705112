#pragma once
// The settings file's INI text, read and edited as bytes the way the Windows
// profile functions (GetPrivateProfileStringA, WritePrivateProfileStringA) do:
// a section is "[name]", a key line "name=value"; names match without regard to
// ASCII case; names and values lose surrounding blanks, values one pair of
// surrounding quotes. The text is code page 932, so a double-byte character is
// never split or case-folded. Portable: no Windows header.
#include <optional>
#include <string>
#include <string_view>

namespace sorvane::ini {

// True for a byte that starts a double-byte character in code page 932.
bool IsLeadByte(unsigned char b);

// The value of the first line naming `key` in the first section named `section`;
// empty when the file, the section, the key or its "=" is missing. Not cut at
// any length.
std::optional<std::string> FindValue(std::string_view file, std::string_view section, std::string_view key);

// The file with `key` set to `value`, stored as given. Every other byte of the
// file is kept: the key's line is rewritten in place, a missing key goes after
// the last non-blank line of its section, a missing section at the end of the
// file. New lines end in CR LF. Empty when a name or the value cannot be
// stored as one line (line breaks, a NUL, "=" in the key, an empty name).
std::optional<std::string> WithValue(std::string_view file, std::string_view section, std::string_view key,
                                     std::string_view value);

}  // namespace sorvane::ini
