/*
 * Scores small hand-built competitions and checks the anglers' day results and final positions. A
 * test sets the rules on a Field, adds anglers, seats them for chosen points, then edits the day's
 * penalties, catches, substitutes or flags directly. results() scores whatever the Field holds at
 * that moment, and anglerOf picks one angler out by id. Anglers are also reached by index, which
 * follows the order in which they were added.
 */
#include "core/scoring/competition_results.h"

#include "support/scoring_builders.h"
#include "support/scoring_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvora {
namespace {

// A competition in which every seated angler sits alone in a sub-zone sized so that he scores
// exactly the points asked for: the winner of it under descending, its blank last place under
// ascending (blankCatch lastPlace).
struct Field {
  RuleSet rules;
  Competition competition;
  // Runs on across days, so each call of seat opens a sub-zone of its own and seated anglers do
  // not compete with each other for places.
  int nextSubZone = 1;

  // Clears what could blur a test: without tie-breakers equal totals stay equal, and the empty
  // bonus label keeps PoC averaging off until a test sets one.
  explicit Field(PlacingScheme scheme, int days = 1) : rules(test::bankRules()) {
    rules.zonePlacing.scheme = scheme;
    rules.zonePlacing.blankCatch = BlankCatch::LastPlace;
    rules.individual.tieBreakers.clear();
    rules.team.bonus.label = "";
    rules.team.bonus.points = {false, 0};
    for (int d = 1; d <= days; ++d) competition.days.push_back(test::makeDay(d));
  }

  void addAngler(const std::string& id, const std::string& team = "t1") {
    competition.anglers.push_back(test::makeAngler(id, team, "A"));
  }

  // Fills the sub-zone up to as many slots as the points asked for: for 3 points, the angler's peg
  // and two empty ones, so that first place under descending or last place under ascending is
  // worth 3. The day counts from 1. Since the angler's own slot is always there, points below 1
  // cannot be had. Empty pegs are numbered from 901 to stay clear of the low peg numbers the tests
  // use.
  void seat(int day, const std::string& id, int points, int peg) {
    CompetitionDay& d = competition.days[static_cast<std::size_t>(day - 1)];
    std::vector<Slot> slots{test::anglerSlot("A" + std::to_string(peg), id)};
    for (int e = 1; e < points; ++e) slots.push_back(test::emptySlot("A" + std::to_string(900 + e)));
    d.subZones.push_back(test::makeSubZone("A", nextSubZone++, std::move(slots)));
    // Under descending he needs a catch to win; under ascending the lack of one makes him the
    // blank in last place. The entry is set here, so a test that wants another catch must set it
    // after seating him.
    if (rules.zonePlacing.scheme == PlacingScheme::Descending)
      d.catches.set(id, test::makeCatch(1, 1));
  }

