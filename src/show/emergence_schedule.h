#pragma once
// The strengths of the show's frames, picture after picture: a rising phase
// 0, s, 2s, ... while not above EmergeDegree, then a falling phase EmergeDegree,
// EmergeDegree - s, ... while not below 0, where s is 100 / EmergeCuts rounded
// down. The show loop asks for one frame at a time; nothing is allocated.
#include <cstdint>

namespace sorvane {

// 100 / cuts rounded down (towards minus infinity); 0 when cuts is 0.
int EmergenceStep(int16_t cuts);

struct FrameStep {
  int strength = 0;
  bool new_picture = false;  // stage and read the next picture before this frame
};

class EmergenceSchedule {
 public:
  EmergenceSchedule(int16_t cuts, int16_t degree);

  // Fills the next frame and returns true, or returns false when the settings give
  // no frame at all (a negative EmergeDegree): the show then keeps the desktop on
  // screen, and the caller waits a frame time, handling input, and asks again.
  // With a step of 0 or below the rising phase never ends, so the first picture's
  // frames go on for ever; a strength that would leave 16 bits stays where it is.
  bool Next(FrameStep& step);

  int step() const { return step_; }

 private:
  enum class Phase { Rising, Falling };
  int step_;
  int degree_;
  Phase phase_ = Phase::Rising;
  int k_ = 0;
  bool new_picture_ = true;
};

}  // namespace sorvane
