#include "core/scoring/rank_with_ties.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace kelvora {
namespace {

TEST(RankWithTies, RunsShareTheBestPlaceOrTheMeanOfTheirPlaces) {
  struct Case {
    std::vector<double> values;
    std::vector<double> shared;
    std::vector<double> averaged;
  };
  const Case cases[] = {
      {{10, 8, 8, 5}, {1, 2, 2, 4}, {1, 2.5, 2.5, 4}},
      {{5, 8, 10, 8}, {4, 2, 1, 2}, {4, 2.5, 1, 2.5}},  // positions in input order
      {{3, 3, 3}, {1, 1, 1}, {2, 2, 2}},
      {{1, 2, 2, 2, 0}, {4, 1, 1, 1, 5}, {4, 2, 2, 2, 5}},
      {{7}, {1}, {1}},
      {{}, {}, {}},
  };
  const auto higherFirst = [](double a, double b) { return compareHigherFirst(a, b); };
  for (const Case& c : cases) {
    EXPECT_EQ(rankWithTies(c.values, higherFirst, EqualPositions::Shared), c.shared);
    EXPECT_EQ(rankWithTies(c.values, higherFirst, EqualPositions::Averaged), c.averaged);
  }
}

TEST(RankWithTies, TheSortIsStable) {
  // Items equal under the comparator but different otherwise keep their input order, which the
  // run detection relies on: a run is everything equal to its first item.
  const std::vector<std::pair<int, char>> items = {{2, 'a'}, {1, 'b'}, {2, 'c'}, {1, 'd'}};
  const auto byNumber = [](const std::pair<int, char>& a, const std::pair<int, char>& b) {
    return compareHigherFirst(a.first, b.first);
  };
  EXPECT_EQ(rankWithTies(items, byNumber, EqualPositions::Shared),
            (std::vector<double>{1, 3, 1, 3}));
}

TEST(RankWithTies, ShortAndLongListsRankAlike) {
  // Short lists and long ones are sorted differently; every length up to well past the switch
  // must give each item 1 + the number of better items, or the mean of its run's places.
  for (std::size_t count = 1; count <= 3 * kInsertionSortLimit; ++count) {
    std::vector<double> values;
    for (std::size_t i = 0; i < count; ++i) values.push_back(static_cast<double>((i * 5) % 7));
    std::vector<double> shared;
    std::vector<double> averaged;
    for (const double value : values) {
      const auto better = std::count_if(values.begin(), values.end(), [&](double v) { return v > value; });
      const auto equal = std::count(values.begin(), values.end(), value);
      shared.push_back(static_cast<double>(better + 1));
      averaged.push_back(static_cast<double>(better + 1) + static_cast<double>(equal - 1) / 2);
    }
    const auto total = [](double a, double b) { return compareHigherFirstTotal(a, b); };
    EXPECT_EQ(rankWithTies(values, total, EqualPositions::Shared), shared) << count;
    EXPECT_EQ(rankWithTies(values, total, EqualPositions::Averaged), averaged) << count;
  }
}

TEST(RankWithTies, RoundingKeepsNoiseFromDecidingAndNaNFromBreakingTheOrder) {
  EXPECT_EQ(rankingPoints(0 * 10 + 1.06 * 10), rankingPoints(1 * 10 + 0.06 * 10));
  EXPECT_EQ(rankingWeight(0.1 + 0.2), rankingWeight(0.3));
  EXPECT_NE(rankingWeight(1.0001), rankingWeight(1.0002));

  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> values = {nan, 3, nan, 5};
  const auto total = [](double a, double b) { return compareHigherFirstTotal(a, b); };
  EXPECT_EQ(rankWithTies(values, total, EqualPositions::Shared),
            (std::vector<double>{3, 2, 3, 1}));
}

}  // namespace
}  // namespace kelvora
