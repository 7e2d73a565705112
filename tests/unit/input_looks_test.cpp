#include "show/input_looks.h"

#include <gtest/gtest.h>

#include <string>

using namespace sorvane;

namespace {

// Which of the band ends (clock readings) ask the queue: "x" for a look, "." for none.
std::string Looks(int64_t interval, int perFrame, int64_t frameStart, std::initializer_list<int64_t> bands) {
  InputLooks looks(interval, perFrame);
  looks.FrameBegins(frameStart);
  std::string out;
  for (const int64_t now : bands) out += looks.Due(now) ? 'x' : '.';
  return out;
}

}  // namespace

TEST(InputLooks, TheQueueIsAskedOnlyAfterTheIntervalAndAtMostSoOftenAFrame) {
  struct Case {
    int64_t interval;
    int perFrame;
    int64_t start;
    std::initializer_list<int64_t> bands;
    const char* looks;
  };
  const Case cases[] = {
      {30, 1, 0, {5, 10, 29, 30, 31, 60, 90}, "...x..."},  // once a frame, however long it runs
      {30, 2, 0, {10, 30, 40, 59, 60, 95}, ".x..x."},       // the interval counts from the last look
      {30, 2, 100, {110, 129, 130}, "..x"},                 // from the frame's start, not from 0
      {30, 1, 100, {50, 79, 80}, "..x"},                    // a clock run backwards starts the wait again
      {30, 0, 0, {100, 200}, ".."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Looks(c.interval, c.perFrame, c.start, c.bands), c.looks) << c.looks;
}

TEST(InputLooks, EveryFrameBeginsAfresh) {
  InputLooks looks(30, 1);
  looks.FrameBegins(0);
  EXPECT_TRUE(looks.Due(40));
  EXPECT_FALSE(looks.Due(100));
  looks.FrameBegins(100);
  EXPECT_FALSE(looks.Due(120));
  EXPECT_TRUE(looks.Due(130));
}
