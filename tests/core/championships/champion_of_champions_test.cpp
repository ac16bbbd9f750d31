/*
 * Pins down how a national championship's team places turn into points and how those points add up
 * to a yearly table of provinces. The tests climb from the level check, through the points for one
 * place and for one competition's teams, to the summed standings. The lower tests build a
 * Competition by hand and give its places separately, matched by index. The standings tests go
 * through championship fixtures, where the order of the teams gives their places. Standings are
 * cut down to four compared values, so their order, shared places and totals are checked in one
 * comparison.
 */
#include "core/championships/champion_of_champions.h"

#include "support/championship_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvora {
namespace {

using test::ChampionshipInfo;
using test::PlacedTeam;

// Level words match in either language and in any case, and a trials word overrules them:
// "National trials" holds "National" and still fails. A "games" section fails even at Premier
// level. A missing level is no championship, but a missing section does not rule one out.
TEST(IsNationalChampionship, ByLevelWordsNotGamesNorTrials) {
  struct Case {
    std::optional<std::string> section;
    std::optional<std::string> level;
    bool expected;
  };
  const Case cases[] = {
      {"seniors", "SA Kampioenskappe", true}, {"seniors", "sa champs", true},
      {"seniors", "Nasionaal", true},         {"seniors", "NATIONAL", true},
      {"seniors", "Premier", true},           {"seniors", "President", true},
      {"games", "Premier", false},            {"seniors", "Nasionale Proewe", false},
      {"seniors", "National trials", false},  {"seniors", "Klub", false},
      {"seniors", std::nullopt, false},       {std::nullopt, "Premier", true},
  };
  for (const Case& c : cases) {
    Competition competition;
    competition.section = c.section;
    competition.level = c.level;
    EXPECT_EQ(isNationalChampionship(competition), c.expected) << c.level.value_or("(none)");
  }
}

// The number of teams picks the table, so the same place can be worth different points: place 11
// earns 0 among 10 teams but 2 among 11. Both sides of the switch and both tails are covered, down
// to 0.5 for place 10 of 10 and for 14 of 14. Place 0, and a place past the end of the table, earn
// 0.
TEST(ChampionPlacingPoints, TheShortTableUpToTenTeamsAndTheLongOneAbove) {
  struct Case {
    double place;
    int teams;
    double expected;
  };
  const Case cases[] = {
      {1, 8, 10},  {2, 8, 8},   {3, 8, 7},    {8, 8, 2},     {9, 9, 1},   {10, 10, 0.5},
      {11, 10, 0}, {6, 11, 4.5}, {11, 11, 2}, {14, 14, 0.5}, {15, 15, 0}, {0, 8, 0},
      {2.5, 8, 0},  // an averaged place earns nothing
  };
  for (const Case& c : cases)
    EXPECT_EQ(championPlacingPoints(c.place, c.teams), c.expected)
        << "place " << c.place << " of " << c.teams;
}

// Positions pair with teams by index and are read without a bounds check, so a case must give at
// least as many positions as it has teams.
CompetitionResults placedTeams(const Competition& competition, std::vector<double> positions) {
  CompetitionResults results;
  for (std::size_t i = 0; i < competition.teams.size(); ++i) {
    TeamResult result;
    result.teamId = competition.teams[i].id;
    result.position = positions[i];
    results.teams.push_back(result);
  }
  return results;
}

// Ids run t1, t2, ... in list order, and the expected maps are keyed by them, so reordering a
// case's teams changes its keys. Just the name and region of a PlacedTeam are used here; its
// number is ignored, and places come from placedTeams instead.
Competition teamsNamed(std::vector<PlacedTeam> teams, std::string level = "Premier") {
  Competition competition;
  competition.section = "seniors";
  competition.level = std::move(level);
  for (std::size_t i = 0; i < teams.size(); ++i) {
    Team team;
    team.id = "t" + std::to_string(i + 1);
    team.name = teams[i].name;
    team.region = teams[i].region;
    competition.teams.push_back(team);
  }
  return competition;
}

// A second team of a province is missing from the map, not present with 0, while a team with an
// averaged place is present with 0. In the first case Gauteng B still holds second place, so
// Vrystaat earns the 7 points of third, not the 8 of second. Where both teams have the region
// Gauteng, t2 drops out although the team names share nothing.
TEST(ChampionTeamPoints, OnlyAProvincesATeamEarnsButEveryTeamHoldsItsPlace) {
  struct Case {
    const char* what;
    std::vector<PlacedTeam> teams;
    std::vector<double> positions;
    std::map<std::string, double> expected;
  };
  const Case cases[] = {
      {"Gauteng B earns nothing",
       {{"Gauteng A"}, {"Gauteng B"}, {"Vrystaat"}},
       {1, 2, 3},
       {{"t1", 10}, {"t3", 7}}},
      {"a B team alone in its province earns",
       {{"Gauteng"}, {"Vrystaat B"}},
       {2, 1},
       {{"t1", 8}, {"t2", 10}}},
      {"region fields decide the province",
       {{"Noord A", 1, "Gauteng"}, {"Suid B", 1, "Gauteng"}},
       {1, 2},
       {{"t1", 10}}},
      {"averaged places earn 0",
       {{"Limpopo"}, {"Vrystaat"}, {"Noordwes"}},
       {1.5, 1.5, 3},
       {{"t1", 0}, {"t2", 0}, {"t3", 7}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Competition competition = teamsNamed(c.teams);
    EXPECT_EQ(championTeamPoints(competition, placedTeams(competition, c.positions)), c.expected);
  }
}

// Each competition here has one Gauteng team in first place, which would earn 10 at a national
// championship that was held. The empty map therefore comes from the level, the section or the
// cancellation alone.
TEST(ChampionTeamPoints, NothingOutsideNationalChampionshipsThatTookPlace) {
  for (const char* level : {"Nasionale Proewe", "Klub"}) {
    const Competition competition = teamsNamed({{"Gauteng"}}, level);
    EXPECT_TRUE(championTeamPoints(competition, placedTeams(competition, {1})).empty()) << level;
  }
  Competition games = teamsNamed({{"Gauteng"}});
  games.section = "games";
  EXPECT_TRUE(championTeamPoints(games, placedTeams(games, {1})).empty());
  Competition cancelled = teamsNamed({{"Gauteng"}});
  cancelled.cancelled = true;
  EXPECT_TRUE(championTeamPoints(cancelled, placedTeams(cancelled, {1})).empty());
}

// The part of a standing that the tests compare. The defaulted equality compares doubles exactly,
// which works because the expected sums here are whole numbers.
struct StandingLine {
  std::string province;
  double points;
  double fish;
  double position;
  bool operator==(const StandingLine&) const = default;
};

// GoogleTest prints values through this operator, so a failed comparison shows readable lines
// instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const StandingLine& line) {
  return out << line.province << " " << line.points << " pts " << line.fish << " fish @"
             << line.position;
}

// Keeps the order of the standings, so comparing the result also checks how they were sorted.
std::vector<StandingLine> standingLines(const std::vector<ChampionStanding>& standings) {
  std::vector<StandingLine> out;
  for (const ChampionStanding& s : standings) out.push_back({s.province, s.points, s.fish, s.position});
  return out;
}

// The defaults describe a seniors A championship at a level that isNationalChampionship accepts,
// so a test names just what it varies. Dates stay free text, which lets a test pass one that
// cannot be read.
ChampionshipInfo info(std::string name, std::string dates, std::string section = "seniors",
                      std::optional<std::string> division = "A") {
  ChampionshipInfo made;
  made.name = std::move(name);
  made.dates = std::move(dates);
  made.section = std::move(section);
  made.division = std::move(division);
  made.level = "SA Kampioenskappe";
  return made;
}

// The number beside a team is its fish. Both provinces reach 18 points, so fish decide: Gauteng
// has 10 + 3 = 13 against 4 + 2 = 6 for Vrystaat. The 7 fish of Gauteng B are left out along with
// its points. Limpopo wins two championships, one in another year and one without a readable date,
// and gets no line at all.
TEST(ChampionOfChampions, SumsTheYearsChampionshipsPerProvince) {
  const std::vector<CompetitionRecord> records = {
      test::teamChampionship(info("Seniors", "2025-04-05"),
                             {{"Gauteng A", 10}, {"Vrystaat", 4}, {"Gauteng B", 7}}),
      test::teamChampionship(info("Ladies", "2025-03-01", "ladies"),
                             {{"Vrystaat", 2}, {"Gauteng", 3}}),
      test::teamChampionship(info("Other year", "2024-04-05"), {{"Limpopo", 1}}),
      test::teamChampionship(info("No dates", "sometime"), {{"Limpopo", 1}}),
  };
  const auto standings = championOfChampions(records, "2025");
  // Ladies (earlier) first: Vrystaat 10 + 8, Gauteng 8 + 10 and the B team adds nothing.
  EXPECT_EQ(standingLines(standings),
            (std::vector<StandingLine>{{"Gauteng", 18, 13, 1}, {"Vrystaat", 18, 6, 2}}));
  // Entries follow the dates, not the order of the records: Ladies was given second but held
  // first. The size is asserted first because the lines below index into the list.
  ASSERT_EQ(standings[1].entries.size(), 2u);
  EXPECT_EQ(standings[1].entries[0].competition, "Ladies");
  EXPECT_EQ(standings[1].entries[0].team, "Vrystaat");
  EXPECT_EQ(standings[1].entries[1].position, 2);
  EXPECT_EQ(standings[1].entries[1].points, 8);
}

// Both leaders have 10 + 8 points and 3 + 5 fish in total, so they share place 1. The next
// province is then third, not second.
TEST(ChampionOfChampions, EqualPointsAndFishShareThePlace) {
  const std::vector<CompetitionRecord> records = {
      test::teamChampionship(info("Seniors", "2025-04-05"), {{"Gauteng", 3}, {"Vrystaat", 5}}),
      test::teamChampionship(info("Ladies", "2025-05-05", "ladies"),
                             {{"Vrystaat", 3}, {"Gauteng", 5}, {"Limpopo", 1}}),
  };
  EXPECT_EQ(standingLines(championOfChampions(records, "2025")),
            (std::vector<StandingLine>{{"Gauteng", 18, 8, 1}, {"Vrystaat", 18, 8, 1}, {"Limpopo", 7, 1, 3}}));
}

// Premier and President are different levels, yet they compete for the same slot, because section
// and division alone decide it. With division B both count, and each province gets 10 + 8 points
// and 2 fish. A cancelled first championship does not use up the slot, so the June result stands
// by itself.
TEST(ChampionOfChampions, OnlyTheFirstChampionshipOfASectionAndDivisionCounts) {
  struct Case {
    const char* what;
    std::string secondSection;
    std::optional<std::string> secondDivision;
    bool firstCancelled;
    std::vector<StandingLine> expected;
  };
  const Case cases[] = {
      {"same section and division: the later one is left out", "seniors", "A", false,
       {{"Gauteng", 10, 1, 1}, {"Vrystaat", 8, 1, 2}}},
      {"another division counts", "seniors", "B", false,
       {{"Gauteng", 18, 2, 1}, {"Vrystaat", 18, 2, 1}}},
      {"a cancelled championship awards nothing and takes no place", "seniors", "A", true,
       {{"Vrystaat", 10, 1, 1}, {"Gauteng", 8, 1, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChampionshipInfo first = info("Premier", "2025-02-01");
    first.level = "Premier";
    first.cancelled = c.firstCancelled;
    ChampionshipInfo second = info("President", "2025-06-01", c.secondSection, c.secondDivision);
    second.level = "President";
    // Given out of date order: the walk goes by first day.
    const std::vector<CompetitionRecord> records = {
        test::teamChampionship(second, {{"Vrystaat"}, {"Gauteng"}}),
        test::teamChampionship(first, {{"Gauteng"}, {"Vrystaat"}}),
    };
    EXPECT_EQ(standingLines(championOfChampions(records, "2025")), c.expected);
  }
}

}  // namespace
}  // namespace kelvora
