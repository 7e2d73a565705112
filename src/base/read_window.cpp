/*
 * Copies each request out of a buffered stretch of the source, refilling it from the first byte it
 * lacks. With a 4096-byte window holding offsets from 0, a request for 200 bytes at 4000 takes 96
 * from the window and 104 after a refill at 4096.
 */
#include "base/read_window.h"

#include <algorithm>
#include <cstring>

namespace sorvane {

ReadWindow::ReadWindow(size_t windowBytes) : window_(std::max<size_t>(windowBytes, 1)) {}

int64_t ReadWindow::Read(ReadSource& source, int64_t offset, uint8_t* to, size_t n) noexcept {
  if (offset < 0) return -1;
  size_t copied = 0;
  while (copied < n) {
    const int64_t at = offset + int64_t(copied);
    if (at >= start_ && at < start_ + int64_t(filled_)) {
      const size_t from = size_t(at - start_);
      const size_t take = std::min(n - copied, filled_ - from);
      std::memcpy(to + copied, window_.data() + from, take);
      copied += take;
      continue;
    }
    const size_t wanted = n - copied;
    if (wanted >= window_.size()) {
      // As large as the window: no use copying it twice.
      const int64_t got = source.ReadAt(at, to + copied, wanted);
      if (got < 0) return copied > 0 ? int64_t(copied) : -1;
      if (got == 0) break;
      copied += size_t(got);
      continue;
    }
    const int64_t got = source.ReadAt(at, window_.data(), window_.size());
    if (got <= 0) {
      // The failed read may have overwritten part of the buffer, so its old range no longer
      // counts.
      filled_ = 0;
      if (got < 0 && copied == 0) return -1;
      break;
    }
    start_ = at;
    filled_ = size_t(got);
  }
  return int64_t(copied);
}

}  // namespace sorvane
