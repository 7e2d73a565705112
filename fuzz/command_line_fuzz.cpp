// Command-line reading over arbitrary text (the bytes as UTF-16, low byte
// first, as Windows hands the line over). Besides crashes it checks that the
// readings agree: the mode follows the switch, a line read whole as a number
// reads the same leniently, and a handle is a 32-bit value sign-extended.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "startup/command_line.h"

using namespace sorvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string line(size / 2, u'\0');
  for (size_t i = 0; i < line.size(); ++i) line[i] = char16_t(data[2 * i] | data[2 * i + 1] << 8);

  const char16_t s = SwitchOf(line);
  if (line.size() < 2 ? s != 0 : (s >= u'a' && s <= u'z')) std::abort();
  const Mode mode = ModeOf(line);
  const bool known = s == u'P' || s == u'A' || s == u'C' || s == u'S';
  if (!known && mode != (line.empty() ? Mode::Show : Mode::Nothing)) std::abort();
  if (known && mode == Mode::Nothing) std::abort();
  (void)SettingsOwnerNumber(line);

  const std::u16string_view argument = HandleArgument(line);
  if (argument.size() != (line.size() > 3 ? line.size() - 3 : 0)) std::abort();
  for (std::u16string_view text : {std::u16string_view(line), argument}) {
    const auto whole = ReadWholeNumber(text), leading = ReadLeadingNumber(text);
    if (whole && (!leading || *leading != *whole)) std::abort();
    const auto wholeHandle = ReadWholeHandle(text), leadingHandle = ReadLeadingHandle(text);
    if (wholeHandle && (!leadingHandle || *leadingHandle != *wholeHandle)) std::abort();
    for (const auto& h : {wholeHandle, leadingHandle})
      if (h && (*h < INT32_MIN || *h > INT32_MAX)) std::abort();
  }
  return 0;
}
