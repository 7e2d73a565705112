#pragma once
// A plane of 32-bit pixels, x fastest, row 0 at the top; bytes blue, green, red,
// reserved. PixelPlane points at memory it does not own (a DIB section or a
// buffer); OwnedPlane is such a buffer with its plane.
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

namespace sorvane {

struct PixelPlane {
  uint8_t* bits = nullptr;
  int width = 0;
  int height = 0;
  ptrdiff_t stride = 0;  // bytes from one row to the next

  uint8_t* Row(int y) const { return bits + stride * y; }
  uint8_t* At(int x, int y) const { return Row(y) + 4 * x; }
};

struct PixelRect {
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool Empty() const { return right <= left || bottom <= top; }
};

// Rows packed without padding, zero-filled. Move-only: the plane points into
// the buffer, which a copy would not share.
class OwnedPlane {
 public:
  OwnedPlane() noexcept = default;
  // Throws std::bad_alloc when the memory cannot be had.
  OwnedPlane(int width, int height) { Allocate(width, height); }
  OwnedPlane(OwnedPlane&& other) noexcept
      : bytes_(std::move(other.bytes_)), plane_(std::exchange(other.plane_, PixelPlane{})) {}
  OwnedPlane& operator=(OwnedPlane&& other) noexcept {
    bytes_ = std::move(other.bytes_);
    plane_ = std::exchange(other.plane_, PixelPlane{});
    return *this;
  }
  OwnedPlane(const OwnedPlane&) = delete;
  OwnedPlane& operator=(const OwnedPlane&) = delete;

  // Replaces the buffer by a zero-filled one of this size; false, leaving the
  // plane empty, when the memory cannot be had.
  [[nodiscard]] bool Make(int width, int height) noexcept {
    try {
      Allocate(width, height);
      return true;
    } catch (...) {
      *this = OwnedPlane();
      return false;
    }
  }

  const PixelPlane& plane() const noexcept { return plane_; }
  const std::vector<uint8_t>& bytes() const noexcept { return bytes_; }
  uint8_t* data() noexcept { return bytes_.data(); }
  size_t size() const noexcept { return bytes_.size(); }
  explicit operator bool() const noexcept { return plane_.bits != nullptr; }

 private:
  void Allocate(int width, int height) {
    plane_ = PixelPlane{};
    if (width <= 0 || height <= 0) {
      bytes_.clear();
      return;
    }
    bytes_.assign(size_t(width) * size_t(height) * 4, 0);
    plane_ = PixelPlane{bytes_.data(), width, height, ptrdiff_t(width) * 4};
  }

  std::vector<uint8_t> bytes_;
  PixelPlane plane_;
};

}  // namespace sorvane
