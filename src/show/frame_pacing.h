#pragma once
// How long each frame of the show stays on screen at least. Without it a fast
// blend would flash a whole picture by in a fraction of a second; with it the
// default 20 cuts rise in about 2 s and fall in about 2 s on any machine.
#include <cstdint>

namespace sorvane {

constexpr int kMinFrameMilliseconds = 100;

// Milliseconds to wait before the next frame may be shown, from a monotonic clock
// reading now and the reading when the last frame was shown. A clock that seems
// to run backwards counts as "just shown", so the wait never exceeds one frame.
constexpr int FrameWaitMilliseconds(int64_t now_ms, int64_t last_frame_ms) {
  int64_t elapsed = now_ms - last_frame_ms;
  if (elapsed < 0) return kMinFrameMilliseconds;
  if (elapsed >= kMinFrameMilliseconds) return 0;
  return static_cast<int>(kMinFrameMilliseconds - elapsed);
}

}  // namespace sorvane
