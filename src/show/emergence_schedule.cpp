#include "show/emergence_schedule.h"

namespace sorvane {
namespace {

// The strength is a 16-bit value; an addition that overflows it fails and leaves
// it unchanged, as a guarded statement would.
int Advance(int k, int by) {
  int next = k + by;
  return next < INT16_MIN || next > INT16_MAX ? k : next;
}

}  // namespace

int EmergenceStep(int16_t cuts) {
  if (cuts == 0) return 0;
  int q = 100 / cuts;
  if (q * cuts != 100 && cuts < 0) --q;
  return q;
}

EmergenceSchedule::EmergenceSchedule(int16_t cuts, int16_t degree) : step_(EmergenceStep(cuts)), degree_(degree) {}

bool EmergenceSchedule::Next(FrameStep& step) {
  // Both phases are empty exactly when the degree is negative, and then for every
  // picture alike: staging pictures that are never shown would only burn time.
  if (degree_ < 0) return false;
  for (;;) {
    if (phase_ == Phase::Rising) {
      if (k_ <= degree_) break;
      phase_ = Phase::Falling;
      k_ = degree_;
    }
    if (k_ >= 0) break;
    phase_ = Phase::Rising;
    k_ = 0;
    new_picture_ = true;
  }
  step.strength = k_;
  step.new_picture = new_picture_;
  new_picture_ = false;
  k_ = Advance(k_, phase_ == Phase::Rising ? step_ : -step_);
  return true;
}

}  // namespace sorvane
