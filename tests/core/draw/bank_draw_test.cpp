/*
 * Pins the draw to exact results by feeding it scripted number sources instead of real randomness.
 * The sources run through the shuffle alone or the whole draw, and the tests compare the order,
 * the findings of drawIssues and the count of numbers read. The count matters as much as the
 * order: it shows how many shuffles and attempts ran, so a change that gives the same draw but
 * takes one more number still fails. Where the numbers cannot be foreseen, only expectFullDraw
 * judges the result.
 */
#include "core/draw/bank_draw.h"

#include "core/draw/day_layout.h"
#include "core/draw/draw_checks.h"
#include "core/draw/draw_text.h"
#include "core/draw/shuffle.h"
#include "support/fixed_random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelvora {
namespace {

using test::competitionWith;
using test::drawText;
using test::expectFullDraw;
using test::FixedRandom;
using test::issuesText;
using test::layoutRules;
using test::numberedTeams;
using test::teamIdsOf;

using Ids = std::vector<std::string>;

const Ids kSixZones = {"A", "B", "C", "D", "E", "F"};

struct ShuffleCase {
  const char* name;
  FixedRandom random;
  Ids items;
  Ids expected;
  long long reads;
};

// With 0 and four items the end swaps with the first place three times: a,b,c,d becomes d,b,c,a,
// then c,b,d,a, then b,c,d,a. A list of n items takes n - 1 numbers, and none when it has fewer
// than two.
TEST(Shuffle, SwapsFromTheEndAndHoldsEveryNumberInRange) {
  // NaN is neither below, above nor equal to a limit, so a plain range check lets it through; the
  // shuffle has to turn it into 0 before it becomes an index.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const ShuffleCase cases[] = {
      {"zero moves the first item to the end",
       FixedRandom::constant(0),
       {"a", "b", "c", "d"},
       {"b", "c", "d", "a"},
       3},
      {"congruential",
       FixedRandom::lcg(1),
       {"a", "b", "c", "d", "e"},
       {"a", "c", "d", "e", "b"},
       4},
      {"one swaps each item with itself",
       FixedRandom::constant(1.0),
       {"a", "b", "c", "d"},
       {"a", "b", "c", "d"},
       3},
      {"above one", FixedRandom::constant(7.5), {"a", "b", "c"}, {"a", "b", "c"}, 2},
      {"negative counts as zero", FixedRandom::constant(-0.5), {"a", "b", "c"}, {"b", "c", "a"}, 2},
      {"NaN counts as zero", FixedRandom::constant(nan), {"a", "b", "c"}, {"b", "c", "a"}, 2},
      {"one item", FixedRandom::constant(0.5), {"a"}, {"a"}, 0},
      {"no items", FixedRandom::constant(0.5), {}, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The shuffled list is returned as a new one; this copy shows that the caller's items keep
    // their order.
    const Ids before = c.items;
    EXPECT_EQ(shuffle(c.items, c.random.source()), c.expected);
    EXPECT_EQ(c.items, before);
    EXPECT_EQ(c.random.reads(), c.reads);
  }
}

TEST(FairOutsideShare, CountsOneOrderPerDayInASmallFieldAndOnePerZoneOtherwise) {
  struct Case {
    int teams, days, zones, expected;
  };
  // The share is the outside pegs of the whole draw, 2 * days * zones, divided by the teams and
  // rounded up: 8 teams over 3 days and 6 zones give 36 / 8 = 4.5, so 5. No teams divide as one,
  // which gives 36, and a day count of 0 or below still yields 1.
  const Case cases[] = {{8, 3, 6, 5},  {6, 3, 1, 1},  {5, 3, 1, 2}, {12, 3, 6, 3},
                        {24, 4, 6, 2}, {0, 3, 6, 36}, {8, 0, 6, 1}, {8, -2, 6, 1}};
  for (const auto& c : cases)
    EXPECT_EQ(fairOutsideShare(c.teams, c.days, c.zones), c.expected)
        << c.teams << " teams, " << c.days << " days, " << c.zones << " zones";

  RuleSet rules = layoutRules(kSixZones, 6, 3, {0, 2, 4});
  // Seven teams are still a small field and eight are not; a feeder draw does not count as small
  // even with three teams.
  EXPECT_TRUE(isSmallField(7, rules));
  EXPECT_FALSE(isSmallField(8, rules));
  rules.structure.draw = DrawMethod::Feeder;
  EXPECT_FALSE(isSmallField(3, rules));
}

struct DrawCase {
  const char* name;
  RuleSet rules;
  int teams;
  FixedRandom random;
  std::string draw;
  std::string issues;
  long long reads;
};

// The draws below were worked out from the rules independently of this code: by hand for the
// constant sources (every shuffle gives the same order, so each order that breaks a rule takes all
// 201 shuffles and every attempt runs), and by a separate program for the congruential ones.
TEST(MakeDraw, AFixedSourceGivesTheSameDrawAndReadsTheSameNumbers) {
  const RuleSet twoZonesTwoDays = layoutRules({"A", "B"}, 2, 2, {0, 1});
  const RuleSet twoZonesOneDay = layoutRules({"A", "B"}, 2, 1, {0});
  const RuleSet premier = layoutRules(kSixZones, 6, 3, {0, 2, 4});
  // Reads are the shuffles times one less than the team count. A small field shuffles one order a
  // day for all zones, so an attempt of the first case takes 2 for day 1 and 201 * 2 for day 2,
  // which is 404, and 20 attempts take 8080. The small congruential case needs 36 / 4 = 9 shuffles
  // for its three days.
  const DrawCase cases[] = {
      {"small field, zero: day 2 repeats every peg and all 20 attempts run", twoZonesTwoDays, 3,
       FixedRandom::constant(0), "A:T2,T3,T1 B:T2,T3,T1 / A:T2,T3,T1 B:T2,T3,T1",
       "repeatPeg T2 2 A1; repeatPeg T3 2 A2; repeatPeg T1 2 A3; repeatPeg T2 2 B1; "
       "repeatPeg T3 2 B2; repeatPeg T1 2 B3",
       20 * (2 + 201 * 2)},
      {"large field, zero: zone B gives the outside teams a second outside peg", twoZonesOneDay, 8,
       FixedRandom::constant(0), "A:T2,T3,T4,T5,T6,T7,T8,T1 B:T2,T3,T4,T5,T6,T7,T8,T1",
       "outsidePeg T2 2/1; outsidePeg T1 2/1", 20 * (7 + 201 * 7)},
      {"small field, congruential", premier, 5, FixedRandom::lcg(7),
       "A:T1,T3,T5,T4,T2 B:T1,T3,T5,T4,T2 C:T1,T3,T5,T4,T2 D:T1,T3,T5,T4,T2 E:T1,T3,T5,T4,T2 "
       "F:T1,T3,T5,T4,T2 / A:T3,T4,T1,T2,T5 B:T3,T4,T1,T2,T5 C:T3,T4,T1,T2,T5 D:T3,T4,T1,T2,T5 "
       "E:T3,T4,T1,T2,T5 F:T3,T4,T1,T2,T5 / A:T2,T5,T4,T3,T1 B:T2,T5,T4,T3,T1 C:T2,T5,T4,T3,T1 "
       "D:T2,T5,T4,T3,T1 E:T2,T5,T4,T3,T1 F:T2,T5,T4,T3,T1",
       "", 36},
      {"large field, congruential", premier, 8, FixedRandom::lcg(7),
       "A:T8,T6,T3,T1,T5,T4,T7,T2 B:T7,T4,T2,T3,T5,T6,T8,T1 C:T4,T1,T7,T2,T3,T8,T6,T5 "
       "D:T3,T8,T7,T2,T6,T5,T1,T4 E:T7,T6,T2,T5,T8,T3,T4,T1 F:T4,T8,T7,T3,T2,T6,T5,T1 / "
       "A:T3,T7,T6,T4,T1,T2,T8,T5 B:T3,T1,T5,T7,T6,T2,T4,T8 C:T5,T3,T1,T8,T6,T4,T2,T7 "
       "D:T5,T1,T6,T3,T4,T8,T7,T2 E:T6,T4,T7,T8,T2,T1,T3,T5 F:T3,T5,T2,T6,T7,T1,T8,T4 / "
       "A:T1,T8,T7,T6,T2,T5,T4,T3 B:T2,T3,T4,T8,T7,T1,T5,T6 C:T7,T2,T6,T3,T1,T5,T8,T4 "
       "D:T7,T4,T1,T8,T2,T3,T5,T6 E:T1,T2,T3,T4,T5,T7,T8,T6 F:T8,T6,T1,T7,T4,T5,T3,T2",
       "", 1295},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Competition competition =
        competitionWith(numberedTeams(c.teams), {}, c.rules.structure.days);
    const DrawOrder draw = makeDraw(c.rules, competition, c.random.source());
    EXPECT_EQ(drawText(draw), c.draw);
    EXPECT_EQ(issuesText(drawIssues(c.rules, draw, teamIdsOf(competition))), c.issues);
    EXPECT_EQ(c.random.reads(), c.reads);
    expectFullDraw(draw, c.rules, teamIdsOf(competition));
  }
}

// 24 teams over 4 days and 6 zones get exactly 2 outside pegs each: no attempt is clean, so all
// 20 run and the first with the fewest findings is kept.
TEST(MakeDraw, ATightFieldKeepsTheFirstOfTheBestAttempts) {
  // With 48 outside pegs for 24 teams there is no slack: a team that gets three leaves another
  // with one at most.
  const RuleSet rules = layoutRules(kSixZones, 6, 4, {0, 1, 2, 3});
  const Competition competition = competitionWith(numberedTeams(24), {}, 4);
  const FixedRandom random = FixedRandom::lcg(11);
  const DrawOrder draw = makeDraw(rules, competition, random.source());
  // A shuffle of 24 teams reads 23 numbers, so this is 20924 shuffles over the 20 attempts. A
  // change in when an order is rejected can show up here even if the draw that is kept stays the
  // same.
  EXPECT_EQ(random.reads(), 481252);
  EXPECT_EQ(issuesText(drawIssues(rules, draw, teamIdsOf(competition))),
            "outsidePeg T10 3/2; outsidePeg T19 3/2");
  EXPECT_EQ(
      *draw.days.front().find("A"),
      (Ids{"T24", "T14", "T4",  "T5",  "T20", "T9", "T10", "T18", "T7",  "T11", "T13", "T3",
           "T1",  "T8",  "T15", "T23", "T16", "T6", "T12", "T2",  "T22", "T19", "T21", "T17"}));
  EXPECT_EQ(
      *draw.days.back().find("F"),
      (Ids{"T20", "T12", "T7",  "T13", "T3", "T22", "T5", "T19", "T17", "T15", "T23", "T1",
           "T18", "T9",  "T24", "T10", "T6", "T14", "T2", "T8",  "T21", "T16", "T4",  "T11"}));
  expectFullDraw(draw, rules, teamIdsOf(competition));
}

TEST(MakeDraw, OddFieldsAndSourcesStillGiveAWholeDraw) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    RuleSet rules;
    int teams;
    // What the source returns on each read. Values outside 0 to 1 have to be limited while still a
    // double, since converting something like 1e300 to an integer is undefined.
    double number;
    std::string draw;
  };
  // The number of days comes from the rule set, not from the competition, which has one day in
  // each case: noZones has two days and prints two empty ones around the slash, and zero days
  // print nothing.
  const RuleSet twoZones = layoutRules({"A", "B"}, 2, 1, {0});
  const RuleSet noZones = layoutRules({}, 2, 2, {0, 0});
  const Case cases[] = {
      {"no teams", twoZones, 0, 0.5, "A: B:"},
      {"one team", twoZones, 1, 0.5, "A:T1 B:T1"},
      {"no zones, small field", noZones, 3, 0.5, " / "},
      {"no zones, large field", noZones, 9, 0.5, " / "},
      {"no days", layoutRules({"A"}, 1, 0, {}), 4, 0.5, ""},
      {"a zone listed twice is drawn once", layoutRules({"A", "A"}, 2, 1, {0}), 3, 0.0,
       "A:T2,T3,T1"},
      {"a source that returns 1", twoZones, 3, 1.0, "A:T1,T2,T3 B:T1,T2,T3"},
      {"a source above 1", twoZones, 9, 1e300,
       "A:T1,T2,T3,T4,T5,T6,T7,T8,T9 "
       "B:T1,T2,T3,T4,T5,T6,T7,T8,T9"},
      {"a negative source", twoZones, 3, -2.0, "A:T2,T3,T1 B:T2,T3,T1"},
      {"a NaN source", twoZones, 3, nan, "A:T2,T3,T1 B:T2,T3,T1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Competition competition = competitionWith(numberedTeams(c.teams), {}, 1);
    const DrawOrder draw = makeDraw(c.rules, competition, FixedRandom::constant(c.number).source());
    EXPECT_EQ(drawText(draw), c.draw);
    expectFullDraw(draw, c.rules, teamIdsOf(competition));
  }
}

