/*
 * Checks how individual results become medals per category and how those medals become a table of
 * regions. A compact Entrant list is spread by field() over a Competition, which holds teams and
 * categories, and a CompetitionResults, which holds places and catches; computeMedals reads both
 * together with the rules. The first tests look at the medallists inside a category, the later
 * ones at the region table and its sort orders. Results are flattened to pairs or short strings so
 * that order and shared places show up in one comparison.
 */
#include "core/championships/medals.h"

#include "support/scoring_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvora {
namespace {

// One line of test input, written by position, so new members belong at the end. Position is the
// overall place, not the place within the category. The defaults describe an angler of team "T"
// who fished and was not averaged.
struct Entrant {
  std::string id;
  std::optional<double> category;
  double position;
  double weightKg = 0;
  double fish = 0;
  std::string team = "T";
  bool fished = true;
  bool averaged = false;
};

// The bank rules award no medals, so they are switched on here. The keys of the category table
// decide which categories come out, which is why the tests below expect three even when some have
// no entrants.
RuleSet medalRules(MedalRankBy rankBy = MedalRankBy::IndividualResult,
                   MedalTableOrder order = MedalTableOrder::GoldFirst) {
  RuleSet rules = test::bankRules();
  MedalRules medals;
  medals.enabled = true;
  medals.rankBy = rankBy;
  medals.tableOrder = order;
  rules.medals = medals;
  rules.handicaps.category = {{"1", 1.0}, {"2", 1.0}, {"3", 1.0}};
  return rules;
}

struct Field {
  Competition competition;
  CompetitionResults results;
};

// With no teams given, one team "T" is added to match the default team of an Entrant. The angler
// and the result get the same id, which ties the two halves together. An Entrant without a
// category leaves the angler's category unset.
Field field(const std::vector<Entrant>& entrants, std::vector<Team> teams = {}) {
  Field made;
  if (teams.empty()) {
    Team team;
    team.id = "T";
    team.name = "Gauteng";
    teams.push_back(team);
  }
  made.competition.teams = std::move(teams);
  for (const Entrant& e : entrants) {
    Angler angler;
    angler.id = e.id;
    angler.teamId = e.team;
    if (e.category) angler.category = *e.category;
    made.competition.anglers.push_back(angler);
    AnglerResult result;
    result.anglerId = e.id;
    result.teamId = e.team;
    result.fished = e.fished;
    result.averaged = e.averaged;
    result.position = e.position;
    result.totalWeightKg = e.weightKg;
    result.totalFish = e.fish;
    made.results.anglers.push_back(result);
  }
  return made;
}

using Won = std::vector<std::pair<Medal, std::string>>;

// Keeps the order of the medallists, so the comparison also covers how equal places are listed.
Won won(const MedalCategory& category) {
  Won out;
  for (const Medallist& m : category.medallists) out.emplace_back(m.medal, m.result.anglerId);
  return out;
}

// Absent rules and default rules both give nullopt, not an empty result, so callers can tell "no
// medals" from "nobody won".
TEST(ComputeMedals, NothingUnlessMedalsAreEnabled) {
  const Field f = field({{"a", 1, 1}});
  RuleSet rules = test::bankRules();
  EXPECT_EQ(computeMedals(rules, f.competition, f.results), std::nullopt);
  rules.medals = MedalRules{};
  EXPECT_EQ(computeMedals(rules, f.competition, f.results), std::nullopt);
}

// Places are counted again inside the category: overall 4, 7 and 9 become 1, 2 and 3. A shared
// place uses up the ones after it, so two golds leave no silver and three leave no bronze either,
// while a shared third place gives two bronzes. When ranking by weight or fish, the overall
// position is ignored: "b" is second overall but wins gold with 5 fish against 3 at equal weight.
// An angler who never fished, or whose result is averaged, takes up no place.
TEST(ComputeMedals, PlacesWithinACategoryGiveTheMedals) {
  using enum Medal;
  struct Case {
    const char* what;
    MedalRankBy rankBy;
    std::vector<Entrant> entrants;
    Won expected;
  };
  const Case cases[] = {
      {"overall positions 4, 7 and 9",
       MedalRankBy::IndividualResult,
       {{"a", 1, 9}, {"b", 1, 4}, {"c", 1, 7}, {"d", 1, 11}},
       {{Gold, "b"}, {Silver, "c"}, {Bronze, "a"}}},
      {"shared overall position 4 shares gold",
       MedalRankBy::IndividualResult,
       {{"a", 1, 4}, {"b", 1, 4}, {"c", 1, 6}},
       {{Gold, "a"}, {Gold, "b"}, {Bronze, "c"}}},
      {"three share first",
       MedalRankBy::IndividualResult,
       {{"a", 1, 2}, {"b", 1, 2}, {"c", 1, 2}, {"d", 1, 5}},
       {{Gold, "a"}, {Gold, "b"}, {Gold, "c"}}},
      {"places 1, 2, 2",
       MedalRankBy::IndividualResult,
       {{"a", 1, 1}, {"b", 1, 2}, {"c", 1, 2}, {"d", 1, 4}},
       {{Gold, "a"}, {Silver, "b"}, {Silver, "c"}}},
      {"places 1, 2, 3, 3 give four medals",
       MedalRankBy::IndividualResult,
       {{"a", 1, 1}, {"b", 1, 2}, {"c", 1, 3}, {"d", 1, 3}},
       {{Gold, "a"}, {Silver, "b"}, {Bronze, "c"}, {Bronze, "d"}}},
      {"equal weight: more fish first",
       MedalRankBy::TotalWeight,
       {{"a", 1, 1, 12.5, 3}, {"b", 1, 2, 12.5, 5}},
       {{Gold, "b"}, {Silver, "a"}}},
      {"equal weight and fish share",
       MedalRankBy::TotalWeight,
       {{"a", 1, 1, 12.5, 5}, {"b", 1, 2, 12.5, 5}, {"c", 1, 3, 1, 1}},
       {{Gold, "a"}, {Gold, "b"}, {Bronze, "c"}}},
      {"most fish, then weight",
       MedalRankBy::TotalFish,
       {{"a", 1, 1, 9, 4}, {"b", 1, 2, 2, 6}, {"c", 1, 3, 10, 4}},
       {{Gold, "b"}, {Silver, "c"}, {Bronze, "a"}}},
      {"non-entrants win nothing",
       MedalRankBy::IndividualResult,
       {{"a", 1, 1, 0, 0, "T", false}, {"b", 1, 2, 0, 0, "T", true, true}, {"c", 1, 3}},
       {{Gold, "c"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Field f = field(c.entrants);
    const auto medals = computeMedals(medalRules(c.rankBy), f.competition, f.results);
    ASSERT_TRUE(medals);
    ASSERT_EQ(medals->categories.size(), 3u);
    // The entrants are all in category 1, the first key of the table.
    EXPECT_EQ(won(medals->categories[0]), c.expected);
  }
}

// Category 2 has no entrants but keeps its line with 0. Category 7 is not in the table, so
// "unknown" is counted nowhere, and it is not listed as uncategorised either, because it does have
// a category. Someone without a category who never fished is left off that list too.
TEST(ComputeMedals, CategoriesFollowTheTableAndUncategorisedEntrantsAreListed) {
  const Field f = field({{"one", 1, 1},
                         {"three", 3, 2},
                         {"none", std::nullopt, 3},
                         {"unknown", 7, 4},
                         {"noneNeverFished", std::nullopt, 5, 0, 0, "T", false}});
  const auto medals = computeMedals(medalRules(), f.competition, f.results);
  ASSERT_TRUE(medals);
  std::vector<std::string> keys;
  std::vector<int> entrants;
  for (const MedalCategory& category : medals->categories) {
    keys.push_back(category.category);
    entrants.push_back(category.entrants);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(entrants, (std::vector<int>{1, 0, 1}));
  EXPECT_TRUE(medals->categories[1].medallists.empty());
  ASSERT_EQ(medals->uncategorised.size(), 1u);
  EXPECT_EQ(medals->uncategorised[0].anglerId, "none");
}

Team team(std::string id, std::string name, std::optional<std::string> region = std::nullopt) {
  Team made;
  made.id = std::move(id);
  made.name = std::move(name);
  made.region = std::move(region);
  return made;
}

// Writes a line as "Alfa@2", so that a shared position shows as the same number twice.
std::vector<std::string> regionOrder(const MedalResult& medals) {
  std::vector<std::string> out;
  for (const RegionMedals& line : medals.regions)
    out.push_back(line.region + "@" + std::to_string(static_cast<int>(line.position)));
  return out;
}

// By points Charlie's two golds and Bravo's three silvers both make 6, and the golds put Charlie
// ahead without sharing the place. By total medals Bravo leads with 3 against 2. Delta won nothing
// and still gets a line, because regions come from the teams and not from the medals.
TEST(ComputeMedals, TheMedalTableByEachOrder) {
  // Alfa wins one gold, Bravo three silvers, Charlie two golds, Delta nothing.
  const std::vector<Entrant> entrants = {
      {"a1", 1, 1, 0, 0, "ta"}, {"b1", 1, 2, 0, 0, "tb"}, {"b2", 2, 2, 0, 0, "tb"},
      {"b3", 3, 2, 0, 0, "tb"}, {"c2", 2, 1, 0, 0, "tc"}, {"c3", 3, 1, 0, 0, "tc"},
  };
  const std::vector<Team> teams = {team("ta", "Alfa"), team("tb", "Bravo"), team("tc", "Charlie"),
                                   team("td", "Delta")};
  struct Case {
    MedalTableOrder order;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {MedalTableOrder::GoldFirst, {"Charlie@1", "Alfa@2", "Bravo@3", "Delta@4"}},
      {MedalTableOrder::TotalMedals, {"Bravo@1", "Charlie@2", "Alfa@3", "Delta@4"}},
      {MedalTableOrder::Points, {"Charlie@1", "Bravo@2", "Alfa@3", "Delta@4"}},
  };
  for (const Case& c : cases) {
    const Field f = field(entrants, teams);
    const auto medals = computeMedals(medalRules(MedalRankBy::IndividualResult, c.order),
                                      f.competition, f.results);
    ASSERT_TRUE(medals);
    EXPECT_EQ(regionOrder(*medals), c.expected) << static_cast<int>(c.order);
  }
}

// Gauteng A and B each win a gold and merge into one line with 2. Noord and Limpopo share gold in
// category 3, so Vrystaat and Limpopo have equal lines, share place 2 in name order and push
// Wes-Kaap to 4. The angler "free" belongs to a team that does not exist, so that silver reaches
// no region.
TEST(ComputeMedals, RegionsAddUpTeamsOfOneProvinceAndShareEqualLines) {
  const std::vector<Team> teams = {team("ga", "Gauteng A"), team("gb", "Gauteng B"),
                                   team("nr", "Noord", "Vrystaat"), team("lp", "Limpopo"),
                                   team("wk", "Wes-Kaap")};
  const Field f = field({{"x", 1, 1, 0, 0, "ga"},
                         {"y", 2, 1, 0, 0, "gb"},
                         {"z", 3, 1, 0, 0, "nr"},
                         {"w", 3, 1, 0, 0, "lp"},
                         {"free", 2, 2, 0, 0, "none"}},
                        teams);
  const auto medals = computeMedals(medalRules(), f.competition, f.results);
  ASSERT_TRUE(medals);
  EXPECT_EQ(regionOrder(*medals),
            (std::vector<std::string>{"Gauteng@1", "Limpopo@2", "Vrystaat@2", "Wes-Kaap@4"}));
  EXPECT_EQ(medals->regions[0].gold, 2);
  EXPECT_EQ(medals->regions[0].total, 2);
  EXPECT_EQ(medals->regions[3].total, 0);
}

// A negative result puts the left side first. One gold is worth 3 points and three silvers 6, so
// the silvers win by points and by total but lose when gold comes first. Three bronzes match three
// silvers in total, and the silvers then break the tie.
TEST(MedalTableComparator, PointsCountGoldThreeSilverTwoBronzeOne) {
  const RegionMedals gold{"A", 1, 0, 0, 1, 0};
  const RegionMedals silvers{"B", 0, 3, 0, 3, 0};
  EXPECT_LT(medalTableComparator(MedalTableOrder::GoldFirst)(gold, silvers), 0);
  EXPECT_GT(medalTableComparator(MedalTableOrder::TotalMedals)(gold, silvers), 0);
  EXPECT_GT(medalTableComparator(MedalTableOrder::Points)(gold, silvers), 0);
  const RegionMedals sameTotal{"C", 0, 0, 3, 3, 0};
  EXPECT_GT(medalTableComparator(MedalTableOrder::TotalMedals)(sameTotal, silvers), 0);
  EXPECT_EQ(medalTableComparator(MedalTableOrder::Points)(silvers, silvers), 0);
}

}  // namespace
}  // namespace kelvora
