/*
 * Checks the prize-giving summary: fish and weight totals, the heaviest bags, the most fish, the
 * winners of each day and the heaviest fish per species. The helpers build competition results by
 * hand, so the summary is tested without running the scoring. Results supply the anglers' figures,
 * the competition supplies the days and heavy fish, and the rules decide whether high or low
 * points win.
 */
#include "core/championships/trophy_summary.h"

#include "support/scoring_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvora {
namespace {

struct DayLine {
  bool peg;
  double points;
  double fish;
  double weightKg;
};

// Adds up the totals from the day lines so that they cannot disagree with the days. Days are
// numbered from 1 in the order given, and one peg on any day is enough to count as fished.
AnglerResult entrant(std::string id, std::vector<DayLine> days, bool averaged = false) {
  AnglerResult result;
  result.anglerId = std::move(id);
  result.teamId = "T";
  result.averaged = averaged;
  int number = 0;
  for (const DayLine& line : days) {
    AnglerDayResult day;
    day.day = ++number;
    if (line.peg) day.peg = "A" + std::to_string(number);
    day.points = line.points;
    day.fish = line.fish;
    day.weightKg = line.weightKg;
    result.fished = result.fished || line.peg;
    result.totalFish += line.fish;
    result.totalWeightKg += line.weightKg;
    result.totalPoints += line.points;
    result.days.push_back(day);
  }
  return result;
}

Competition twoDays(bool secondCancelled = false) {
  Competition competition;
  for (int d = 1; d <= 2; ++d) {
    CompetitionDay day;
    day.day = d;
    day.cancelled = d == 2 && secondCancelled;
    competition.days.push_back(day);
  }
  return competition;
}

std::vector<std::string> ids(const std::vector<AnglerResult>& results) {
  std::vector<std::string> out;
  for (const AnglerResult& result : results) out.push_back(result.anglerId);
  return out;
}

std::vector<std::string> winnerIds(const DayWinners& day) {
  std::vector<std::string> out;
  for (const DayWinner& winner : day.winners) out.push_back(winner.anglerId);
  return out;
}

// The averaged angler has the most fish and the best first day, so counting that entry anywhere
// would show. What remains is 5 + 5 fish and 3.5 + 2.0 kg. The tie on fish goes to the heavier
// bag, and on day 2 only "a" has a peg.
TEST(TrophySummary, OnlyAnglersWhoFishedWithoutAveragedPointsTakePart) {
  CompetitionResults results;
  results.anglers = {
      entrant("a", {{true, 8, 3, 2.5}, {true, 6, 2, 1.0}}),
      entrant("averaged", {{true, 9, 20, 30.0}, {false, 7, 0, 0}}, true),
      entrant("never", {{false, 0, 0, 0}, {false, 0, 0, 0}}),
      entrant("b", {{true, 7, 5, 2.0}, {false, 0, 0, 0}}),
  };
  const TrophySummary summary = trophySummary(test::bankRules(), twoDays(), results);
  EXPECT_EQ(summary.totalFish, 10);
  EXPECT_DOUBLE_EQ(summary.totalWeightKg, 5.5);
  EXPECT_EQ(ids(summary.heaviestBags), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(ids(summary.mostFish), (std::vector<std::string>{"a", "b"}));
  ASSERT_EQ(summary.dayWinners.size(), 2u);
  EXPECT_EQ(winnerIds(summary.dayWinners[0]), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(winnerIds(summary.dayWinners[1]), (std::vector<std::string>{"a"}));
}

// Five entrants show that each list stops at three. "many" and "light" both have 9 fish, so weight
// decides; "heavy" and "tied" are equal in everything and keep entrant order.
TEST(TrophySummary, OrdersAndTieBreaks) {
  CompetitionResults results;
  results.anglers = {
      entrant("light", {{true, 5, 9, 3.0}}),  entrant("heavy", {{true, 5, 4, 4.0}}),
      entrant("many", {{true, 3, 9, 3.5}}),   entrant("tied", {{true, 5, 4, 4.0}}),
      entrant("last", {{true, 1, 1, 0.5}}),
  };
  Competition competition;
  // The entrants have one day line each, so the competition must have one day as well.
  competition.days = {twoDays().days.front()};
  const TrophySummary descending = trophySummary(test::bankRules(), competition, results);
  EXPECT_EQ(ids(descending.heaviestBags), (std::vector<std::string>{"heavy", "tied", "many"}));
  EXPECT_EQ(ids(descending.mostFish), (std::vector<std::string>{"many", "light", "heavy"}));
  // Most points first, then more fish, then more weight, then entrant order.
  EXPECT_EQ(winnerIds(descending.dayWinners[0]),
            (std::vector<std::string>{"light", "heavy", "tied"}));

  // Here the fewest points win, but only the points turn round: among the three on 5 points,
  // "light" still comes first for having more fish.
  const TrophySummary ascending = trophySummary(test::feederRules(), competition, results);
  EXPECT_EQ(winnerIds(ascending.dayWinners[0]),
            (std::vector<std::string>{"last", "many", "light"}));
}

// A day without winners keeps its entry in the list, so the index still matches the day.
TEST(TrophySummary, CancelledDaysAndDaysWithoutPegsHaveNoWinners) {
  CompetitionResults results;
  results.anglers = {entrant("a", {{true, 8, 3, 2.5}, {false, 0, 0, 0}}),
                     entrant("b", {{true, 7, 2, 1.5}, {true, 3, 1, 1.0}})};
  // On day 2 "b" has both a peg and points, so only the cancellation can empty the winners.
  TrophySummary summary = trophySummary(test::bankRules(), twoDays(true), results);
  ASSERT_EQ(summary.dayWinners.size(), 2u);
  EXPECT_EQ(summary.dayWinners[1].day, 2);
  EXPECT_TRUE(summary.dayWinners[1].winners.empty());

  // Now the day is not cancelled and the 3 points remain, but no one has a peg, and that alone
  // leaves it without winners.
  results.anglers[1].days[1].peg.reset();
  summary = trophySummary(test::bankRules(), twoDays(), results);
  EXPECT_TRUE(summary.dayWinners[1].winners.empty());
}

TEST(TrophySummary, HeaviestFishPerSpeciesComeFromTheCompetition) {
  Competition competition = twoDays();
  HeavyFish first;
  first.id = "1";
  first.species = "Karp";
  first.weightKg = 4;
  // Copied so that both fish share a species and only the heavier may stay.
  HeavyFish second = first;
  second.id = "2";
  second.weightKg = 6;
  competition.heavyFish = std::vector<HeavyFish>{first, second};
  // Empty results show that these fish do not depend on any entrant, nor do they add to the total
  // number of fish.
  const TrophySummary summary = trophySummary(test::bankRules(), competition, {});
  ASSERT_EQ(summary.heaviestFish.size(), 1u);
  EXPECT_EQ(summary.heaviestFish[0].id, "2");
  EXPECT_EQ(summary.totalFish, 0);
}

}  // namespace
}  // namespace kelvora
