#include "base/process_random.h"
#include "pictures/show_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <set>

using namespace sorvane;

namespace {

std::vector<int16_t> Build(int16_t randomOrder, int16_t count, std::mt19937& rng) {
  std::vector<int16_t> order(size_t(count) + 1, 0);
  BuildShowOrder(randomOrder, count, order, rng);
  return order;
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
    EXPECT_EQ(order.order(), expected);
    for (int pass = 0; pass < 4; ++pass) {
      for (int16_t p = 1; p <= c.count; ++p) {
        const auto index = order.Next();
        ASSERT_TRUE(index.has_value());
        EXPECT_EQ(*index, expected[size_t(p)]) << "pass " << pass << " position " << p;
        EXPECT_EQ(order.position(), p == c.count ? 0 : p);
      }
      if (c.count > 1) expected = Build(c.randomOrder, c.count, mirror);
      EXPECT_EQ(order.order(), expected);
    }
    EXPECT_EQ(rng, mirror) << "no other draw touches the generator";
  }
}

TEST(ShowOrder, WithoutPicturesNothingCanBeLookedUp) {
  std::mt19937 rng(6);
  ShowOrder order(1, 0, rng);
  EXPECT_FALSE(order.Next().has_value());
  EXPECT_FALSE(order.Next().has_value());
}
