// What the teams tab derives from a record: its optional columns, each team's lines and
// substitute choices, and what a pick of the two day fields stores.
#include "ui/screens/teams/teams_model.h"

#include "core/model/built_in_rule_sets.h"
#include "core/scoring/poc_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kelvora {
namespace {

// The name is the id, so expected lists can be read off the ids. The team is fixed to "t", the one
// the tests ask about, and a null zone makes a reserve.
Angler member(const std::string& id, Nullable<std::string> zone) {
  Angler angler;
  angler.id = id;
  angler.name = id;
  angler.teamId = "t";
  angler.startZone = std::move(zone);
  return angler;
}

struct ColumnsCase {
  const char* name;
  std::optional<std::string> section;
  std::string_view rules;
  // A plain function pointer, so a case can only pass a lambda without captures. It changes the
  // case's own copy of the rules.
  void (*adjust)(RuleSet&);
  TeamsColumns expected;
  bool region;
};

TEST(TeamsColumnsTest, OptionalColumnsFollowSectionAndRules) {
  const auto none = [](RuleSet&) {};
  const ColumnsCase cases[] = {
      {"seniors: sex only", "seniors", kBankRuleSetId, none, {false, true, false, false, true, true}, false},
      {"juniors: age only", "juniors", kBankRuleSetId, none, {true, false, false, false, true, true}, false},
      {"lady masters: both", "ladyMasters", kBankRuleSetId, none, {true, true, false, false, true, true}, false},
      {"no section: loans still", std::nullopt, kBankRuleSetId, none, {false, false, false, false, true, true}, false},
      {"games: no loans", "games", kBankRuleSetId, none, {false, false, false, false, true, false}, false},
      {"disabled: handicaps and region", "disabled", kDisabledRuleSetId, none, {false, false, true, true, true, true}, true},
      {"categories without medals: column, no region", "disabled", kDisabledRuleSetId,
       [](RuleSet& r) {
         // Without medals the region field goes. The category column stays because category 2 now
         // has a handicap other than zero; the next case leaves the categories at zero and loses
         // the column too.
         r.medals.reset();
         r.handicaps.category.set("2", -0.1);
       },
       {false, false, true, true, true, true}, false},
      {"zero categories without medals: neither", "disabled", kDisabledRuleSetId,
       [](RuleSet& r) { r.medals.reset(); }, {false, false, true, false, true, true}, false},
      {"no PoC bonus", "seniors", kBankRuleSetId, [](RuleSet& r) { r.team.bonus.label = "Bonus"; },
       {false, true, false, false, false, true}, false},
  };
  for (const ColumnsCase& c : cases) {
    // Copies the built-in rule set, so one case's changes don't reach the next.
    RuleSet rules = *findBuiltInRuleSet(c.rules);
    c.adjust(rules);
    Competition competition;
    competition.section = c.section;
    EXPECT_EQ(teamsColumns(rules, competition), c.expected) << c.name;
    EXPECT_EQ(showsRegionField(rules), c.region) << c.name;
  }
  // Five columns are fixed and the six optional ones add one each when all are on: 5 + 6 = 11.
  EXPECT_EQ((TeamsColumns{true, true, true, true, true, true}).count(), 11);
  EXPECT_EQ(TeamsColumns{}.count(), 5);
}

// The zones and kinds of a team's lines, as "A+" (an angler), "A-" (an empty line), "R" (a
// reserve) and "r" (the add-reserve line).
std::vector<std::string> shape(const std::vector<TeamLine>& lines) {
  std::vector<std::string> out;
  for (const TeamLine& line : lines) {
    // Each kind adds exactly one entry and the order is kept, so a comparison checks the order of
    // the lines as well as their number.
    switch (line.kind) {
      case TeamLine::Kind::angler: out.push_back(line.zone + "+"); break;
      case TeamLine::Kind::addAngler: out.push_back(line.zone + "-"); break;
      case TeamLine::Kind::reserve: out.push_back("R"); break;
      case TeamLine::Kind::addReserve: out.push_back("r"); break;
    }
  }
  return out;
}

struct LinesCase {
  const char* name;
  int anglersPerTeam;
  int reserves;
  std::vector<Angler> anglers;
  std::vector<std::string> expected;
};

TEST(TeamLinesTest, ZonesGetTheirRowsAndReservesFollow) {
  const std::vector<std::string> zones{"A", "B", "C"};
  // Rows per zone are the team's anglers divided by the zones: 6 / 3 gives two, 3 / 3 gives one.
  // Unfilled rows become "-" lines, while a crowded zone lists everyone in it, as with three
  // anglers in B. "G" isn't one of the zones, so that angler counts as a reserve. The add-reserve
  // line appears while there are fewer reserves than allowed: one of two shows it, three of two
  // doesn't, and nobody is dropped.
  const LinesCase cases[] = {
      {"two per peg: two rows a zone", 6, 1, {member("1", "A")}, {"A+", "A-", "B-", "B-", "C-", "C-", "r"}},
      {"one per peg: one row a zone", 3, 0, {member("1", "B")}, {"A-", "B+", "C-"}},
      {"three in B at one per peg", 3, 0, {member("1", "B"), member("2", "B"), member("3", "B")},
       {"A-", "B+", "B+", "B+", "C-"}},
      {"unknown, empty and null zones are reserves", 3, 2,
       {member("1", "G"), member("2", ""), member("3", nullptr), member("4", "C")},
       {"A-", "B-", "C+", "R", "R", "R"}},
      {"add-reserve while short", 3, 2, {member("1", nullptr)}, {"A-", "B-", "C-", "R", "r"}},
  };
  for (const LinesCase& c : cases) {
    RuleSet rules = defaultRuleSet();
    rules.structure.zones = zones;
    rules.structure.anglersPerTeam = c.anglersPerTeam;
    rules.structure.reserves = c.reserves;
    Competition competition;
    competition.anglers = c.anglers;
    EXPECT_EQ(shape(teamLines(rules, competition, "t")), c.expected) << c.name;
  }
}

TEST(TeamLinesTest, SubstituteChoicesNameEachAnglerAndEachOpenPlace) {
  RuleSet rules = defaultRuleSet();
  rules.structure.zones = {"A", "B"};
  rules.structure.anglersPerTeam = 4;
  Competition competition;
  competition.anglers = {member("1", "A"), member("2", "A"), member("3", "B"), member("r", nullptr)};
  // An angler without a name must still be offered as a choice, with the id to tell who is meant.
  competition.anglers[2].name = "";
  // Four anglers over two zones make two places each. A is full and gives two names; B has one
  // angler and one open place, which has no id.
  const std::vector<SubstituteOption> expected{
      {"A", "1", "1"}, {"A", "2", "2"}, {"B", "3", ""}, {"B", std::nullopt, ""}};
  EXPECT_EQ(substituteOptions(rules, competition, "t"), expected);

  // "r" takes the place of "3" in B, so "3" loses the zone and becomes a reserve.
  substituteForCompetition(competition, "r", expected[2]);
  EXPECT_EQ(competition.anglers[3].startZone, Nullable<std::string>("B"));
  EXPECT_TRUE(competition.anglers[2].startZone.isNull());
  // The open place has no one to displace: "3" goes back into B and "r" stays there, which fills
  // both places.
  substituteForCompetition(competition, "3", expected[3]);
  EXPECT_EQ(competition.anglers[2].startZone, Nullable<std::string>("B"));
  EXPECT_EQ(competition.anglers[3].startZone, Nullable<std::string>("B"));
}

struct DaysCase {
  const char* name;
  DayPick picked;
  DayPick shown;
  DatesOutcome::Store store;
};

TEST(PickDaysTest, TheLastDayNeverComesBeforeTheFirst) {
  using S = DatesOutcome::Store;
  // A last day that is missing or too early is raised to the first: 2025-03-05 with 2025-03-01
  // gives 2025-03-05 twice. A last day alone stays on show but stores nothing, and clearing both
  // removes what was stored.
  const DaysCase cases[] = {
      {"both in order", {"2025-03-01", "2025-03-02"}, {"2025-03-01", "2025-03-02"}, S::set},
      {"first only: last follows", {"2025-03-01", std::nullopt}, {"2025-03-01", "2025-03-01"}, S::set},
      {"last before first", {"2025-03-05", "2025-03-01"}, {"2025-03-05", "2025-03-05"}, S::set},
      {"last only: nothing stored", {std::nullopt, "2025-03-01"}, {std::nullopt, "2025-03-01"}, S::nothing},
      {"both cleared", {}, {}, S::remove},
  };
  for (const DaysCase& c : cases) {
    const DatesOutcome out = pickDays(c.picked, Language::en);
    EXPECT_EQ(out.shown, c.shown) << c.name;
    EXPECT_EQ(out.store, c.store) << c.name;
    // The stored text must read back as the same two days. The other outcomes have no dates to
    // read.
    if (out.store == S::set) {
      EXPECT_EQ(daysOfDates(out.dates), c.shown) << c.name << ": " << out.dates;
    }
  }
  // Dates written as free text, or not there at all, give two empty days and no error.
  EXPECT_EQ(daysOfDates(std::string("somewhere in March")), DayPick{});
  EXPECT_EQ(daysOfDates(std::nullopt), DayPick{});
}

TEST(TeamsEditsTest, RemovingATeamTakesOnlyItsAnglers) {
  Competition competition;
  addTeam(competition, "t", "A");
  addTeam(competition, "u", "B");
  addAngler(competition, "1", "t", "A");
  // Angler "2" is in zone A like angler "1" but in the other team, so the removal must go by team
  // and not by zone.
  addAngler(competition, "2", "u", "A");
  addAngler(competition, "3", "t", nullptr);
  EXPECT_TRUE(competition.anglers[2].startZone.isNull());
  EXPECT_TRUE(competition.anglers[2].helperRating.isNull());
  // Takes the team together with its anglers "1" and "3", the one without a zone included.
  removeTeam(competition, "t");
  ASSERT_EQ(competition.teams.size(), 1u);
  EXPECT_EQ(competition.teams[0].id, "u");
  ASSERT_EQ(competition.anglers.size(), 1u);
  EXPECT_EQ(competition.anglers[0].id, "2");
}

}  // namespace
}  // namespace kelvora
