/*
 * Checks how computeResults turns zone points into team points and positions, for single days and
 * overall. League holds rules and a competition that tests may change freely, since results()
 * computes everything again from their current state. seat() fixes the zone points of an angler in
 * advance, so a test can state team sums as plain arithmetic. The last two tests start from JSON
 * instead, because they are about days whose maps are absent or hold unusable entries.
 */
#include "core/scoring/competition_results.h"

#include "support/scoring_builders.h"
#include "support/scoring_fixtures.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace kelvora {
namespace {

// Teams t1..tN on one or more days; seat() puts an angler alone in a sub-zone of his zone so
// that he scores exactly the points asked for (see individual_results_test.cpp).
struct League {
  RuleSet rules;
  Competition competition;
  int nextSubZone = 1;

  League(PlacingScheme scheme, int teams, int days = 1) : rules(test::bankRules()) {
    rules.zonePlacing.scheme = scheme;
    // Under ascending, seat() enters no catch and relies on a blank scoring last place, which is
    // as many points as the sub-zone has slots.
    rules.zonePlacing.blankCatch = BlankCatch::LastPlace;
    // Bonus and tie-breakers are switched off so that a test sees just the effects it turns on
    // itself.
    rules.team.bonus.label = "";
    rules.team.bonus.points = {false, 0};
    rules.team.tieBreakers.clear();
    rules.team.dayEqualPositions = EqualPositions::Shared;
    for (int t = 1; t <= teams; ++t) competition.teams.push_back(test::makeTeam("t" + std::to_string(t)));
    for (int d = 1; d <= days; ++d) competition.days.push_back(test::makeDay(d));
  }

  // Builds a sub-zone with as many slots as points asked for: the angler and points - 1 empty
  // pegs. Under descending he gets a catch and wins, so six slots give 6 points; under ascending
  // he stays blank and takes last place, again 6. points must be whole and at least 1, as 2.5
  // would build three slots and 0 would still build one.
  void seat(int day, const std::string& team, const std::string& angler, double points,
            const std::string& zone = "A") {
    // An angler seated earlier keeps the team and start zone from his first call; zone still names
    // the new sub-zone.
    if (!competition.findAngler(angler)) competition.anglers.push_back(test::makeAngler(angler, team, zone));
    CompetitionDay& d = competition.days[static_cast<std::size_t>(day - 1)];
    std::vector<Slot> slots{test::anglerSlot(zone + std::to_string(nextSubZone), angler)};
    for (int e = 1; e < points; ++e) slots.push_back(test::emptySlot(zone + "0"));
    // The index runs on across days and zones, so seated sub-zones do not share one. The angler's
    // peg label above has to use it before it is incremented.
    d.subZones.push_back(test::makeSubZone(zone, nextSubZone++, std::move(slots)));
    if (rules.zonePlacing.scheme == PlacingScheme::Descending)
      d.catches.set(angler, test::makeCatch(1, 1));
  }

