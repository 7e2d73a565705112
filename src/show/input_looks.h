#pragma once
// When the blend of a frame stops to take the queue's input. Asking is a round
// trip to the server under Wine, so it is done between bands of rows, only
// once a while has passed since the last look (the start of the frame counts:
// input was handled just before), and at most a few times a frame; the clock
// is read once a band, not once a row.
#include <cstdint>

namespace sorvane {

// Rows of the widest monitor blended between two readings of the clock.
constexpr int kBlendBandRows = 32;
// A key waits at most about this long inside a frame's blend.
constexpr int64_t kInputLookMicroseconds = 30'000;
// Looks at the queue inside one frame's blend; the pump between frames is the other.
constexpr int kQueueLooksPerFrame = 1;

class InputLooks {
 public:
  // interval in clock ticks.
  explicit InputLooks(int64_t interval, int perFrame = kQueueLooksPerFrame) noexcept
      : interval_(interval), perFrame_(perFrame) {}

  void FrameBegins(int64_t now) noexcept {
    last_ = now;
    looksThisFrame_ = 0;
  }
  // True when the queue is to be asked now (and counts the look).
  bool Due(int64_t now) noexcept {
    if (looksThisFrame_ >= perFrame_) return false;
    // A clock that seems to run backwards starts the wait again.
    if (now < last_) last_ = now;
    if (now - last_ < interval_) return false;
    last_ = now;
    ++looksThisFrame_;
    return true;
  }

 private:
  int64_t interval_;
  int perFrame_;
  int64_t last_ = 0;
  int looksThisFrame_ = 0;
};

}  // namespace sorvane
