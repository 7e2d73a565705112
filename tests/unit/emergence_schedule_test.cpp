#include "show/emergence_schedule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "show/frame_pacing.h"

using namespace sorvane;

namespace {

// The first n steps as text: strengths separated by spaces, "*" before a frame
// that starts a new picture, "-" for a call that gives no frame.
std::string Steps(int16_t cuts, int16_t degree, int n) {
  EmergenceSchedule schedule(cuts, degree);
  std::string out;
  for (int i = 0; i < n; ++i) {
    FrameStep step;
    if (!out.empty()) out += ' ';
    if (!schedule.Next(step)) {
      out += '-';
      continue;
    }
    if (step.new_picture) out += '*';
    out += std::to_string(step.strength);
  }
  return out;
}

std::string Range(int from, int to, int by) {
  std::string out;
  for (int k = from; by > 0 ? k <= to : k >= to; k += by) out += (out.empty() ? "" : " ") + std::to_string(k);
  return out;
}

}  // namespace

TEST(EmergenceSchedule, StepIsTheQuotientRoundedDown) {
  struct Case { int16_t cuts; int step; };
  const Case cases[] = {
      {60, 1}, {51, 1}, {50, 2}, {34, 2}, {33, 3}, {26, 3}, {25, 4}, {21, 4}, {20, 5}, {17, 5},
      {16, 6}, {15, 6}, {14, 7}, {13, 7}, {12, 8}, {11, 9}, {10, 10}, {1, 100}, {7, 14}, {100, 1},
      {101, 0}, {150, 0}, {32767, 0}, {0, 0}, {-1, -100}, {-3, -34}, {-100, -1}, {-150, -1}, {-32768, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(EmergenceStep(c.cuts), c.step) << c.cuts;
  // Rounded down means the largest integer not above the double quotient.
  for (int cuts = INT16_MIN; cuts <= INT16_MAX; ++cuts) {
    if (cuts == 0) continue;
    const double quotient = 100.0 / cuts;
    const int step = EmergenceStep(static_cast<int16_t>(cuts));
    ASSERT_TRUE(step <= quotient && quotient < step + 1) << cuts;
  }
}

TEST(EmergenceSchedule, FramesRiseAndFallPictureAfterPicture) {
  struct Case { int16_t cuts, degree; int n; std::string steps; };
  const Case cases[] = {
      // Both phases include the top, so the frame at the degree shows twice.
      {20, 100, 43, "*" + Range(0, 100, 5) + " " + Range(100, 0, -5) + " *0"},
      // The rise peaks below the degree and the fall never reaches 0.
      {30, 100, 69, "*" + Range(0, 99, 3) + " " + Range(100, 1, -3) + " *0"},
      {11, 50, 14, "*0 9 18 27 36 45 50 41 32 23 14 5 *0 9"},
      {60, 100, 203, "*" + Range(0, 100, 1) + " " + Range(100, 0, -1) + " *0"},
      {10, 55, 14, "*0 10 20 30 40 50 55 45 35 25 15 5 *0 10"},
      {20, 0, 5, "*0 0 *0 0 *0"},
      {1, 100, 5, "*0 100 100 0 *0"},
      // Strengths above 100 come only from a hand-edited file; the blend keeps
      // their overflowing bytes, the schedule runs them like any other.
      {20, 110, 25, "*" + Range(0, 110, 5) + " 110 105"},
      // A step of 0 never leaves the rising phase: the desktop for ever.
      {150, 100, 6, "*0 0 0 0 0 0"},
      {0, 100, 6, "*0 0 0 0 0 0"},
      // A negative step never leaves it either, towards negative strengths.
      {-7, 100, 5, "*0 -15 -30 -45 -60"},
      {-150, 20, 4, "*0 -1 -2 -3"},
      // A negative degree leaves both phases empty for every picture.
      {20, -1, 3, "- - -"},
      {0, -5, 3, "- - -"},
      {-3, -100, 3, "- - -"},
  };
  for (const Case& c : cases) EXPECT_EQ(Steps(c.cuts, c.degree, c.n), c.steps) << c.cuts << " " << c.degree;
}

TEST(EmergenceSchedule, EachPhaseHasDegreeOverStepPlusOneFrames) {
  for (int cuts = 1; cuts <= 100; ++cuts)
    for (int degree = 0; degree <= 100; ++degree) {
      EmergenceSchedule schedule(static_cast<int16_t>(cuts), static_cast<int16_t>(degree));
      const int s = schedule.step(), per_phase = degree / s + 1;
      FrameStep step;
      int frames = 0, top = -1;
      do {
        ASSERT_TRUE(schedule.Next(step));
        ++frames;
        top = std::max(top, step.strength);
      } while (frames == 1 || !step.new_picture);
      ASSERT_EQ(frames - 1, 2 * per_phase) << cuts << " " << degree;
      ASSERT_EQ(top, degree) << cuts << " " << degree;
    }
}

// A strength that would leave 16 bits stays put, and the show keeps getting frames.
TEST(EmergenceSchedule, StrengthStopsAtTheEdgeOfSixteenBits) {
  struct Case { int16_t cuts, degree; int stuck_at; };
  const Case cases[] = {{-7, 100, -32760}, {-1, 0, -32700}, {20, 32767, 32765}};
  for (const Case& c : cases) {
    EmergenceSchedule schedule(c.cuts, c.degree);
    FrameStep step;
    for (int i = 0; i < 70000; ++i) ASSERT_TRUE(schedule.Next(step));
    EXPECT_FALSE(step.new_picture);
    EXPECT_EQ(step.strength, c.stuck_at) << c.cuts << " " << c.degree;
  }
}

TEST(FramePacing, WaitsOutTheRestOfTheFrameTime) {
  struct Case { int64_t now, last; int wait; };
  const Case cases[] = {
      {1000, 1000, 100}, {1001, 1000, 99}, {1050, 1000, 50}, {1099, 1000, 1}, {1100, 1000, 0},
      {90000, 1000, 0},  {999, 1000, 100}, {INT64_MAX, 0, 0}, {0, INT64_MAX / 2, 100},
  };
  static_assert(kMinFrameMilliseconds == 100);
  for (const Case& c : cases) EXPECT_EQ(FrameWaitMilliseconds(c.now, c.last), c.wait) << c.now << " " << c.last;
}