  CompetitionResults results() const { return computeResults(rules, competition); }
};

// The reference points into results, so a caller that holds on to it must keep results alive. An
// unknown id throws, which GoogleTest reports as a failure of the running test.
const TeamResult& teamOf(const CompetitionResults& results, const std::string& id) {
  for (const TeamResult& team : results.teams)
    if (team.teamId == id) return team;
  throw std::runtime_error("no result for " + id);
}

TEST(TeamResults, DayPointsAddBonusAndPenaltyAgainstTheScheme) {
  struct Case {
    PlacingScheme scheme;
    std::vector<double> zonePoints;
    BonusPoints bonus;
    double penalty;
    double points;
  };
  // Descending adds the bonus and subtracts the penalty, and ascending does the reverse: 2 + 5 + 1
  // = 8 and 2 + 5 - 3 = 4. The flag in the first case makes the bonus the number of teams, here 8,
  // whereas the last case uses a fixed 3.
  const Case cases[] = {
      {PlacingScheme::Descending, {6, 4}, {true, 0}, 3, 6 + 4 + 8 - 3},
      {PlacingScheme::Ascending, {2, 5}, {false, 0}, 1, 8},
      {PlacingScheme::Ascending, {2, 5}, {false, 3}, 0, 4},
  };
  for (const Case& c : cases) {
    League league(c.scheme, 8);
    league.rules.team.bonus.points = c.bonus;
    league.seat(1, "t1", "a1", c.zonePoints[0]);
    league.seat(1, "t1", "a2", c.zonePoints[1]);
    league.competition.days[0].teamBonus.set("t1", true);
    league.competition.days[0].teamPenalties.set("t1", c.penalty);
    league.competition.days[0].anglerPenalties.set("a1", 2);  // reaches the angler only
    const CompetitionResults results = league.results();
    const TeamDayResult& day = teamOf(results, "t1").days[0];
    EXPECT_EQ(day.points, c.points);
    EXPECT_EQ(day.penalty, c.penalty);
  }
}

TEST(TeamResults, CountBestKeepsTheBestEntries) {
  League league(PlacingScheme::Ascending, 2);
  league.rules.team.countBest = 5;
  int n = 0;
  for (const double points : {1, 3, 7, 2, 9, 4}) league.seat(1, "t1", "a" + std::to_string(++n), points);
  // Under ascending the highest entry is the worst, so the 9 is dropped and the other five add up
  // to 17.
  EXPECT_EQ(teamOf(league.results(), "t1").days[0].zonePoints, 1 + 2 + 3 + 4 + 7);

  League descending(PlacingScheme::Descending, 2);
  descending.rules.team.countBest = 2;
  n = 0;
  for (const double points : {1, 3, 7}) descending.seat(1, "t1", "a" + std::to_string(++n), points);
  // Under descending the lowest entry goes instead, leaving 3 + 7.
  EXPECT_EQ(teamOf(descending.results(), "t1").days[0].zonePoints, 10);
}

// Feeder: six teams drawn in sectors A and D; t2's angler for sector D is missing.
League feederLeague() {
  League league(PlacingScheme::Ascending, 6);
  league.rules = test::feederRules();
  // Replacing the rules discards what the constructor set, so the last-place blank is put back for
  // seat() to give the points asked for.
  league.rules.zonePlacing.blankCatch = BlankCatch::LastPlace;
  DrawDay draw;
  std::vector<std::string> all;
  for (int t = 1; t <= 6; ++t) all.push_back("t" + std::to_string(t));
  draw.set("A", all);
  draw.set("D", all);
  draw.set("Q", all);  // a zone the rules no longer have, left behind by an old draw
  league.competition.drawOrder = DrawOrder{{draw}};
  // A seated angler brings 2 points, so a full team has 4. t2 is drawn in D but gets no seat
  // there, and that gap is what the charge applies to.
  for (const std::string& team : all) {
    league.seat(1, team, team + "-a", 2, "A");
    if (team != "t2") league.seat(1, team, team + "-d", 2, "D");
  }
  return league;
}

TEST(TeamResults, AMissingAnglerIsChargedTheNumberOfTeamsPlusOne) {
  League league = feederLeague();
  CompetitionResults results = league.results();
  EXPECT_EQ(teamOf(results, "t1").days[0].zonePoints, 4);
  EXPECT_EQ(teamOf(results, "t2").days[0].zonePoints, 2 + 7);  // sector D charged, Q not
  // The charge for D is six teams + 1 = 7, which takes t2 to 9 against 4 for the others; under
  // ascending that is last.
  EXPECT_EQ(teamOf(results, "t2").position, 6);

  // A cancelled day charges nothing, not even for the missing angler, so the six teams tie on 0
  // and share first place.
  league.competition.days[0].cancelled = true;
  results = league.results();
  for (const TeamResult& team : results.teams) {
    EXPECT_EQ(team.days[0].points, 0) << team.teamId;
    EXPECT_EQ(team.position, 1);
  }

  league.competition.days[0].cancelled = false;
  // With no rule for a missing angler the gap costs nothing, and t2 has just the 2 points from
  // sector A.
  league.rules.team.missingAngler.reset();
  EXPECT_EQ(teamOf(league.results(), "t2").days[0].zonePoints, 2);
}

TEST(TeamResults, BestAnglerBreaksDayTies) {
  // Equal day points under ascending: t1's best angler has 1 point, t2's 2.
  League league(PlacingScheme::Ascending, 3);
  // All three teams end on 6 points: 5 + 1 for t1, 2 + 4 for t2 and a penalty of 6 for t3, which
  // ascending adds. A team without a seated angler has no best one to compare and ranks behind the
  // others.
  league.rules.team.tieBreakers = {TeamTieBreaker::BestAngler};
  league.seat(1, "t2", "b1", 2);
  league.seat(1, "t2", "b2", 4);
  league.seat(1, "t1", "a1", 5);
  league.seat(1, "t1", "a2", 1);
  // t3 has no angler on a peg but the same points through a team penalty.
  league.competition.anglers.push_back(test::makeReserve("c1", "t3"));
  league.competition.days[0].teamPenalties.set("t3", 6);
  const CompetitionResults results = league.results();
  EXPECT_EQ(teamOf(results, "t1").days[0].position, 1);
  EXPECT_EQ(teamOf(results, "t2").days[0].position, 2);
  EXPECT_EQ(teamOf(results, "t3").days[0].position, 3);

  // With nothing left to break the tie, the teams get the average of places 1 to 3: (1 + 2 + 3) /
  // 3 = 2.
  league.rules.team.tieBreakers.clear();
  league.rules.team.dayEqualPositions = EqualPositions::Averaged;
  EXPECT_EQ(teamOf(league.results(), "t1").days[0].position, 2);
}

TEST(TeamResults, OverallTieBreakersFallBackToTheDayOnes) {
  League league(PlacingScheme::Descending, 2, 2);
  // Both teams total 10 over the two days, 5 + 5 and 6 + 4. No overall tie-breakers are set at
  // this point, so the list for the day decides the overall places too.
  league.rules.team.tieBreakers = {TeamTieBreaker::HeaviestAngler};
  league.seat(1, "t1", "a1", 5);
  league.seat(2, "t1", "a1", 5);
  league.seat(1, "t2", "b1", 6);
  league.seat(2, "t2", "b2", 4);
  // This replaces the 1 kg catch entered by seat(). b2 has no rival in his sub-zone, so the extra
  // weight leaves his 4 points as they are.
  league.competition.days[1].catches.set("b2", test::makeCatch(1, 9));  // t2's heaviest: 9 kg
  CompetitionResults results = league.results();
  EXPECT_EQ(teamOf(results, "t2").position, 1);
  EXPECT_EQ(teamOf(results, "t1").position, 2);

  // With overall tie-breakers of their own, those decide: equal fish tie; the best single day
  // (t1: 5 points, t2: 6) separates them.
  league.rules.team.overallTieBreakers = std::vector<TeamTieBreaker>{TeamTieBreaker::TotalFish};
  // One fish a day gives each team two, so the tie remains and both are first, even though t2
  // still has the heavier angler.
  results = league.results();
  EXPECT_EQ(teamOf(results, "t1").position, 1);
  EXPECT_EQ(teamOf(results, "t2").position, 1);

  league.rules.team.overallTieBreakers = std::vector<TeamTieBreaker>{TeamTieBreaker::BestDayPoints};
  EXPECT_EQ(teamOf(league.results(), "t2").position, 1);
}

TEST(TeamResults, TheTeamsKeepTheCompetitionsOrder) {
  League league(PlacingScheme::Descending, 3);
  league.seat(1, "t3", "c", 9);
  league.seat(1, "t1", "a", 2);
  const CompetitionResults results = league.results();
  ASSERT_EQ(results.teams.size(), 3u);
  EXPECT_EQ(results.teams[0].teamId, "t1");
  EXPECT_EQ(results.teams[2].teamId, "t3");
  // t3 wins with 9 points against 2 but stays third in the list, so a reader of teams must use
  // position and not the index.
  EXPECT_EQ(results.teams[2].position, 1);
}

TEST(TeamResults, ADayWithoutItsMapsCountsAsHavingEmptyOnes) {
  const Json competition = parseJson(R"({
    "name": "Bare", "teams": [{"id": "t1", "name": "T1"}],
    "anglers": [{"id": "a1", "name": "A", "teamId": "t1", "startZone": "A", "helperRating": null,
                 "nominated": false}],
    "days": [{"day": 1, "subZones": [{"zone": "A", "index": 1,
              "slots": [{"kind": "angler", "peg": "A1", "anglerId": "a1"}]}]}]
  })");
  // The parsed day has no catches, penalties or other maps at all. a1 still counts as having
  // fished, because he has a peg.
  const CompetitionResults results =
      computeResults(test::bankRules(), Competition::fromJson(competition));
  ASSERT_EQ(results.anglers.size(), 1u);
  EXPECT_TRUE(results.anglers[0].fished);
  EXPECT_EQ(results.anglers[0].totalPoints, 0);
  EXPECT_EQ(results.teams[0].days[0].points, 0);
}

