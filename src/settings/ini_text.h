#pragma once
// The settings file's INI text, read and edited the way the Windows profile
// functions (GetPrivateProfileString, WritePrivateProfileString) do: a section
// is "[name]", a key line "name=value"; names match without regard to ASCII
// case; names and values lose surrounding blanks, values one pair of
// surrounding quotes. Byte text is code page 932 unless said otherwise, so a
// double-byte character is never split or case-folded; UTF-16 text is edited
// in its own 16-bit units. Portable: no Windows header.
#include <optional>
#include <string>
#include <string_view>

namespace sorvane::ini {

// How the bytes of a text pair up. In code page 932 the second byte of a
// double-byte character may look like ASCII ("]", a letter); in UTF-8 no byte
// of a multi-byte character ever does.
enum class Bytes { Cp932, Utf8 };

// True for a byte that starts a double-byte character in code page 932.
bool IsLeadByte(unsigned char b);

// The value of the first line naming `key` in the first section named `section`;
// empty when the file, the section, the key or its "=" is missing. Not cut at
// any length.
std::optional<std::string> FindValue(std::string_view file, std::string_view section, std::string_view key,
                                     Bytes bytes = Bytes::Cp932);
std::optional<std::u16string> FindValue(std::u16string_view file, std::u16string_view section,
                                        std::u16string_view key);

// The file with `key` set to `value`, stored as given. Every other unit of the
// file is kept: the key's line is rewritten in place, a missing key goes after
// the last non-blank line of its section, a missing section at the end of the
// file. New lines end in CR LF. Empty when a name or the value cannot be
// stored as one line (line breaks, a NUL, "=" in the key, an empty name).
std::optional<std::string> WithValueSet(std::string_view file, std::string_view section, std::string_view key,
                                        std::string_view value, Bytes bytes = Bytes::Cp932);
std::optional<std::u16string> WithValueSet(std::u16string_view file, std::u16string_view section,
                                           std::u16string_view key, std::u16string_view value);

}  // namespace sorvane::ini
