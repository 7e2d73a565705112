#include "base/process_random.h"
#include "pictures/show_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <numeric>
#include <set>
#include <span>
#include <string>

using namespace sorvane;

namespace {

std::vector<int16_t> Build(int16_t randomOrder, int16_t count, std::mt19937& rng) {
  std::vector<int16_t> order(size_t(count) + 1, 0);
  BuildShowOrder(randomOrder, count, order, rng);
  return order;
}

// One cycle on monitors monitors, shown.
template <size_t monitors>
std::array<std::optional<int16_t>, monitors> Show(ShowOrder& order) {
  std::array<std::optional<int16_t>, monitors> pictures;
  order.PlanCycle(pictures);
  order.CycleShown();
  return pictures;
}

std::string Text(std::span<const std::optional<int16_t>> pictures) {
  std::string s;
  for (const auto& p : pictures) s += (s.empty() ? "" : " ") + (p ? std::to_string(*p) : std::string("-"));
  return s;
}

bool IsPermutation(const std::vector<int16_t>& order) {
  std::vector<int16_t> sorted(order.begin() + 1, order.end());
  std::sort(sorted.begin(), sorted.end());
  for (size_t i = 0; i < sorted.size(); ++i)
    if (sorted[i] != int16_t(i + 1)) return false;
  return true;
}

}  // namespace

TEST(ShowOrder, ListOrderIsOneToCountEveryPass) {
  std::mt19937 rng(1);
  for (int pass = 0; pass < 3; ++pass) EXPECT_EQ(Build(0, 4, rng), (std::vector<int16_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(Build(0, 1, rng), (std::vector<int16_t>{0, 1}));
  EXPECT_EQ(Build(1, 1, rng), (std::vector<int16_t>{0, 1}));
}

TEST(ShowOrder, AnyNonZeroSettingGivesAPermutationEveryTime) {
  std::mt19937 rng(2);
  for (const int16_t setting : {int16_t(1), int16_t(-1), int16_t(2)}) {
    for (const int16_t count : {int16_t(2), int16_t(5), int16_t(97), int16_t(32767)}) {
      const auto order = Build(setting, count, rng);
      EXPECT_EQ(order[0], 0);
      EXPECT_TRUE(IsPermutation(order)) << "setting " << setting << " count " << count;
    }
  }
}

TEST(ShowOrder, AllSixOrdersOfThreeComeOutEquallyOften) {
  // A biased shuffle (swapping with any position, say) gives some orders 4/27 and
  // others 5/27 of the time; the bounds below tell that from 1/6.
  std::mt19937 rng(3);
  std::map<std::vector<int16_t>, int> seen;
  int first[4] = {};
  constexpr int kBuilds = 60000;
  for (int i = 0; i < kBuilds; ++i) {
    const auto order = Build(1, 3, rng);
    ASSERT_TRUE(IsPermutation(order));
    ++seen[order];
    ++first[order[1]];
  }
  ASSERT_EQ(seen.size(), 6u);
  for (const auto& [order, n] : seen) EXPECT_NEAR(n, kBuilds / 6, kBuilds / 6 / 20);
  for (int index = 1; index <= 3; ++index) EXPECT_NEAR(first[index], kBuilds / 3, kBuilds / 3 / 20);
}

TEST(ShowOrder, UsesTheProcessGeneratorWithoutReseeding) {
  // Building with a copy of the process generator's state must give the same
  // order: nothing re-seeds it, from the clock or otherwise.
  ASSERT_EQ(&ProcessRandom(), &ProcessRandom());
  std::mt19937 copy = ProcessRandom();
  std::vector<int16_t> fromProcess(51, 0);
  BuildShowOrder(1, 50, fromProcess);
  EXPECT_EQ(fromProcess, Build(1, 50, copy));
  EXPECT_EQ(copy, ProcessRandom());
}

TEST(ShowOrder, BuildsInARowAreIndependent) {
  // All within one clock tick: a generator re-seeded from the clock would repeat.
  std::set<std::vector<int16_t>> orders;
  std::vector<int16_t> order(13, 0);
  for (int i = 0; i < 20; ++i) {
    BuildShowOrder(1, 12, order);
    ASSERT_TRUE(IsPermutation(order));
    orders.insert(order);
  }
  EXPECT_EQ(orders.size(), 20u);
}

TEST(ShowOrder, PositionsBeyondTheArrayAreSkipped) {
  std::mt19937 rng(4);
  for (const int16_t setting : {int16_t(0), int16_t(1)}) {
    std::vector<int16_t> order(3, -5);
    BuildShowOrder(setting, 10, order, rng);  // room for positions 1 and 2 only
    EXPECT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], -5);
    EXPECT_GE(order[1], 1);
    EXPECT_NE(order[1], order[2]);
  }
  std::vector<int16_t> empty;
  BuildShowOrder(1, 0, empty, rng);
  EXPECT_TRUE(empty.empty());
}

