/*
 * Feeds hand-written draws, competitions and days to the checks around a draw and compares what
 * they report. drawIssues judges a finished draw against the rules, and its findings are compared
 * as one line of text; drawProblems looks at the rules and the competition instead and returns
 * codes with their details; standardPenaltyFor reads a laid-out day. Which peg rules apply depends
 * on the field: small fields, large fields and feeder rule sets are judged differently.
 */
#include "core/draw/draw_checks.h"

#include "core/draw/draw_text.h"
#include "core/draw/peg_layout.h"

#include <gtest/gtest.h>

namespace kelvora {
namespace {

using test::angler;
using test::competitionWith;
using test::issuesText;
using test::layoutRules;
using test::numberedTeams;
using test::teamIdsOf;

using Ids = std::vector<std::string>;

const Ids kZonesAToF = {"A", "B", "C", "D", "E", "F"};
const Ids kT8 = {"T1", "T2", "T3", "T4", "T5", "T6", "T7", "T8"};

// Every zone of the rule set with the same list on one day.
DrawDay sameInEveryZone(const RuleSet& rules, const Ids& teams) {
  DrawDay day;
  for (const auto& zone : rules.structure.zones) day.set(zone, teams);
  return day;
}

struct IssuesCase {
  const char* name;
  RuleSet rules;
  int teams;
  std::vector<DrawDay> days;
  std::string expected;
};

TEST(DrawIssues, ReportsEachBrokenRuleInDayAndZoneOrder) {
  const RuleSet threeZones = layoutRules({"A", "B", "C"}, 3, 1, {0});
  const RuleSet oneZoneTwoDays = layoutRules({"A"}, 1, 2, {0, 0});
  const RuleSet oneZoneFourDays = layoutRules({"A"}, 1, 4, {0, 0, 0, 0});
  const RuleSet sixZones = layoutRules(kZonesAToF, 6, 3, {0, 2, 4});
  const RuleSet twoZones = layoutRules({"A", "B"}, 2, 1, {0});
  RuleSet feeder = twoZones;
  // In the feeder case T1 moves from peg 3 in zone A to peg 1 in zone B without a notSamePeg
  // finding, though three teams would otherwise be a small field.
  feeder.structure.draw = DrawMethod::Feeder;
  // The outside limit is 2 * days * zones / teams, rounded up, with one zone counted for a small
  // field. Six zones and 8 teams allow 36 / 8, so 5, and T1 and T8 have 6; with 6 teams the limit
  // is 6 / 6 = 1 and the six equal zones count as one order. Repeats are checked against all
  // earlier days: T2 is on A2 on days 1 and 3, though not on day 2.
  const IssuesCase cases[] = {
      {"last of a zone first in the next; the last zone is not compared with the first",
       threeZones,
       8,
       {DrawDay{{"A", kT8},
                {"B", {"T8", "T1", "T2", "T3", "T4", "T5", "T6", "T7"}},
                {"C", {"T2", "T3", "T4", "T5", "T6", "T7", "T8", "T1"}}}},
       "lastAndFirst T8 1 A>B; outsidePeg T1 2/1; outsidePeg T8 2/1"},
      {"every repeat on its own, over the days of the draw beyond the rules' days",
       oneZoneTwoDays,
       3,
       {DrawDay{{"A", {"T1", "T2", "T3"}}}, DrawDay{{"A", {"T1", "T3", "T2"}}},
        DrawDay{{"A", {"T1", "T2", "T3"}}}},
       "repeatPeg T1 2 A1; repeatPeg T1 3 A1; repeatPeg T2 3 A2; repeatPeg T3 3 A3; "
       "outsidePeg T1 3/2"},
      {"fewer teams than days cannot avoid repeats", oneZoneFourDays, 3,
       std::vector<DrawDay>(4, DrawDay{{"A", {"T1", "T2", "T3"}}}),
       "outsidePeg T1 4/3; outsidePeg T3 4/3"},
      {"a small field counts one outside peg per day",
       sixZones,
       6,
       {sameInEveryZone(sixZones, {"T1", "T2", "T3", "T4", "T5", "T6"})},
       ""},
      {"a large field counts one outside peg per zone",
       sixZones,
       8,
       {sameInEveryZone(sixZones, kT8)},
       "outsidePeg T1 6/5; outsidePeg T8 6/5"},
      {"a team behind an empty first peg is not outside",
       twoZones,
       8,
       {DrawDay{{"A", {"", "T1", "T2", "T3", "T4", "T5", "T6", "T7", "T8"}},
                {"B", {"", "T1", "T2", "T3", "T4", "T5", "T6", "T7", "T8"}}}},
       "outsidePeg T8 2/1"},
      {"a small field's teams keep one peg number in every zone",
       twoZones,
       4,
       {DrawDay{{"A", {"T1", "T2", "T3", "T4"}}, {"B", {"T1", "T3", "T2"}}}},
       "notSamePeg T2 1; notSamePeg T3 1; notSamePeg T4 1"},
      {"a feeder rule set has only the feeder checks",
       feeder,
       3,
       {DrawDay{{"A", {"T2", "T3", "T1"}}, {"B", {"T1", "T3", "T2"}}}},
       "feederFifths T3 1"},
      {"no teams", twoZones, 0, {DrawDay{{"A", {}}, {"B", {}}}}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Competition competition = competitionWith(numberedTeams(c.teams), {}, 1);
    EXPECT_EQ(issuesText(drawIssues(c.rules, DrawOrder{c.days}, teamIdsOf(competition))),
              c.expected);
  }
}

TEST(DrawProblems, NameWhatStopsADraw) {
  struct Case {
    const char* name;
    RuleSet rules;
    Competition competition;
    std::vector<std::string> expected;
  };
  const RuleSet premier = layoutRules(kZonesAToF, 6, 3, {0, 2, 4});
  // Twelve anglers over six zones let two share a peg, which raises the limit of starters per team
  // and zone from 1 to 2.
  const RuleSet pairs = layoutRules(kZonesAToF, 12, 3, {0, 2, 4});
  // Both teams have one starter in each of the six zones; crowded and threeInA are copies of this
  // with starters added.
  Competition sound = competitionWith(numberedTeams(2), {}, 3);
  for (const auto& zone : kZonesAToF) {
    sound.anglers.push_back(angler("a" + zone, "T1", zone));
    sound.anglers.push_back(angler("b" + zone, "T2", zone));
  }
  Competition crowded = sound;
  // The name contains a colon itself, so the expected code can be taken apart only from its end,
  // where zone and limit are the last two parts.
  crowded.teams[0].name = "Vaal: Noord";
  crowded.anglers.push_back(angler("a2", "T1", "B"));
  // A reserve has no start zone, so it does not count as a second starter anywhere.
  crowded.anglers.push_back(angler("reserve", "T1", std::nullopt));
  Competition threeInA = sound;
  threeInA.anglers.push_back(angler("a2", "T1", "A"));
  threeInA.anglers.push_back(angler("a3", "T1", "A"));
  const Case cases[] = {
      {"a sound competition", premier, sound, {}},
      {"a rotation that repeats a zone, one team",
       layoutRules(kZonesAToF, 6, 3, {0, 0, 2}),
       competitionWith(numberedTeams(1), {}, 3),
       {"zoneRepeats", "tooFewTeams"}},
      {"no teams", premier, competitionWith({}, {}, 3), {"tooFewTeams"}},
      {"two starters where a peg holds one, the name kept whole",
       premier,
       crowded,
       {"duplicateZone:Vaal: Noord:B:1"}},
      {"three starters where a peg holds two", pairs, threeInA, {"duplicateZone:T1:A:2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(drawProblems(c.rules, c.competition), c.expected);
  }
}

TEST(StandardPenaltyFor, IsTheFixedNumberOrTheBusiestSubZonesPegs) {
  RuleSet rules = layoutRules({"A", "B"}, 4, 1, {0}, 5);  // two anglers per peg
  CompetitionDay day = test::emptyDay(1);
  std::vector<PegSides> nine;
  // Each peg has one side taken and one free. Pegs are counted and not sides, so the first
  // sub-zone gives 5 although it has room for 10 anglers.
  for (int peg = 1; peg <= 9; ++peg) nine.push_back({"a" + std::to_string(peg), std::nullopt});
  day.subZones = layoutZone(rules, "A", nine);  // 5 pegs, then 4 and a filler
  ASSERT_EQ(day.subZones.size(), 2u);
  ASSERT_EQ(day.subZones[1].slots.back().kind, SlotKind::Filler);

  rules.individual.standardPenalty.teamsInZone = true;
  EXPECT_EQ(standardPenaltyFor(rules, day, "A"), 5);
  // Zone B was not laid out, so there are no pegs to count and the result is 0.
  EXPECT_EQ(standardPenaltyFor(rules, day, "B"), 0);
  rules.individual.standardPenalty.teamsInZone = false;
  // With teamsInZone off the points apply as they stand, even on a day without any layout.
  rules.individual.standardPenalty.points = 2.5;
  EXPECT_EQ(standardPenaltyFor(rules, day, "A"), 2.5);
  EXPECT_EQ(standardPenaltyFor(rules, test::emptyDay(2), "B"), 2.5);
}

}  // namespace
}  // namespace kelvora
