#pragma once
// Which encoding a settings file is in, and the UTF-8 and UTF-16 conversions
// its reading and writing need. Portable: no Windows header.
#include <optional>
#include <string>
#include <string_view>

namespace sorvane {

enum class FileEncoding {
  Cp932,         // no mark, and not UTF-8 with a multi-byte character: every file this saver wrote before
  Utf8,          // no mark, valid UTF-8 holding at least one multi-byte character (Notepad's default today)
  Utf8WithMark,  // EF BB BF
  // EF BB BF before text that is not UTF-8 but is code page 932: an editor
  // put a wrong mark in front of a file it did not write. Read as code page
  // 932; a save drops the mark.
  Cp932AfterUtf8Mark,
  Utf16LE,       // FF FE (Notepad's "Unicode"; what the profile functions write for Unicode text)
  Utf16BE,       // FE FF
};

// Half-width katakana and the lead bytes of code page 932 are never valid
// UTF-8 on their own, so a file of this saver's keys in code page 932 always
// reads as code page 932.
FileEncoding DetectFileEncoding(std::string_view bytes);

// True when every byte of `bytes` is a character of code page 932: ASCII, a
// half-width katakana, or a lead byte with its trail byte.
bool IsValidCp932(std::string_view bytes);

inline constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing past U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// Empty for text with a lone surrogate: it has no UTF-8 form.
std::optional<std::string> Utf8FromUtf16(std::u16string_view text);
// Each byte that does not belong to a well-formed character becomes U+FFFD.
std::u16string Utf16FromUtf8(std::string_view bytes);

// True when every surrogate is one half of a pair.
bool IsWellFormedUtf16(std::u16string_view text);

// 16-bit units from their bytes; a last odd byte is half a unit and no reader
// sees it, so it is dropped.
std::u16string UnitsFromBytes(std::string_view bytes, bool bigEndian);
std::string BytesFromUnits(std::u16string_view units, bool bigEndian);

}  // namespace sorvane
