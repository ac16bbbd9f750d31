/*
 * Checks the feeder draw from its helpers upward: which pegs count as end pegs, which fifth of a
 * sector a position falls in, what findings a finished draw yields, and then whole draws. The
 * whole draws run on number sources with a known sequence, so the result can be compared as text
 * and the numbers taken can be counted. Draws and findings are compared through drawText and
 * issuesText, so a change of wording or order there shows up here too.
 */
#include "core/draw/feeder_draw.h"

#include "core/draw/bank_draw.h"
#include "core/draw/draw_checks.h"
#include "core/draw/draw_text.h"
#include "support/fixed_random.h"

#include <gtest/gtest.h>

namespace kelvora {
namespace {

using test::competitionWith;
using test::drawText;
using test::expectFullDraw;
using test::feederRules;
using test::FixedRandom;
using test::issuesText;
using test::numberedTeams;
using test::teamIdsOf;

using Ids = std::vector<std::string>;

const Ids kSixSectors = {"A", "B", "C", "D", "E", "F"};

// Sub-sectors hold at most 8 pegs here. Two positions have no ends, 3 and 6 give one peg at either
// side, and 8 gives two at either side. Nine positions split into 5 and 4, so the ends are 0 and
// 4, then 5 and 8.
TEST(EndPegIndexes, AreTheEndsOfEverySubSector) {
  const RuleSet rules = feederRules(kSixSectors, 2, {0, 3});
  const std::pair<int, std::vector<int>> cases[] = {
      {0, {}},           {2, {}},           {3, {0, 2}},        {6, {0, 5}},
      {8, {0, 1, 6, 7}}, {9, {0, 4, 5, 8}}, {10, {0, 4, 5, 9}}, {16, {0, 1, 6, 7, 8, 9, 14, 15}},
  };
  for (const auto& [positions, ends] : cases)
    EXPECT_EQ(endPegIndexes(rules, positions), ends) << positions << " positions";
}

// The fifth is position times 5 over length, rounded down: 2 of 10 gives 1, and 2 of 3 gives 10 /
// 3 = 3. Positions outside the list are held to fifths 0 and 4, and an empty list gives 0 instead
// of dividing by zero.
TEST(FifthOf, SplitsAListIntoFifths) {
  struct Case {
    int position, length, fifth;
  };
  const Case cases[] = {{0, 10, 0}, {1, 10, 0}, {2, 10, 1},  {9, 10, 4},
                        {2, 3, 3},  {0, 0, 0},  {12, 10, 4}, {-1, 10, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(fifthOf(c.position, c.length), c.fifth) << c.position << " of " << c.length;
}

TEST(FeederDrawIssues, FindCrowdedFifthsOnDayOneAndEndPegsTwoDaysRunning) {
  struct Case {
    const char* name;
    int teams;
    std::vector<DrawDay> days;
    std::string expected;
  };
  const Ids inOrder = {"T1", "T2", "T3", "T4", "T5", "T6", "T7", "T8", "T9", "T10"};
  // In the sector D case pegs 0 and 3 are the ends of four: T1 holds one on both days, T4 and T2
  // on one day each. With two teams T2 sits at position 1 of 2, which is fifth 2, in three
  // sectors, so it exceeds the two allowed just as T1 does in fifth 0.
  const Case cases[] = {
      {"three pegs in the first fifth where six sectors allow two",
       10,
       {DrawDay{{"A", inOrder},
                {"B", {"T2", "T1", "T3", "T4", "T5", "T6", "T7", "T8", "T9", "T10"}},
                {"C", {"T1", "T6", "T7", "T8", "T9", "T10", "T2", "T3", "T4", "T5"}}}},
       "feederFifths T1 1"},
      {"the anglers of sector A fish sector D on day 2; an absent team gives nothing",
       5,
       {DrawDay{{"A", {"T1", "T2", "T3", "T4"}}}, DrawDay{{"D", {"T2", "T4", "T3", "T1"}}}},
       "feederEnds T1 2 D"},
      {"two teams have no end pegs, only crowded fifths",
       2,
       {DrawDay{{"A", {"T1", "T2"}}, {"B", {"T1", "T2"}}, {"C", {"T1", "T2"}}},
        DrawDay{{"A", {"T1", "T2"}}, {"B", {"T1", "T2"}}, {"C", {"T1", "T2"}}}},
       "feederFifths T1 1; feederFifths T2 1"},
      {"no days", 4, {}, ""},
  };
  const RuleSet rules = feederRules(kSixSectors, 2, {0, 3});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Competition competition = competitionWith(numberedTeams(c.teams), {}, 2);
    EXPECT_EQ(issuesText(feederDrawIssues(rules, DrawOrder{c.days}, teamIdsOf(competition))),
              c.expected);
  }
}

struct FeederCase {
  const char* name;
  RuleSet rules;
  int teams;
  FixedRandom random;
  std::string draw;  // empty: not stated
  std::string issues;
  // Numbers taken from the source. This pins the course of the draw even where its text is not
  // stated.
  long long reads;
};

// Worked out independently of this code: the constant source by hand (sector B of day 1 can only
// crowd the fifths, so it takes all 200 candidates and every attempt runs), the congruential ones
// by a separate program.
TEST(MakeFeederDraw, AFixedSourceGivesTheSameDrawAndReadsTheSameNumbers) {
  const RuleSet twoSectors = feederRules({"A", "B"}, 2, {0, 1});
  const RuleSet sixSectors = feederRules(kSixSectors, 2, {0, 3});
  // The first count is 20 attempts of 3 numbers for sector A, 600 for sector B and 8 for day 2: 20
  // * 611 = 12220. With two teams, positions 0 and 1 fall in fifths 0 and 2; at two per fifth that
  // covers four of the six sectors, so the findings cannot be avoided.
  const FeederCase cases[] = {
      {"zero: day 2 puts yesterday's end-peg teams inside", twoSectors, 4, FixedRandom::constant(0),
       "A:T2,T3,T4,T1 B:T2,T3,T4,T1 / A:T3,T1,T2,T4 B:T3,T1,T2,T4",
       "feederFifths T1 1; feederFifths T2 1; feederFifths T3 1; feederFifths T4 1",
       20 * (3 + 200 * 3 + 2 * 4 * 1)},
      {"ten teams, congruential", sixSectors, 10, FixedRandom::lcg(7),
       "A:T4,T10,T6,T2,T8,T1,T7,T5,T9,T3 B:T2,T1,T3,T8,T6,T7,T4,T5,T9,T10 "
       "C:T9,T6,T2,T10,T7,T1,T4,T3,T8,T5 D:T5,T10,T8,T4,T9,T2,T6,T7,T3,T1 "
       "E:T3,T2,T9,T7,T6,T5,T8,T10,T1,T4 F:T6,T1,T4,T9,T3,T5,T10,T2,T8,T7 / "
       "A:T8,T1,T3,T6,T10,T7,T5,T2,T9,T4 B:T1,T5,T2,T6,T7,T10,T4,T9,T3,T8 "
       "C:T1,T5,T7,T3,T4,T8,T6,T9,T10,T2 D:T7,T3,T4,T8,T5,T10,T1,T6,T2,T9 "
       "E:T3,T9,T10,T7,T5,T1,T2,T4,T6,T8 F:T3,T7,T10,T1,T4,T2,T9,T6,T5,T8",
       "", 366},
      {"twenty teams, congruential", sixSectors, 20, FixedRandom::lcg(3), "", "", 41298},
      {"two teams cannot spread over the fifths and still get a draw", sixSectors, 2,
       FixedRandom::lcg(5), "", "feederFifths T1 1; feederFifths T2 1", 4372},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Competition competition = competitionWith(numberedTeams(c.teams), {}, 2);
    const Ids teamIds = teamIdsOf(competition);
    // The bank draw's entry point hands a feeder rule set over.
    const DrawOrder draw = makeDraw(c.rules, competition, c.random.source());
    if (!c.draw.empty()) {
      EXPECT_EQ(drawText(draw), c.draw);
    }
    EXPECT_EQ(issuesText(drawIssues(c.rules, draw, teamIds)), c.issues);
    EXPECT_EQ(c.random.reads(), c.reads);
    expectFullDraw(draw, c.rules, teamIds);
  }
}

TEST(MakeFeederDraw, OddFieldsAndSourcesDoNotBreak) {
  const RuleSet rules = feederRules(kSixSectors, 3, {0, 3, 1});
  for (const int teams : {0, 1, 9}) {
    // These lie outside the range from 0 up to, but not including, 1, so an index computed from
    // them without a limit would leave the team list.
    for (const double number : {1.0, -1.0, 2e9}) {
      const Competition competition = competitionWith(numberedTeams(teams), {}, 3);
      const DrawOrder draw =
          makeFeederDraw(rules, teamIdsOf(competition), FixedRandom::constant(number).source());
      expectFullDraw(draw, rules, teamIdsOf(competition));
    }
  }
  // Without sectors the days still exist, so front() is valid, but the day holds no lists.
  EXPECT_TRUE(makeFeederDraw(feederRules({}, 2, {0, 1}), {"T1", "T2"}, FixedRandom::lcg(1).source())
                  .days.front()
                  .empty());
}

}  // namespace
}  // namespace kelvora
