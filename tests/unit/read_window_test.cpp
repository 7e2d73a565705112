/*
 * Checks a read buffer that sits between a caller and a source of bytes: it must return exactly
 * the bytes the source holds while asking the source as seldom as it can. The tests read through a
 * source in memory that counts its reads and can start to fail, then compare the result, the bytes
 * and the count. Fixed steps cover the known cases, a long pseudo-random walk covers the mixtures,
 * and the last tests cover failures and dropping the buffer.
 */
#include "base/read_window.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

using namespace sorvane;

namespace {

// Bytes 0, 1, 2, ... of a given length; counts its reads, can fail from a read on.
class CountingSource final : public ReadSource {
 public:
  explicit CountingSource(size_t length, int failFrom = -1) : bytes_(length), failFrom_(failFrom) {
    // The values wrap after 255, so the byte at offset k is uint8_t(k); the random walk checks
    // bytes by that rule.
    std::iota(bytes_.begin(), bytes_.end(), uint8_t(0));
  }
  int64_t ReadAt(int64_t offset, uint8_t* to, size_t n) noexcept override {
    // A failed call is not counted, so failFrom_ is the number of reads that succeed first: 0
    // fails at once, 1 lets one through, a negative number never fails.
    if (failFrom_ >= 0 && reads_ >= failFrom_) return -1;
    ++reads_;
    if (offset >= int64_t(bytes_.size())) return 0;
    const size_t take = std::min(n, bytes_.size() - size_t(offset));
    std::copy_n(bytes_.begin() + offset, take, to);
    return int64_t(take);
  }
  int reads() const { return reads_; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  int failFrom_;
  int reads_ = 0;
};

}  // namespace

TEST(ReadWindow, ServesEveryRequestAsTheSourceHoldsItWithFewReads) {
  struct Step { int64_t offset; size_t n; int64_t got; };
  struct Case { const char* name; size_t length; size_t window; std::vector<Step> steps; int reads; };
  // A window starts at the offset asked for, not at a multiple of its size: 200 bytes at 4000 take
  // one read although they cross 4096.
  const Case cases[] = {
      // A decoder's kilobyte reads: one source read a window.
      {"sequential", 10000, 4096, {{0, 1024, 1024}, {1024, 1024, 1024}, {2048, 1024, 1024}, {3072, 1024, 1024},
                                   {4096, 1024, 1024}}, 2},
      {"across the window's end", 10000, 4096, {{4000, 200, 200}}, 1},
      {"again inside the window", 10000, 4096, {{3000, 100, 100}, {3050, 20, 20}, {3010, 2000, 2000}}, 1},
      {"back before the window", 10000, 4096, {{5000, 100, 100}, {10, 20, 20}}, 2},
      {"a big read goes straight through", 10000, 256, {{100, 5000, 5000}}, 1},
      {"the end", 1000, 256, {{900, 256, 100}, {1000, 10, 0}, {5000, 10, 0}}, 4},
      {"nothing asked", 1000, 256, {{10, 0, 0}}, 0},
  };
  for (const Case& c : cases) {
    CountingSource source(c.length);
    ReadWindow window(c.window);
    for (const Step& s : c.steps) {
      std::vector<uint8_t> out(s.n, 0xEE);
      ASSERT_EQ(window.Read(source, s.offset, out.data(), s.n), s.got) << c.name << " at " << s.offset;
      for (int64_t i = 0; i < s.got; ++i)
        ASSERT_EQ(out[size_t(i)], source.bytes()[size_t(s.offset + i)]) << c.name << " byte " << s.offset + i;
    }
    EXPECT_EQ(source.reads(), c.reads) << c.name;
  }
}

TEST(ReadWindow, ARandomWalkReadsExactlyWhatIsThere) {
  CountingSource source(50'000);
  ReadWindow window(1500);
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8); };
  for (int i = 0; i < 5000; ++i) {
    // Offsets reach 51,999 and so pass the end: at 49,900 a request for 300 bytes must give 100,
    // at 51,000 it must give 0.
    const int64_t offset = next() % 52'000;
    const size_t n = next() % (next() % 3 == 0 ? 4000 : 300);
    std::vector<uint8_t> out(n);
    const int64_t got = window.Read(source, offset, out.data(), n);
    const int64_t expected = std::clamp<int64_t>(50'000 - offset, 0, int64_t(n));
    ASSERT_EQ(got, expected) << "step " << i;
    for (int64_t k = 0; k < got; ++k) ASSERT_EQ(out[size_t(k)], uint8_t(offset + k));
  }
}

TEST(ReadWindow, AFailingSourceIsAFailureUnlessSomethingWasCopied) {
  {
    CountingSource source(10000, 0);
    ReadWindow window(1024);
    uint8_t out[100];
    EXPECT_EQ(window.Read(source, 0, out, sizeof out), -1);
  }
  {
    // The first window is read, the next read fails: what was copied counts.
    CountingSource source(10000, 1);
    ReadWindow window(1024);
    std::vector<uint8_t> out(1500);
    EXPECT_EQ(window.Read(source, 0, out.data(), 100), 100);
    // The window holds bytes 0 to 1023, so 24 are copied before the read at 1024 fails. The next
    // request finds nothing to copy and gets -1.
    EXPECT_EQ(window.Read(source, 1000, out.data(), 100), 24);
    EXPECT_EQ(window.Read(source, 1024, out.data(), 10), -1);
  }
  {
    ReadWindow window(1024);
    CountingSource source(10);
    uint8_t out[4];
    // ReadAt has no branch for a negative offset, so this -1 comes from the window itself.
    EXPECT_EQ(window.Read(source, -1, out, 4), -1);
  }
}

TEST(ReadWindow, ForgetReadsAgain) {
  CountingSource source(1000);
  ReadWindow window(256);
  uint8_t out[8];
  ASSERT_EQ(window.Read(source, 0, out, 8), 8);
  // Without this the second read would be served from the window and the count would stay at 1.
  window.Forget();
  ASSERT_EQ(window.Read(source, 0, out, 8), 8);
  EXPECT_EQ(source.reads(), 2);
}
