#pragma once
// Writes baseline JPEG files of flat 8 x 8 blocks, each block one colour, at any
// size the format allows and in a few bytes per block: big photos for tests that
// no repository should carry. Quantisation 1 and DC-only blocks, so a decoder
// gives each block's colour back to within rounding.
#include <windows.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sorvane::testing {

struct Rgb {
  int r, g, b;
};

class BlockJpeg {
 public:
  // colourOf(blockX, blockY) for each 8 x 8 block; orientation 0 writes no Exif block.
  static bool Write(const std::wstring& path, int width, int height, const std::function<Rgb(int, int)>& colourOf,
                    int orientation = 0) {
    BlockJpeg j;
    j.Bytes({0xFF, 0xD8});
    j.Segment(0xE0, {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0});
    if (orientation > 0) {
      // Exif, big-endian TIFF, IFD0 with the orientation alone.
      j.Segment(0xE1, {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0,
                       uint8_t(orientation), 0, 0, 0, 0, 0, 0});
    }
    std::vector<uint8_t> dqt = {0};
    dqt.insert(dqt.end(), 64, 1);
    j.Segment(0xDB, dqt);
    j.Segment(0xC0, {8, uint8_t(height >> 8), uint8_t(height), uint8_t(width >> 8), uint8_t(width), 3, 1, 0x11, 0,
                     2, 0x11, 0, 3, 0x11, 0});
    // DC: categories 0..11, each a 4-bit code equal to it. AC: end of block alone, code "0".
    std::vector<uint8_t> dht = {0x00, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (uint8_t i = 0; i < 12; ++i) dht.push_back(i);
    dht.insert(dht.end(), {0x10, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00});
    j.Segment(0xC4, dht);
    j.Segment(0xDA, {3, 1, 0x00, 2, 0x00, 3, 0x00, 0, 63, 0});
    int previous[3] = {0, 0, 0};
    const int bw = (width + 7) / 8, bh = (height + 7) / 8;
    for (int by = 0; by < bh; ++by)
      for (int bx = 0; bx < bw; ++bx) {
        const Rgb c = colourOf(bx, by);
        const double y = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
        const double cb = -0.168736 * c.r - 0.331264 * c.g + 0.5 * c.b + 128;
        const double cr = 0.5 * c.r - 0.418688 * c.g - 0.081312 * c.b + 128;
        const double levels[3] = {y, cb, cr};
        for (int k = 0; k < 3; ++k) {
          const int dc = int(std::lround(8 * (levels[k] - 128)));
          j.Dc(dc - previous[k]);
          previous[k] = dc;
          j.Bits(0, 1);  // end of block
        }
      }
    j.Flush();
    j.Bytes({0xFF, 0xD9});
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(f, j.out_.data(), DWORD(j.out_.size()), &written, nullptr) && written == j.out_.size();
    CloseHandle(f);
    return ok;
  }

 private:
  void Bytes(std::initializer_list<uint8_t> b) { out_.insert(out_.end(), b); }
  void Segment(uint8_t marker, const std::vector<uint8_t>& body) {
    const size_t n = body.size() + 2;
    out_.insert(out_.end(), {0xFF, marker, uint8_t(n >> 8), uint8_t(n)});
    out_.insert(out_.end(), body.begin(), body.end());
  }
  void Bits(uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
      acc_ = uint8_t(acc_ << 1 | ((value >> i) & 1));
      if (++filled_ == 8) {
        out_.push_back(acc_);
        if (acc_ == 0xFF) out_.push_back(0);  // byte stuffing
        acc_ = 0;
        filled_ = 0;
      }
    }
  }
  void Dc(int diff) {
    const int magnitude = diff < 0 ? -diff : diff;
    int category = 0;
    while ((1 << category) <= magnitude) ++category;
    Bits(uint32_t(category), 4);
    if (category) Bits(uint32_t(diff < 0 ? diff - 1 : diff) & ((1u << category) - 1), category);
  }
  void Flush() {
    while (filled_ != 0) Bits(1, 1);
  }

  std::vector<uint8_t> out_;
  uint8_t acc_ = 0;
  int filled_ = 0;
};

}  // namespace sorvane::testing
