/*
 * Takes the premier, stress and feeder fields of the shared fixtures and checks them in two ways.
 * The first test looks in the fields, and in results computed from one of them, for the features
 * they must contain; the second scores each field with and without team results and compares the
 * two.
 */
#include "core/scoring/competition_results.h"
#include "core/scoring/individual_results.h"
#include "core/scoring/poc_rules.h"

#include "support/scoring_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace kelvora {
namespace {

// The benchmark fields must hold what they claim, or their figures mean nothing.
TEST(GeneratedFields, HoldTheFeaturesTheBenchmarksMeasure) {
  const test::Field premier = test::premierField();
  EXPECT_EQ(premier.competition.anglers.size(), 8u * 13u);
  EXPECT_EQ(test::slotCount(premier.competition), 8 * 12 * 3);

  const test::Field stress = test::stressField();
  const Competition& c = stress.competition;
  EXPECT_EQ(c.teams.size(), 60u);
  EXPECT_EQ(c.days.size(), 4u);
  bool fillers = false;
  bool groups = false;
  bool takeovers = false;
  for (const CompetitionDay& day : c.days) {
    // The takeovers map is optional, and a missing map counts the same as an empty one. The flags
    // are OR-ed over the days, so one day with the feature is enough.
    takeovers = takeovers || (day.takeovers && !day.takeovers->empty());
    for (const auto& [id, entry] : day.catches) groups = groups || entry.groups.has_value();
    for (const SubZone& subZone : day.subZones)
      for (const Slot& slot : subZone.slots) fillers = fillers || slot.kind == SlotKind::Filler;
  }
  EXPECT_TRUE(fillers);
  EXPECT_TRUE(groups);
  EXPECT_TRUE(takeovers);
  EXPECT_FALSE(pocSubstitutionWarnings(c, stress.rules).empty());
  EXPECT_FALSE(pocAveragedAnglers(c, stress.rules).empty());

  // Feeder teams short of an angler are charged for the sector they hold a peg in.
  const test::Field feeder = test::feederField();
  const CompetitionResults results = computeResults(feeder.rules, feeder.competition);
  const double charge = static_cast<double>(feeder.competition.teams.size()) + 1;
  int charged = 0;
  for (const TeamResult& team : results.teams) {
    double slotPoints = 0;
    for (const SlotResult& slot : results.slots.at(1))
      if (slot.teamId == team.teamId) slotPoints += slot.zonePoints;
    // With N teams the charge is N + 1: among 10 teams, one with 30 points from its pegs must show
    // 41. The match is exact, so a team charged twice would not count here.
    if (team.days[0].zonePoints == slotPoints + charge) ++charged;
  }
  EXPECT_GT(charged, 0);
}

// The tables over many championships leave the team results out; nothing else may change.
TEST(GeneratedFields, ResultsWithoutTeamsDifferOnlyInTheTeams) {
  for (const test::Field& field :
       {test::premierField(), test::stressField(), test::feederField()}) {
    CompetitionResults full = computeResults(field.rules, field.competition);
    const CompetitionResults individual = computeIndividualResults(field.rules, field.competition);
    // Without teams in the full results, clearing them below would prove nothing.
    EXPECT_FALSE(full.teams.empty()) << field.name;
    EXPECT_TRUE(individual.teams.empty()) << field.name;
    full.teams.clear();
    EXPECT_TRUE(full == individual) << field.name;
  }
}

}  // namespace
}  // namespace kelvora
