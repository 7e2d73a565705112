/*
 * Works out a byte string's encoding from its leading mark or its content, and converts between
 * UTF-8, UTF-16 and raw bytes. DecodeAt alone holds the rules for well-formed UTF-8: validation,
 * detection and the conversion to UTF-16 step through the bytes by the length it returns and treat
 * a length of 0 as a bad byte. The functions share no state, so they can be called in any order.
 */
#include "settings/file_encoding.h"

namespace sorvane {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The code point of the well-formed UTF-8 character at `i` and its length, or
// a length of 0 when the bytes there are not one.
struct Decoded {
  char32_t code = 0;
  size_t length = 0;
};

// `i` must lie below s.size(), because the first byte is read before any length check.
Decoded DecodeAt(std::string_view s, size_t i) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char first = b(i);
  if (first < 0x80) return {first, 1};
  size_t length;
  char32_t code, lowest;
  // C0 and C1 could only begin overlong forms, and F5 upwards only code points past U+10FFFF, so
  // none of them counts as a first byte.
  if (first >= 0xC2 && first <= 0xDF) length = 2, code = first & 0x1F, lowest = 0x80;
  else if (first >= 0xE0 && first <= 0xEF) length = 3, code = first & 0x0F, lowest = 0x800;
  else if (first >= 0xF0 && first <= 0xF4) length = 4, code = first & 0x07, lowest = 0x10000;
  else return {};
  if (s.size() - i < length) return {};
  for (size_t k = 1; k < length; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return {};
    code = code << 6 | (b(i + k) & 0x3F);
  }
  // The lead byte alone does not rule out every bad form: E0 9F BF gives 0x7FF, which is below
  // 0x800 and so overlong.
  if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {};
  return {code, length};
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const Decoded d = DecodeAt(bytes, i);
    if (d.length == 0) return false;
    i += d.length;
  }
  return true;
}

bool IsValidCp932(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80 || (b >= 0xA1 && b <= 0xDF)) continue;
    // The increment moves on to the trail byte, so a lead byte that ends the text fails here and
    // bytes[i] below stays in range.
    if (!((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) || ++i == bytes.size()) return false;
    const auto t = static_cast<unsigned char>(bytes[i]);
    if (t < 0x40 || t == 0x7F || t > 0xFC) return false;
  }
  return true;
}

FileEncoding DetectFileEncoding(std::string_view bytes) {
  if (bytes.starts_with(kUtf8Mark)) {
    const std::string_view text = bytes.substr(kUtf8Mark.size());
    // Valid UTF-8 wins when the text fits both encodings, and text that fits neither also stays
    // Utf8WithMark.
    return !IsValidUtf8(text) && IsValidCp932(text) ? FileEncoding::Cp932AfterUtf8Mark : FileEncoding::Utf8WithMark;
  }
  if (bytes.starts_with("\xFF\xFE")) return FileEncoding::Utf16LE;
  if (bytes.starts_with("\xFE\xFF")) return FileEncoding::Utf16BE;
  bool multiByte = false;
  for (size_t i = 0; i < bytes.size();) {
    const Decoded d = DecodeAt(bytes, i);
    // One malformed character settles it, whatever valid ones came before. Plain ASCII or an empty
    // file runs to the end and gives Cp932 too.
    if (d.length == 0) return FileEncoding::Cp932;
    multiByte |= d.length > 1;
    i += d.length;
  }
  return multiByte ? FileEncoding::Utf8 : FileEncoding::Cp932;
}

std::optional<std::string> Utf8FromUtf16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The increment consumes the low
      // half.
      c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(text[++i]) - 0xDC00);
    } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
      return std::nullopt;
    }
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | c >> 6);
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | c >> 12);
      out += char(0x80 | (c >> 6 & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | c >> 18);
      out += char(0x80 | (c >> 12 & 0x3F));
      out += char(0x80 | (c >> 6 & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::u16string Utf16FromUtf8(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const Decoded d = DecodeAt(bytes, i);
    if (d.length == 0) {
      out += kReplacement;
      // Only one byte is skipped, so decoding resumes at the next possible start: E3 81 41 becomes
      // two U+FFFD and then "A".
      ++i;
      continue;
    }
    if (d.code < 0x10000) {
      out += char16_t(d.code);
    } else {
      // Subtracting 0x10000 leaves 20 bits, ten for each half: 0x1F600 leaves 0xF600, which splits
      // into D83D and DE00.
      out += char16_t(0xD800 + ((d.code - 0x10000) >> 10));
      out += char16_t(0xDC00 + ((d.code - 0x10000) & 0x3FF));
    }
    i += d.length;
  }
  return out;
}

bool IsWellFormedUtf16(std::u16string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    // Stepping over the low half keeps the next pass from taking it for a lone one.
    if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) ++i;
    else if (IsHighSurrogate(text[i]) || IsLowSurrogate(text[i])) return false;
  }
  return true;
}

std::u16string UnitsFromBytes(std::string_view bytes, bool bigEndian) {
  std::u16string units(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i) {
    const auto a = static_cast<unsigned char>(bytes[2 * i]), b = static_cast<unsigned char>(bytes[2 * i + 1]);
    // The bytes 41 00 make 0x4100 in big-endian order and 0x0041 in little-endian order.
    units[i] = bigEndian ? char16_t(a << 8 | b) : char16_t(b << 8 | a);
  }
  return units;
}

std::string BytesFromUnits(std::u16string_view units, bool bigEndian) {
  std::string bytes(units.size() * 2, '\0');
  for (size_t i = 0; i < units.size(); ++i) {
    const char hi = char(units[i] >> 8), lo = char(units[i] & 0xFF);
    bytes[2 * i] = bigEndian ? hi : lo;
    bytes[2 * i + 1] = bigEndian ? lo : hi;
  }
  return bytes;
}

}  // namespace sorvane