TEST(ShowOrder, ShowPositionRunsThroughAPassAndStartsAgain) {
  int16_t position = 0;
  std::vector<int16_t> staged;
  std::vector<bool> rebuilt;
  for (int i = 0; i < 7; ++i) {
    const auto step = AdvanceShowPosition(position, 3);
    staged.push_back(step.position);
    rebuilt.push_back(step.rebuildOrder);
  }
  EXPECT_EQ(staged, (std::vector<int16_t>{1, 2, 3, 1, 2, 3, 1}));
  EXPECT_EQ(rebuilt, (std::vector<bool>{false, false, true, false, false, true, false}));
}

TEST(ShowOrder, OnePictureComesBackEveryCycleWithoutARebuild) {
  int16_t position = 0;
  for (int i = 0; i < 3; ++i) {
    const auto step = AdvanceShowPosition(position, 1);
    EXPECT_EQ(step.position, 1);
    EXPECT_FALSE(step.rebuildOrder);
    EXPECT_EQ(position, 0);
  }
}

TEST(ShowOrder, AFailedLastPictureStillEndsThePass) {
  // The pass ends as the position is taken, before the picture is loaded, so a
  // broken last file cannot push later cycles past the end of the order.
  const std::vector<int16_t> order{0, 2, 1, 3};
  int16_t position = 0;
  for (int cycle = 0; cycle < 9; ++cycle) {
    const auto step = AdvanceShowPosition(position, 3);
    const auto index = PictureAt(order, step.position, 3);
    ASSERT_TRUE(index.has_value()) << "cycle " << cycle;
    EXPECT_EQ(*index, order[size_t(cycle % 3 + 1)]);
  }
}

TEST(ShowOrder, LookupsOutsideTheOrderFail) {
  const std::vector<int16_t> order{0, 2, 1, 7};
  EXPECT_EQ(PictureAt(order, 1, 3), std::optional<int16_t>(2));
  EXPECT_FALSE(PictureAt(order, 0, 3));
  EXPECT_FALSE(PictureAt(order, 4, 3));
  EXPECT_FALSE(PictureAt(order, 3, 3));   // entry 7 is no picture
  EXPECT_FALSE(PictureAt({0}, 1, 3));     // order not built
}

