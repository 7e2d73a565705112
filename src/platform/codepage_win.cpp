/*
 * Converts between UTF-16 and code page 932 with the Windows conversion calls, each direction
 * asking for the size first and then filling a string of that size. Encode is strict and finishes
 * by running its result through Decode, so a change to Decode also changes which texts Encode
 * accepts.
 */
#include "platform/codepage_win.h"

#include <windows.h>

#include <climits>

namespace sorvane {
namespace {

constexpr UINT kShiftJis = 932;

}  // namespace

std::optional<std::string> Cp932Codec::Encode(std::u16string_view text) const {
  if (text.empty()) return std::string();
  // A UTF-16 unit becomes at most two bytes in this code page, so half of INT_MAX keeps the byte
  // count within an int.
  if (text.size() > INT_MAX / 2) return std::nullopt;
  const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
  const int length = static_cast<int>(text.size());
  BOOL usedDefault = FALSE;
  const int size = WideCharToMultiByte(kShiftJis, WC_NO_BEST_FIT_CHARS, wide, length, nullptr, 0, nullptr, &usedDefault);
  if (size <= 0 || usedDefault) return std::nullopt;
  std::string bytes(static_cast<size_t>(size), '\0');
  usedDefault = FALSE;
  if (WideCharToMultiByte(kShiftJis, WC_NO_BEST_FIT_CHARS, wide, length, bytes.data(), size, nullptr,
                          &usedDefault) != size ||
      usedDefault)
    return std::nullopt;
  // Some characters share a code with another (the NEC and IBM duplicates, the
  // wave dash): only bytes that read back as the very same text are accepted.
  if (Decode(bytes) != text) return std::nullopt;
  return bytes;
}

std::u16string Cp932Codec::Decode(std::string_view bytes) const {
  if (bytes.empty() || bytes.size() > INT_MAX) return {};
  const int length = static_cast<int>(bytes.size());
  // Without MB_ERR_INVALID_CHARS malformed bytes do not fail the call; Encode's comparison relies
  // on the text differing instead.
  const int size = MultiByteToWideChar(kShiftJis, 0, bytes.data(), length, nullptr, 0);
  if (size <= 0) return {};
  std::u16string text(static_cast<size_t>(size), u'\0');
  MultiByteToWideChar(kShiftJis, 0, bytes.data(), length, reinterpret_cast<wchar_t*>(text.data()), size);
  return text;
}

const TextCodec& SystemCp932() {
  static const Cp932Codec codec;
  return codec;
}

}  // namespace sorvane
