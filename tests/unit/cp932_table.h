#pragma once
// A small code page 932 table for the portable tests and the fuzzer: ASCII,
// half-width katakana and the double-byte characters the tests use. Anything
// else cannot be encoded, which is how the real code page treats characters it
// lacks (such as "é" or an emoji).
#include <cstdint>
#include <optional>
#include <string>

#include "settings/ini_text.h"
#include "base/text_codec.h"

namespace sorvane::fakes {

class Cp932Table : public TextCodec {
 public:
  std::optional<std::string> Encode(std::u16string_view text) const override {
    std::string out;
    for (char16_t c : text) {
      if (c < 0x80) {
        out += static_cast<char>(c);
      } else if (c >= 0xFF61 && c <= 0xFF9F) {
        out += static_cast<char>(c - 0xFF61 + 0xA1);
      } else if (const auto code = DoubleByte(c)) {
        out += static_cast<char>(*code >> 8);
        out += static_cast<char>(*code & 0xFF);
      } else {
        return std::nullopt;
      }
    }
    return out;
  }

  std::u16string Decode(std::string_view bytes) const override {
    std::u16string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b < 0x80) {
        out += char16_t(b);
      } else if (b >= 0xA1 && b <= 0xDF) {
        out += char16_t(b - 0xA1 + 0xFF61);
      } else if (ini::IsLeadByte(b) && i + 1 < bytes.size()) {
        const uint16_t code = uint16_t(b << 8 | static_cast<unsigned char>(bytes[++i]));
        out += Unicode(code).value_or(kUnknown);
      } else {
        out += kUnknown;
      }
    }
    return out;
  }

 private:
  static constexpr char16_t kUnknown = 0x30FB;  // what Windows puts for a byte it cannot read
  struct Pair { char16_t unicode; uint16_t code; };
  static constexpr Pair kPairs[] = {
    {0x753B, 0x89E6},  // 画
    {0x50CF, 0x919C},  // 像
    {0x7A2E, 0x8EED},  // 種
    {0x985E, 0x97DE},  // 類
    {0x306E, 0x82CC},  // の
    {0x6D6E, 0x9582},  // 浮
    {0x304D, 0x82AB},  // き
    {0x51FA, 0x8F6F},  // 出
    {0x308B, 0x82E9},  // る
    {0x6570, 0x9094},  // 数
    {0x5EA6, 0x9378},  // 度
    {0x5408, 0x8D87},  // 合
    {0x3044, 0x82A2},  // い
    {0x8A2D, 0x90DD},  // 設
    {0x5B9A, 0x92E8},  // 定
    {0x5199, 0x8ECA},  // 写
    {0x771F, 0x905E},  // 真
    {0x30D5, 0x8374},  // フ
    {0x30A9, 0x8348},  // ォ
    {0x30EB, 0x838B},  // ル
    {0x30C0, 0x835F},  // ダ
    {0x65E5, 0x93FA},  // 日
    {0x672C, 0x967B},  // 本
    {0x8A9E, 0x8CEA},  // 語
    {0x30A2, 0x8341},  // ア
    {0x30C2, 0x8361},  // ヂ
    {0x30BD, 0x835C},  // ソ
    {0x30BE, 0x835D},  // ゾ
    {0x8868, 0x955C},  // 表
    {0xFF5E, 0x8160},  // ～
    {0x2460, 0x8740},  // ①
    {0x3000, 0x8140},  // 　
    {0x0424, 0x8455},  // Ф: code page 932 holds the plain Cyrillic and Greek alphabets
    {0x043E, 0x8480},  // о
    {0x0442, 0x8484},  // т
    {0x03A6, 0x83B3},  // Φ
    {0x03C9, 0x83D6},  // ω
    {0x03C4, 0x83D1},  // τ
    {0x03B1, 0x83BF},  // α
  };
  static std::optional<uint16_t> DoubleByte(char16_t c) {
    for (const Pair& p : kPairs) if (p.unicode == c) return p.code;
    return std::nullopt;
  }
  static std::optional<char16_t> Unicode(uint16_t code) {
    for (const Pair& p : kPairs) if (p.code == code) return p.unicode;
    return std::nullopt;
  }
};

}  // namespace sorvane::fakes