TEST(ShowOrder, TheRunningOrderWalksEachPassAndDrawsAFreshOneAtItsEnd) {
  struct Case {
    const char* name;
    int16_t randomOrder, count;
  };
  const Case cases[] = {{"list order, 3", 0, 3}, {"random, 3", 1, 3}, {"random, 7", -1, 7}, {"list order, 1", 0, 1},
                        {"random, 1", 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937 rng(5), mirror(5);
    ShowOrder order(c.randomOrder, c.count, rng);
    // The same draws in the same sequence as building by hand: once before the
    // show, then once at the end of every pass of more than one picture.
    std::vector<int16_t> expected = Build(c.randomOrder, c.count, mirror);
    EXPECT_EQ(order.state().order, expected);
    for (int pass = 0; pass < 4; ++pass) {
      for (int16_t p = 1; p <= c.count; ++p) {
        const auto index = Show<1>(order)[0];
        ASSERT_TRUE(index.has_value());
        EXPECT_EQ(*index, expected[size_t(p)]) << "pass " << pass << " position " << p;
        EXPECT_EQ(order.state().position, p == c.count ? 0 : p);
      }
      if (c.count > 1) expected = Build(c.randomOrder, c.count, mirror);
      EXPECT_EQ(order.state().order, expected);
    }
    EXPECT_EQ(rng, mirror) << "no other draw touches the generator";
  }
}

TEST(ShowOrder, WithoutPicturesNothingCanBeLookedUp) {
  std::mt19937 rng(6);
  ShowOrder order(1, 0, rng);
  EXPECT_EQ(Text(Show<1>(order)), "-");
  std::array<std::optional<int16_t>, 2> pictures{int16_t(5), int16_t(5)};
  order.PlanCycle(pictures);
  EXPECT_EQ(Text(pictures), "- -") << "every monitor shows its desktop";
}

TEST(ShowOrder, PositionsRunAcrossTheMonitors) {
  // List order, so each picture is its position.
  struct Case {
    const char* name;
    int16_t pictures;
    size_t monitors;
    std::vector<std::string> cycles;  // the pictures of each cycle, monitors in layout order
  };
  const Case cases[] = {
      {"one monitor, one picture", 1, 1, {"1", "1", "1"}},
      {"one monitor, three pictures", 3, 1, {"1", "2", "3", "1", "2"}},
      {"two monitors, four pictures", 4, 2, {"1 2", "3 4", "1 2"}},
      {"two monitors, five pictures: the pass ends between them", 5, 2, {"1 2", "3 4", "5 1", "2 3", "4 5"}},
      {"three monitors, one picture: the same one on each", 1, 3, {"1 1 1", "1 1 1"}},
      {"three monitors, two pictures: the order simply goes on", 2, 3, {"1 2 1", "2 1 2", "1 2 1"}},
      {"three monitors, three pictures", 3, 3, {"1 2 3", "1 2 3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowOrder order(0, c.pictures);
    std::vector<std::optional<int16_t>> pictures(c.monitors);
    for (const std::string& expected : c.cycles) {
      order.PlanCycle(pictures);
      order.CycleShown();
      EXPECT_EQ(Text(pictures), expected);
    }
  }
}

TEST(ShowOrder, APassBoundaryBetweenMonitorsDrawsTheNextOrderForTheNextMonitor) {
  // Random order, three pictures on two monitors: the second cycle's primary
  // ends the pass, and the portrait monitor beside it already takes the first
  // picture of a freshly drawn order.
  std::mt19937 rng(7);
  std::mt19937 reference = rng;
  std::vector<int16_t> expected;
  for (int pass = 0; pass < 4; ++pass) {
    std::vector<int16_t> order(4, 0);
    BuildShowOrder(1, 3, order, reference);
    expected.insert(expected.end(), order.begin() + 1, order.end());
  }
  ShowOrder order(1, 3, rng);
  std::vector<int16_t> seen;
  for (int cycle = 0; cycle < 6; ++cycle) {
    for (const auto& p : Show<2>(order)) {
      ASSERT_TRUE(p.has_value());
      seen.push_back(*p);
    }
  }
  EXPECT_EQ(seen, expected);
}

TEST(ShowOrder, ACycleThatNeverShowsLeavesItsPositionsToTheNext) {
  // The monitors change while a cycle is staged: it is dropped, and the next
  // cycle, on however many monitors there are now, starts where the shown ones
  // left off. Five pictures in list order.
  struct Case {
    const char* name;
    size_t before, after;  // monitors
    int shown;             // cycles shown before the change
    const char* dropped;   // the cycle planned and never shown
    const char* next;
  };
  const Case cases[] = {
      {"two monitors become three", 2, 3, 1, "3 4", "3 4 5"},
      {"three monitors become two", 3, 2, 1, "4 5 1", "4 5"},
      {"one monitor becomes two", 1, 2, 2, "3", "3 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowOrder order(0, 5);
    std::vector<std::optional<int16_t>> first(c.before), dropped(c.before), next(c.after);
    for (int shown = 0; shown < c.shown; ++shown) {
      order.PlanCycle(first);
      order.CycleShown();
    }
    order.PlanCycle(dropped);
    EXPECT_EQ(Text(dropped), c.dropped);
    order.PlanCycle(next);
    EXPECT_EQ(Text(next), c.next);
    order.CycleShown();
  }
}

TEST(ShowOrder, ADroppedCycleAcrossThePassEndKeepsThePassItBeganIn) {
  // Random order: the dropped cycle drew the next pass; nothing of it was
  // shown, so the state is still the pass that was running.
  std::mt19937 rng(8);
  ShowOrder order(1, 3, rng);
  Show<2>(order);  // positions 1, 2
  const ShowOrderState before = order.state();
  std::array<std::optional<int16_t>, 2> dropped;
  order.PlanCycle(dropped);  // position 3, then the next pass's first
  EXPECT_EQ(order.state(), before);
  std::array<std::optional<int16_t>, 1> next;
  order.PlanCycle(next);
  EXPECT_EQ(next[0], std::optional<int16_t>(before.order[3])) << "the last picture of the pass comes first";
  order.CycleShown();
  EXPECT_EQ(order.state().position, 0);
}

TEST(ShowOrder, ASavedStateThatFitsIsTakenUpAndAnyOtherIsDrawnAfresh) {
  std::mt19937 rng(9);
  const ShowOrderState saved{{0, 3, 1, 4, 2}, 2};
  {
    ShowOrder order(1, 4, saved, rng);
    EXPECT_EQ(order.state(), saved);
    EXPECT_EQ(Text(Show<2>(order)), "4 2") << "it goes on at the third position";
    EXPECT_EQ(order.state().position, 0);
  }
  struct Case {
    const char* name;
    ShowOrderState state;
  };
  const Case cases[] = {
      {"another number of pictures", {{0, 3, 1, 2}, 1}},
      {"a position past the pass", {{0, 3, 1, 4, 2}, 4}},
      {"a negative position", {{0, 3, 1, 4, 2}, -1}},
      {"an entry outside the list", {{0, 3, 1, 5, 2}, 0}},
      {"nothing saved", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(FitsPictures(c.state, 4));
    ShowOrder order(0, 4, c.state, rng);
    EXPECT_EQ(order.state(), (ShowOrderState{{0, 1, 2, 3, 4}, 0}));
  }
  EXPECT_TRUE(FitsPictures(saved, 4));
}