TEST(MakeDraw, WithoutASourceDrawsFromTheDefault) {
  const RuleSet rules = layoutRules(kSixZones, 6, 3, {0, 2, 4});
  const Competition competition = competitionWith(numberedTeams(10), {}, 3);
  // A default-constructed source and no source at all must both work. The numbers are not known
  // here, so the two draws are not compared with a text or with each other.
  expectFullDraw(makeDraw(rules, competition, RandomSource()), rules, teamIdsOf(competition));
  expectFullDraw(makeDraw(rules, competition), rules, teamIdsOf(competition));
}

TEST(DrawAndApply, LaysOutTheDrawAndLeavesItsInputAlone) {
  const RuleSet rules = layoutRules({"A", "B"}, 2, 2, {0, 1});
  Competition competition = competitionWith(numberedTeams(3), {}, 2);
  // One starter per team and zone, T1A to T3B, so that the laid-out pegs have anglers to hold.
  for (int t = 1; t <= 3; ++t)
    for (const std::string zone : {"A", "B"}) {
      const std::string id = "T" + std::to_string(t);
      competition.anglers.push_back(test::angler(id + zone, id, zone));
    }
  const Competition before = competition;
  const Competition drawn = drawAndApply(rules, competition, FixedRandom::lcg(3).source());
  EXPECT_EQ(competition, before);
  // A new source from the same seed starts the sequence again, which is why both draws agree.
  EXPECT_EQ(*drawn.drawOrder, makeDraw(rules, competition, FixedRandom::lcg(3).source()));
  EXPECT_EQ(drawn, applyDrawOrder(rules, competition, *drawn.drawOrder));
  ASSERT_EQ(drawn.days.size(), 2u);
  EXPECT_FALSE(drawn.days[1].subZones.empty());
}

}  // namespace
}  // namespace kelvora
