#include "core/scoring/poc_rules.h"

#include "core/scoring/competition_results.h"
#include "support/scoring_builders.h"
#include "support/scoring_fixtures.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kelvora {
namespace {

TEST(PocRules, RequiredAnglersBySectionThenTeamSize) {
  struct Case {
    std::optional<std::string> section;
    std::optional<std::string> division;
    std::optional<std::string> level;
    int teamSize;
    std::string label;
    std::optional<int> required;
  };
  const Case cases[] = {
      {"seniors", "B", "President", 5, "POC", 2},
      {"seniors", "C", "President", 12, "POC", 2},  // no president entry for C: team size
      {"seniors", "C", "PRESIDENT", 5, "POC", std::nullopt},
      {"seniors", "C", "Premier", 5, "POC", 2},
      {"masters", "C", "Premier", 12, "POC", 0},  // 0 wins over the team-size table
      {"ladies", "C", std::nullopt, 8, "POC", 1},
      {"ladies", "A&B", std::nullopt, 5, "poc bonus", 1},
      {"juniors", std::nullopt, std::nullopt, 5, "Poc", 2},  // no division counts as A
      {"juniors", "", std::nullopt, 5, "Poc", 2},
      {"feeder", "A", std::nullopt, 6, "PoC", 2},
      {"feeder", "A", std::nullopt, 6, "", std::nullopt},
      {"disabled", std::nullopt, std::nullopt, 6, "POC", std::nullopt},
      {"games", "A", std::nullopt, 12, "POC", std::nullopt},
      {"seniors", "D", std::nullopt, 5, "POC", std::nullopt},
      {"seniors", "D", std::nullopt, 4, "POC", 1},
      {std::nullopt, std::nullopt, std::nullopt, 12, "POC", 2},
  };
  for (const Case& c : cases) {
    Competition competition;
    competition.section = c.section;
    competition.division = c.division;
    competition.level = c.level;
    RuleSet rules = test::bankRules();
    rules.structure.anglersPerTeam = c.teamSize;
    rules.team.bonus.label = c.label;
    EXPECT_EQ(requiredPocAnglers(competition, rules), c.required)
        << c.section.value_or("-") << " " << c.division.value_or("-") << " " << c.teamSize;
  }
}

// Team t1 with PoC anglers p1 and p2 (start zones), a PoC reserve pr, non-PoC n1 and reserve r;
// seniors division A needs 2.
struct PocTeam {
  RuleSet rules = test::bankRules();
  Competition competition;

  PocTeam() {
    competition.section = "seniors";
    competition.division = "A";
    competition.teams = {test::makeTeam("t1"), test::makeTeam("t2")};
    competition.anglers = {test::makeAngler("p1", "t1", "A"), test::makeAngler("p2", "t1", "B"),
                           test::makeReserve("pr", "t1"), test::makeAngler("n1", "t1", "C"),
                           test::makeReserve("r", "t1"), test::makeAngler("q1", "t2", "A")};
    for (const int i : {0, 1, 2, 5}) competition.anglers[static_cast<std::size_t>(i)].poc = true;
    CompetitionDay day = test::makeDay(1, {test::makeSubZone(
                                              "A", 1,
                                              {test::anglerSlot("A1L", "p1"), test::anglerSlot("A1R", "p2"),
                                               test::anglerSlot("A2L", "n1"), test::anglerSlot("A2R", "q1")})});
    competition.days.push_back(day);
  }

  void substitute(const std::string& angler, const std::string& reserve) {
    CompetitionDay& day = competition.days[0];
    if (!day.substitutes) day.substitutes.emplace();
    day.substitutes->set(angler, reserve);
    for (Slot& slot : day.subZones[0].slots)
      if (slot.anglerId == angler) slot.anglerId = reserve;
  }
};

TEST(PocRules, TheBonusFollowsThePocAnglersOnThePegsUnlessSetByHand) {
  PocTeam team;
  const CompetitionDay& day = team.competition.days[0];
  EXPECT_EQ(pocAnglersOnPegs(team.competition, day, "t1"), 2);
  EXPECT_TRUE(teamGetsBonus(team.competition, team.rules, day, "t1"));
  EXPECT_FALSE(teamGetsBonus(team.competition, team.rules, day, "t2"));  // one PoC angler

  team.competition.days[0].teamBonus.set("t1", false);
  team.competition.days[0].teamBonus.set("t2", true);
  EXPECT_FALSE(teamGetsBonus(team.competition, team.rules, team.competition.days[0], "t1"));
  EXPECT_TRUE(teamGetsBonus(team.competition, team.rules, team.competition.days[0], "t2"));

  // The bonus reaches the team's day: as many points as teams.
  const CompetitionResults results = computeResults(team.rules, team.competition);
  EXPECT_EQ(results.teams[0].days[0].bonus, 0);
  EXPECT_EQ(results.teams[1].days[0].bonus, 2);

  // A PoC reserve on a PoC angler's peg keeps the count; a non-PoC one lowers it.
  PocTeam swapped;
  swapped.substitute("p2", "pr");
  EXPECT_EQ(pocAnglersOnPegs(swapped.competition, swapped.competition.days[0], "t1"), 2);
  swapped.substitute("p1", "r");
  EXPECT_FALSE(teamGetsBonus(swapped.competition, swapped.rules, swapped.competition.days[0], "t1"));
}

TEST(PocRules, SubstitutionWarningsAndAveragedAnglers) {
  PocTeam team;
  team.substitute("p1", "r");   // a PoC angler replaced while the team has exactly 2
  team.substitute("n1", "pr");  // a PoC reserve for a non-PoC angler: averaged, no warning
  EXPECT_EQ(pocSubstitutionWarnings(team.competition, team.rules),
            (std::vector<PocSubstitution>{{1, "p1", "r", 2}}));
  EXPECT_EQ(pocAveragedAnglers(team.competition, team.rules),
            (std::set<std::string, std::less<>>{"n1", "p1", "pr", "r"}));

  // A third PoC angler with a start zone spares one.
  team.competition.anglers[3].poc = true;
  EXPECT_TRUE(pocSubstitutionWarnings(team.competition, team.rules).empty());

  // Disabled anglers: no automatic bonus and no warnings, but still averaged.
  team.competition.anglers[3].poc = false;
  team.competition.section = "disabled";
  EXPECT_TRUE(pocSubstitutionWarnings(team.competition, team.rules).empty());
  EXPECT_EQ(pocAveragedAnglers(team.competition, team.rules).size(), 4u);

  // Without a PoC bonus nobody is averaged.
  team.rules.team.bonus.label = "Bonus";
  EXPECT_TRUE(pocAveragedAnglers(team.competition, team.rules).empty());
}

}  // namespace
}  // namespace kelvora
