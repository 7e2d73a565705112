#pragma once
// Serves a reader that asks for a little at a time (a decoder's kilobyte) from
// a window of the source read in one go, so the source is read once a window
// instead of once a request. Reads as large as the window go straight through.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sorvane {

class ReadSource {
 public:
  // Up to n bytes from offset into to: how many were read (0 at the end), or -1
  // on a read error.
  virtual int64_t ReadAt(int64_t offset, uint8_t* to, size_t n) noexcept = 0;

 protected:
  ~ReadSource() = default;
};

class ReadWindow {
 public:
  // May throw std::bad_alloc.
  explicit ReadWindow(size_t windowBytes);

  // Up to n bytes from offset into to, as few reads of source as the window
  // allows: how many were copied (fewer than n only at the source's end), or -1
  // when the source failed before anything could be copied.
  int64_t Read(ReadSource& source, int64_t offset, uint8_t* to, size_t n) noexcept;
  // Drops what the window holds: the source changed.
  void Forget() noexcept { filled_ = 0; }

 private:
  std::vector<uint8_t> window_;
  int64_t start_ = 0;  // the source offset of window_[0]
  size_t filled_ = 0;
};

}  // namespace sorvane