  CompetitionResults results() const { return computeResults(rules, competition); }
};

// The reference points into results, which must outlive it. An unknown id throws, so a misspelt
// one fails the test.
const AnglerResult& anglerOf(const CompetitionResults& results, const std::string& id) {
  for (const AnglerResult& angler : results.anglers)
    if (angler.anglerId == id) return angler;
  throw std::runtime_error("no result for " + id);
}

TEST(IndividualResults, PenaltiesCountAgainstTheSchemeAndMayBeFloored) {
  struct Case {
    PlacingScheme scheme;
    bool floor;
    bool seated;
    double points;
  };
  // The penalty is 5 and a seat is worth 3. Descending subtracts: 3 - 5 = -2, or 0 with the floor.
  // Ascending adds: 3 + 5 = 8, and the floor has nothing to cut. Unseated anglers start from 0,
  // which gives -5, 0 and 5.
  const Case cases[] = {
      {PlacingScheme::Descending, true, true, 0},    {PlacingScheme::Descending, false, true, -2},
      {PlacingScheme::Ascending, true, true, 8},     {PlacingScheme::Descending, false, false, -5},
      {PlacingScheme::Descending, true, false, 0},   {PlacingScheme::Ascending, true, false, 5},
  };
  for (const Case& c : cases) {
    Field field(c.scheme);
    field.rules.individual.penaltyFloorZero = c.floor;
    field.addAngler("a");
    if (c.seated) field.seat(1, "a", 3, 1);
    field.competition.days[0].anglerPenalties.set("a", 5);
    const CompetitionResults results = field.results();
    const AnglerDayResult& day = anglerOf(results, "a").days[0];
    EXPECT_EQ(day.points, c.points) << static_cast<int>(c.scheme) << c.floor << c.seated;
    // The penalty is reported in full even where the floor has absorbed part of it.
    EXPECT_EQ(day.penalty, 5);
  }
}

TEST(IndividualResults, PocAveragedDaysGetTheMeanOfTheFishedDays) {
  struct Case {
    std::vector<int> fishedPoints;  // descending seats on days 1 and 2
    double penaltyDay2;             // to reach points that are not whole
    double average;
    double total;
  };
  // In the second case day 2 is worth 16 - 0.667 = 15.333, so the mean with 20 is 17.6665. It is
  // rounded to 17.67 before it enters the total, which is why the total is built from the rounded
  // figure.
  const Case cases[] = {
      {{20, 15}, 0, 17.5, 52.5},
      {{20, 16}, 0.667, 17.67, 20 + 15.333 + 17.67},
  };
  for (const Case& c : cases) {
    Field field(PlacingScheme::Descending, 3);
    field.rules.team.bonus.label = "POC";
    field.addAngler("a");
    field.addAngler("r");
    field.competition.anglers[0].poc = true;
    field.competition.anglers[1].startZone = nullptr;
    field.seat(1, "a", c.fishedPoints[0], 1);
    field.seat(2, "a", c.fishedPoints[1], 1);
    field.competition.days[1].anglerPenalties.set("a", c.penaltyDay2);
    // Day 3 has a substitution but no seat, so "a" has no points of his own there for the average
    // to replace.
    field.competition.days[2].substitutes.emplace();
    field.competition.days[2].substitutes->set("a", "r");
    const CompetitionResults results = field.results();
    const AnglerResult& a = anglerOf(results, "a");
    EXPECT_TRUE(a.averaged);
    EXPECT_EQ(a.days[2].points, c.average);
    EXPECT_TRUE(a.days[2].averaged);
    EXPECT_FALSE(a.days[0].averaged);
    EXPECT_DOUBLE_EQ(a.totalPoints, c.total);
    // The reserve never fished, so he gets no average and no flag.
    EXPECT_FALSE(anglerOf(results, "r").averaged);
  }
}

TEST(IndividualResults, MeritListOrder) {
  // Descending: an averaged angler who fished every day, a high scorer, a reserve who never
  // fished but has a (negative) penalty; the averaged angler goes below everyone unflagged.
  Field field(PlacingScheme::Descending, 2);
  field.rules.team.bonus.label = "PoC";
  field.rules.individual.penaltyFloorZero = false;
  for (const char* id : {"avg", "low", "high", "reserve", "sub"}) field.addAngler(id);
  field.competition.anglers[0].poc = true;
  field.seat(1, "avg", 30, 1);
  field.seat(2, "avg", 30, 2);
  field.seat(1, "low", 2, 3);
  field.seat(1, "high", 20, 4);
  field.seat(2, "sub", 1, 5);
  field.competition.days[0].anglerPenalties.set("reserve", -50);  // a bonus by hand
  field.competition.days[1].substitutes.emplace();
  field.competition.days[1].substitutes->set("avg", "sub");  // listed, though avg kept his peg
  const CompetitionResults results = field.results();
  // Three groups follow each other, each ordered by points: anglers who fished without being
  // averaged (20, 2), averaged ones (60, 1), then the one who did not fish. His 50 points would
  // beat all but "avg" if points alone decided.
  EXPECT_EQ(anglerOf(results, "high").position, 1);
  EXPECT_EQ(anglerOf(results, "low").position, 2);
  EXPECT_EQ(anglerOf(results, "avg").position, 3);
  EXPECT_EQ(anglerOf(results, "avg").totalPoints, 60);
  EXPECT_EQ(anglerOf(results, "sub").position, 4);  // averaged too, with 1 point
  EXPECT_EQ(anglerOf(results, "reserve").position, 5);
  EXPECT_FALSE(anglerOf(results, "reserve").fished);
  EXPECT_EQ(anglerOf(results, "reserve").totalPoints, 50);
}

TEST(IndividualResults, TieBreakersAndEveryDayFirstUnderAscending) {
  Field field(PlacingScheme::Ascending, 2);
  field.rules.individual.tieBreakers = {IndividualTieBreaker::PegNumberSum};
  for (const char* id : {"low pegs", "high pegs", "one day"}) field.addAngler(id);
  // Both two-day anglers total 10, so the peg sums decide: 7 + 12 = 19 goes ahead of 3 + 9 = 12.
  // "one day" has 2 points and leads under ascending until everyDayFirst puts those who fished
  // both days before him.
  field.seat(1, "low pegs", 5, 3);
  field.seat(2, "low pegs", 5, 9);
  field.seat(1, "high pegs", 5, 7);
  field.seat(2, "high pegs", 5, 12);
  field.seat(1, "one day", 2, 1);
  CompetitionResults results = field.results();
  EXPECT_EQ(anglerOf(results, "one day").position, 1);
  EXPECT_EQ(anglerOf(results, "high pegs").position, 2);
  EXPECT_EQ(anglerOf(results, "low pegs").position, 3);

  field.rules.individual.everyDayFirst = true;
  results = field.results();
  EXPECT_EQ(anglerOf(results, "high pegs").position, 1);
  EXPECT_EQ(anglerOf(results, "low pegs").position, 2);
  EXPECT_EQ(anglerOf(results, "one day").position, 3);

  // Without tie-breakers equal totals share the place.
  field.rules.individual.tieBreakers.clear();
  // everyDayFirst is still on, so the two share first place ahead of "one day".
  EXPECT_EQ(anglerOf(field.results(), "low pegs").position, 1);
  EXPECT_EQ(anglerOf(field.results(), "high pegs").position, 1);
}

TEST(IndividualResults, AffiliationAndWeightTieBreakers) {
  Field field(PlacingScheme::Descending);
  field.rules.individual.tieBreakers = {IndividualTieBreaker::TotalWeight,
                                        IndividualTieBreaker::AffiliationNumberDescending};
  for (const char* id : {"a", "b", "c"}) field.addAngler(id);
  field.competition.anglers[1].affiliationNo = 900;
  field.competition.anglers[2].affiliationNo = 100;
  // The same peg number is no clash, as each seat has its own sub-zone; all three win 4 points and
  // go to the tie-breakers.
  for (const char* id : {"a", "b", "c"}) field.seat(1, id, 4, 1);
  // 0.1 + 0.2 kg against 0.3 kg: equal weights, the federation number decides.
  field.competition.days[0].catches.set("a", test::makeCatch(1, 0.1 + 0.2));
  field.competition.days[0].catches.set("b", test::makeCatch(1, 0.3));
  field.competition.days[0].catches.set("c", test::makeCatch(1, 0.3));
  const CompetitionResults results = field.results();
  // Unrounded, 0.1 + 0.2 is slightly more than 0.3 and would put "a" first. As equals they go by
  // number, highest first: 900, 100, then "a", who was given none.
  EXPECT_EQ(anglerOf(results, "b").position, 1);
  EXPECT_EQ(anglerOf(results, "c").position, 2);
  EXPECT_EQ(anglerOf(results, "a").position, 3);
}

TEST(IndividualResults, ACancelledDayKeepsThePegAndCountsNothing) {
  Field field(PlacingScheme::Descending);
  field.addAngler("a");
  field.seat(1, "a", 4, 6);
  field.competition.days[0].anglerPenalties.set("a", 2);
  field.competition.days[0].cancelled = true;
  const CompetitionResults results = field.results();
  const AnglerResult& a = anglerOf(results, "a");
  // Cancelling wipes the scores, not the attendance: the 4 points, the penalty of 2 and the catch
  // all read 0, yet he counts as having fished.
  EXPECT_TRUE(a.fished);
  EXPECT_EQ(a.days[0].peg, "A6");
  EXPECT_EQ(a.days[0].points, 0);
  EXPECT_EQ(a.days[0].penalty, 0);
  EXPECT_EQ(a.days[0].fish, 0);
  EXPECT_EQ(a.days[0].weightKg, 0);
}

TEST(IndividualResults, TakeoverAndDisqualificationReachTheAnglersDay) {
  Field field(PlacingScheme::Descending);
  field.addAngler("a");
  field.addAngler("b");
  field.competition.anglers.push_back(test::makeReserve("r", "t1"));
  field.seat(1, "a", 3, 1);
  field.seat(1, "b", 3, 2);
  CompetitionDay& day = field.competition.days[0];
  day.catches.set("r", test::makeCatch(2, 1.5));
  day.takeovers.emplace();
  // The key is the angler on the peg, the value the reserve who takes over. The reserve's 2 fish
  // and 1.5 kg are added to the 1 fish and 1 kg from seat, giving 3 and 2.5 for "a", while "r"
  // himself does not count as having fished.
  day.takeovers->set("a", "r");
  day.disqualified.emplace();
  day.disqualified->set("b", true);
  const CompetitionResults results = field.results();
  EXPECT_EQ(anglerOf(results, "a").days[0].fish, 3);
  EXPECT_EQ(anglerOf(results, "a").days[0].weightKg, 2.5);
  EXPECT_EQ(anglerOf(results, "b").days[0].fish, 0);
  EXPECT_EQ(anglerOf(results, "b").days[0].points, 0);
  EXPECT_FALSE(anglerOf(results, "r").fished);
}

}  // namespace
}  // namespace kelvora
