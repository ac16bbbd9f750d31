/*
 * Checks how a section and division shape a rule set, and how competitions are named and
 * classified. applySectionStructure is compared field by field where it fits a built-in set and as
 * a whole where it must return the set unchanged. The rest works on text: section names parsed
 * into an id and a division, labels and titles joined from the parts that are present, and level
 * names tested for certain words.
 */
#include "core/model/sections.h"
#include "core/model/built_in_rule_sets.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvora {
namespace {

// The id has to name a built-in set, since the result is dereferenced at once.
const RuleSet& builtIn(std::string_view id) { return *findBuiltInRuleSet(id); }

TEST(Sections, ApplySectionStructureFitsTheTemplate) {
  struct Case {
    const char* note;
    std::string_view rules;
    const char* section;
    std::optional<std::string_view> division;
    int anglers;
    std::vector<std::string> zones;
    std::vector<int> rotation;
    double sessionHours;
  };
  const std::vector<std::string> aToD{"A", "B", "C", "D"};
  const std::vector<std::string> aToF{"A", "B", "C", "D", "E", "F"};
  // Zones divide the team evenly: two anglers a zone in the trevan-bank rows (8 on 4, 12 on 6),
  // one in the trevan-feeder rows. Offsets may reach past the zones: {0, 2, 4} on the three zones
  // of u13 comes to 0, 2, 1. The bank rows have 8 session hours, except u13 with 6.
  const Case cases[] = {
      {"masters C&D: eight", "trevan-bank", "masters", "C&D", 8, aToD, {0, 2, 1}, 8},
      {"masters A: twelve", "trevan-bank", "masters", "A", 12, aToF, {0, 2, 4}, 8},
      {"feeder B&C: five",
       "trevan-feeder",
       "feeder",
       "B&C",
       5,
       {"A", "B", "C", "D", "E"},
       {0, 2},
       5},
      {"feeder without division: six", "trevan-feeder", "feeder", std::nullopt, 6, aToF, {0, 3}, 5},
      {"feeder C: four", "trevan-feeder", "feeder", "C", 4, aToD, {0, 2}, 5},
      {"u13 sets its session hours", "trevan-bank", "u13", "A", 6, {"A", "B", "C"}, {0, 2, 4}, 6},
      {"young ladies: four", "trevan-bank", "youngLadies", "B", 4, {"A", "B"}, {0, 1, 2}, 8},
  };
  for (const auto& c : cases) {
    const RuleSet fitted = applySectionStructure(builtIn(c.rules), c.section, c.division);
    EXPECT_EQ(fitted.structure.anglersPerTeam, c.anglers) << c.note;
    EXPECT_EQ(fitted.structure.zones, c.zones) << c.note;
    EXPECT_EQ(fitted.structure.rotation, c.rotation) << c.note;
    EXPECT_EQ(fitted.structure.sessionHours, c.sessionHours) << c.note;
    // Only the structure changes.
    EXPECT_EQ(fitted.catchRules, builtIn(c.rules).catchRules) << c.note;
  }
}

TEST(Sections, ApplySectionStructureLeavesOtherRulesAlone) {
  RuleSet library = defaultRuleSet();
  // A changed id is enough for the set to be left alone, though its content is still the bank
  // set's.
  library.id = "club-rules";
  EXPECT_EQ(applySectionStructure(library, "seniors", "A"), library);
  // The seniors section works on the bank set, as the next test shows, but leaves the feeder set
  // unchanged.
  EXPECT_EQ(applySectionStructure(builtIn("trevan-feeder"), "seniors", "A"),
            builtIn("trevan-feeder"));
  EXPECT_EQ(applySectionStructure(defaultRuleSet(), "nobody", "A"), defaultRuleSet());
  EXPECT_EQ(applySectionStructure(disabledRuleSet(), "disabled", std::nullopt), disabledRuleSet());
}

TEST(Sections, ARotationOfTheWrongLengthBecomesAFixedShift) {
  RuleSet twoDays = defaultRuleSet();
  // Only the days change, so a three-day rotation no longer fits and steps of 2 take its place:
  // two days give 0, 2, and four days on the four zones of masters C make 0, 2, 4, 6 and so 0, 2,
  // 0, 2.
  twoDays.structure.days = 2;
  EXPECT_EQ(applySectionStructure(twoDays, "seniors", "A").structure.rotation, (std::vector{0, 2}));

  RuleSet fourDays = defaultRuleSet();
  fourDays.structure.days = 4;
  EXPECT_EQ(applySectionStructure(fourDays, "masters", "C").structure.rotation,
            (std::vector{0, 2, 0, 2}));
}

TEST(Sections, ParseSectionName) {
  struct Case {
    const char* text;
    std::optional<ParsedSectionName> expected;
  };
  // Apart from blanks at the ends, the whole text has to match, with a space before the division
  // and the division in capitals. So "Meesters a" and "MeestersA" give nothing, and "Feeder
  // Meesters" isn't cut down to masters.
  const Case cases[] = {
      {"Meesters A", ParsedSectionName{"masters", "A"}},
      {"Meesters, Dames B&C", ParsedSectionName{"ladyMasters", "B&C"}},
      {"Dames Meesters C&D", ParsedSectionName{"ladyMasters", "C&D"}},
      {"Feeder Meesters", ParsedSectionName{"feederMasters", std::nullopt}},
      {"  Senior D  ", ParsedSectionName{"seniors", "D"}},
      {"O/13 A&B", ParsedSectionName{"u13", "A&B"}},
      {"VELDRA Spele", ParsedSectionName{"games", std::nullopt}},
      {"Meesters a", std::nullopt},
      {"Juniors (O/19) A", std::nullopt},
      {"MeestersA", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseSectionName(c.text), c.expected) << c.text;
}

TEST(Sections, LabelsAndTitles) {
  Competition competition;
  EXPECT_EQ(sectionLabel(competition, "af"), "");
  competition.level = "Premier";
  EXPECT_EQ(sectionLabel(competition, "af"), "Premier");
  competition.section = "masters";
  competition.division = "A";
  EXPECT_EQ(sectionLabel(competition, "af"), "Meesters A · Premier");
  competition.section = "u13";
  competition.level.reset();
  EXPECT_EQ(sectionLabel(competition, "en"), "U13 (Penkoppe) A");

  CompetitionDetails details;
  EXPECT_EQ(competitionTitle(details, "af"), "");
  details.level = " Premier ";
  details.section = "masters";
  details.division = "A";
  details.dates = "05-07 April 2025";
  // The title trims the level and puts it first, where the label puts it last. Parts that aren't
  // set take their separator with them.
  EXPECT_EQ(competitionTitle(details, "af"), "Premier · Meesters A · 05-07 April 2025");
  details.level.reset();
  details.division.reset();
  EXPECT_EQ(competitionTitle(details, "en"), "Masters · 05-07 April 2025");
}

TEST(Sections, LevelWordsClassifyACompetition) {
  struct Case {
    std::optional<std::string> level;
    bool president, entryChecks, trials, national;
  };
  // Words are found inside the level whatever their case. The flags overlap: "Presidentsbeker"
  // also gets the entry checks and counts as national, while of the two trials rows only
  // "Nasionale Proewe" is national.
  const Case cases[] = {
      {std::nullopt, false, false, false, false},
      {"Nasionale Proewe", false, false, true, true},
      {"Junior TRIALS", false, false, true, false},
      {"Presidentsbeker", true, true, false, true},
      {"premier", false, true, false, true},
      {"SA Kampioenskappe", false, false, false, true},
      {"Klub", false, false, false, false},
  };
  for (const auto& c : cases) {
    const auto name = c.level.value_or("(none)");
    EXPECT_EQ(levelNamesPresident(c.level), c.president) << name;
    EXPECT_EQ(levelNamesPremierOrPresident(c.level), c.entryChecks) << name;
    EXPECT_EQ(levelNamesTrials(c.level), c.trials) << name;
    EXPECT_EQ(levelNamesNationalChampionship(c.level), c.national) << name;
    Competition competition;
    competition.level = c.level;
    EXPECT_EQ(isTrials(competition), c.trials) << name;
  }
}

}  // namespace
}  // namespace kelvora
