#pragma once
// Reading the screen-saver command line: the switch and the window handle after it.
#include <cstdint>
#include <optional>
#include <string_view>

namespace sorvane {

enum class Mode { Preview, ChangePassword, Settings, Show, Nothing };

// The second character, upper-cased (ASCII letters only); 0 when the line is shorter.
char16_t SwitchOf(std::u16string_view commandLine);

// The window the settings switch is given to belong to, as the Screen Saver
// settings write it ("/c:4660"): unsigned decimal, 0 to 4,294,967,295, after a
// colon or a blank, blanks around it allowed. Empty for a plain "/c" and for
// anything else.
std::optional<uint32_t> SettingsOwnerNumber(std::u16string_view commandLine);

// Which mode a command line starts. An empty line runs the show.
Mode ModeOf(std::u16string_view commandLine);

// The handle argument: the text from the fourth character on.
std::u16string_view HandleArgument(std::u16string_view commandLine);

// Lenient reading, as for the preview: blanks skipped, stops at the first character
// that cannot continue the number, no number reads as 0. Empty when the value,
// rounded half to even, is outside the 32-bit signed range.
std::optional<int32_t> ReadLeadingNumber(std::u16string_view text);

// Strict reading, as for the password change: the whole text must be one number
// (blanks around it allowed), rounded half to even into the 32-bit signed range.
std::optional<int32_t> ReadWholeNumber(std::u16string_view text);

// A window handle as Windows writes it, an unsigned decimal of its 32 bits: values
// 0 .. 4294967295 (and, as before, negative ones down to -2147483648) are taken,
// read leniently or strictly as above, and given back sign-extended, as a 32-bit
// handle value becomes a handle on 64-bit Windows (4294967295 is -1). Empty
// outside that range.
std::optional<int64_t> ReadLeadingHandle(std::u16string_view text);
std::optional<int64_t> ReadWholeHandle(std::u16string_view text);

}  // namespace sorvane