// Two teams in one sub-zone of zone A: t1's PoC angler a1 (ladies A needs one PoC angler, so t1
// earns its bonus) with reserve r1, and t2's b1. A damaged entry of a day's map must score
// exactly as the same day without it.
TEST(TeamResults, DamagedDayEntriesCountAsAbsentAndTheOthersStillCount) {
  // maps is pasted into the JSON of the day after the catches, so it must consist of complete
  // members such as "takeovers": {...} without a trailing comma. The text appended to it closes
  // the day, the list of days and the competition.
  const auto stored = [](const std::string& maps) {
    return Competition::fromJson(parseJson(R"({
      "name": "Two", "section": "ladies", "division": "A",
      "teams": [{"id": "t1", "name": "T1"}, {"id": "t2", "name": "T2"}],
      "anglers": [
        {"id": "a1", "name": "A", "teamId": "t1", "startZone": "A", "helperRating": null, "nominated": false, "poc": true},
        {"id": "b1", "name": "B", "teamId": "t2", "startZone": "A", "helperRating": null, "nominated": false},
        {"id": "r1", "name": "R", "teamId": "t1", "startZone": null, "helperRating": null, "nominated": false}],
      "days": [{"day": 1, "subZones": [{"zone": "A", "index": 1, "slots": [
                 {"kind": "angler", "peg": "A1", "anglerId": "a1"},
                 {"kind": "angler", "peg": "A2", "anglerId": "b1"}]}],
                "catches": {"a1": {"fish": 1, "weightKg": 1}, "b1": {"fish": 2, "weightKg": 2},
                            "r1": {"fish": 3, "weightKg": 3}}, )" + maps + "}]}"));
  };
  struct Case {
    const char* name;
    std::string damaged;
    std::string clean;
  };
  // The two texts of a case differ only in the damaged entry. Where a good entry stands beside it,
  // throwing away the whole map would make the results differ.
  const Case cases[] = {
      {"a null bonus entry leaves the bonus automatic", R"("teamBonus": {"t1": null})",
       R"("teamBonus": {})"},
      {"a null takeover beside one in force", R"("takeovers": {"b1": null, "a1": "r1"})",
       R"("takeovers": {"a1": "r1"})"},
      {"a null mark beside a disqualification", R"("disqualified": {"a1": null, "b1": true})",
       R"("disqualified": {"b1": true})"},
      {"an empty takeover names nobody", R"("takeovers": {"a1": ""})", R"("takeovers": {})"},
  };
  const RuleSet rules = test::bankRules();
  for (const Case& c : cases) {
    const CompetitionResults clean = computeResults(rules, stored(c.clean));
    // Whole results are compared, so a side effect on another team, angler or slot would show as
    // well.
    EXPECT_EQ(computeResults(rules, stored(c.damaged)), clean) << c.name;
  }

  // The clean days themselves score what they say.
  const CompetitionResults automatic = computeResults(rules, stored(R"("teamBonus": {})"));
  // These checks prove that intact entries take effect. Without them the pairs above would also
  // match if the maps were simply ignored.
  EXPECT_EQ(automatic.teams[0].days[0].bonus, 2);
  const CompetitionResults takenOver = computeResults(rules, stored(R"("takeovers": {"a1": "r1"})"));
  // The takeover adds the 3 fish of reserve r1 to the 1 fish of a1 in the same slot.
  EXPECT_EQ(takenOver.slots.at(1)[0].fish, 4);
  const CompetitionResults marked = computeResults(rules, stored(R"("disqualified": {"b1": true})"));
  EXPECT_EQ(marked.slots.at(1)[1].zonePoints, 0);
  const CompetitionResults none = computeResults(rules, stored(R"("takeovers": {})"));
  EXPECT_FALSE(none.slots.at(1)[0].groups.has_value());
}

}  // namespace
}  // namespace kelvora
