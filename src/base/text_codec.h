#pragma once
// Conversion between the program's text (UTF-16) and code page 932, the
// settings file's encoding on every system unless the file says otherwise by
// its mark or holds UTF-8. Portable: tests give a small table.
#include <optional>
#include <string>
#include <string_view>

namespace sorvane {

class TextCodec {
 public:
  virtual ~TextCodec() = default;
  // Empty when a character has no exact form in the code page: a value must
  // never be stored as something that reads back different.
  virtual std::optional<std::string> Encode(std::u16string_view text) const = 0;
  virtual std::u16string Decode(std::string_view bytes) const = 0;
};

}  // namespace sorvane
