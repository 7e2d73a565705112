/*
 * Checks how the link's colour wanders: each tick moves red, green and blue by 10 or holds them,
 * within 0 to 250. Three new directions are drawn only when every level is at an end. Scripted
 * random numbers make the directions known, and a seeded generator drives the long run.
 */
#include "dialog/dialog_link_colour.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace sorvane::dialog;

namespace {

// Random numbers that give the wanted directions: r * 3 truncated.
double For(Direction d) { return (int(d) + 0.5) / 3.0; }

// Reading past the scripted values throws, so an unplanned draw cannot go unnoticed; next tells
// how many were used.
struct Script {
  std::vector<double> values;
  size_t next = 0;
  double operator()() { return values.at(next++); }
};

TEST(LinkColour, UpHoldDownClimbsRedAloneThenDrawsAgain) {
  LinkColour link;
  Script rnd{{For(Direction::Up), For(Direction::Hold), For(Direction::Down),
              For(Direction::Hold), For(Direction::Hold), For(Direction::Hold)}};
  // The reference matters: a copied script would leave rnd.next at 0.
  auto draw = std::function<double()>(std::ref(rnd));
  EXPECT_EQ(link.Tick(draw), (Rgb{10, 0, 0}));
  EXPECT_EQ(rnd.next, 3u);
  // Red gains 10 a tick, so 25 ticks bring it to 250.
  for (int i = 2; i <= 25; ++i) link.Tick(draw);
  EXPECT_EQ(link.colour(), (Rgb{250, 0, 0}));
  EXPECT_EQ(rnd.next, 3u) << "no draw while red was between its ends";
  link.Tick(draw);  // the 26th tick finds every level at an end
  EXPECT_EQ(rnd.next, 6u);
  EXPECT_EQ(link.colour(), (Rgb{250, 0, 0}));
}

TEST(LinkColour, DirectionsThatCannotMoveDrawAgainOnTheNextTick) {
  LinkColour link;
  Script rnd{{For(Direction::Down), For(Direction::Down), For(Direction::Hold),
              For(Direction::Up), For(Direction::Up), For(Direction::Up)}};
  auto draw = std::function<double()>(std::ref(rnd));
  EXPECT_EQ(link.Tick(draw), (Rgb{0, 0, 0}));
  EXPECT_EQ(link.Tick(draw), (Rgb{10, 10, 10}));
  EXPECT_EQ(rnd.next, 6u);
}

// 1.0 * 3 truncates to 3, one past the last direction, and has to be held at Up.
TEST(LinkColour, ARandomNumberOfOneStillNamesADirection) {
  LinkColour link;
  Script rnd{{1.0, 0.0, 0.999999}};
  link.Tick(std::ref(rnd));
  EXPECT_EQ(link.directions()[0], Direction::Up);
  EXPECT_EQ(link.directions()[1], Direction::Hold);
  EXPECT_EQ(link.directions()[2], Direction::Up);
}

TEST(LinkColour, EveryColourShownStaysOnTheGrid) {
  LinkColour link;
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  std::function<double()> draw = [&] { return uniform(gen); };
  bool sawMiddle = false;
  for (int i = 0; i < 5000; ++i) {
    const Rgb c = link.Tick(draw);
    for (int v : {c.red, c.green, c.blue}) {
      ASSERT_TRUE(v >= 0 && v <= 250 && v % 10 == 0) << v << " at tick " << i;
      // Meeting 120 shows that levels really pass between their ends.
      sawMiddle |= v == 120;
    }
  }
  EXPECT_TRUE(sawMiddle);
}

}  // namespace
