#pragma once
// Code page 932 (Shift-JIS) through the system's own tables, whatever the
// system's code page is: settings files without a mark have always been
// written in it.
#include "base/text_codec.h"

namespace sorvane {

class Cp932Codec final : public TextCodec {
 public:
  // Empty for a character without an exact Shift-JIS form: no best fit, no
  // default character, and the bytes must read back as the same text.
  std::optional<std::string> Encode(std::u16string_view text) const override;
  std::u16string Decode(std::string_view bytes) const override;
};

const TextCodec& SystemCp932();

}  // namespace sorvane
