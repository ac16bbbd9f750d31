// A change of a competition's rules lays its days out again only when a field the layout reads
// changed: the workbook's own layout, which no rule set gives, and so its results stay through
// every other edit of the rules.
#include "ui/screens/competition/competition_document.h"

#include "core/draw/day_layout.h"
#include "core/model/built_in_rule_sets.h"
#include "core/model/rule_validation.h"
#include "data/workbook/workbook_import.h"
#include "ui/screens/list/competition_list_entries.h"

#include <QFile>

#include <gtest/gtest.h>

#include <string>

namespace kelvora {
namespace {

// The federation workbook as the competitions list imports it.
CompetitionRecord importedWorkbook() {
  QFile file(QStringLiteral(KELVORA_FIXTURES_DIR "/workbook/federation_workbook.xlsx"));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  WorkbookImport imported = importTrevanWorkbook(file.readAll());
  return recordFromImport(std::move(imported.competition), QStringLiteral("federation.xlsx"),
                          offeredRuleSets({}), "", "workbook", "2025-04-14T18:00:00.000Z");
}

using RulesEdit = void (*)(RuleSet&);

struct RulesEditCase {
  const char* field;
  RulesEdit edit;
  bool relays;  // a field the layout reads
  bool scores;  // a field the results read
};

const RulesEditCase kRulesEdits[] = {
    {"version", [](RuleSet& r) { r.version += "b"; }, false, false},
    {"name", [](RuleSet& r) { r.name += " (club)"; }, false, false},
    {"notes", [](RuleSet& r) { r.notes = "Read at the briefing."; }, false, false},
    {"effective from", [](RuleSet& r) { r.effectiveFrom = "2026-01-01"; }, false, false},
    {"session hours", [](RuleSet& r) { r.structure.sessionHours = 6; }, false, false},
    {"reserves", [](RuleSet& r) { r.structure.reserves = 2; }, false, false},
    {"points per fish", [](RuleSet& r) { r.catchRules.pointsPerFish = 20; }, false, true},
    {"points per kilogram", [](RuleSet& r) { r.catchRules.pointsPerKg = 12.5; }, false, true},
    {"filler keeps the handicap", [](RuleSet& r) { r.structure.fillerKeepsHandicap = true; }, false, true},
    {"team bonus label", [](RuleSet& r) { r.team.bonus.label = "Bonus"; }, false, false},
    {"days", [](RuleSet& r) { r.structure.days = 4; r.structure.rotation = {0, 2, 4, 1}; }, true, true},
    {"zones", [](RuleSet& r) { r.structure.zones = {"A", "B", "C", "D", "E"}; r.structure.anglersPerTeam = 5; }, true, true},
    {"anglers per team", [](RuleSet& r) { r.structure.anglersPerTeam = 12; }, true, true},
    {"rotation", [](RuleSet& r) { r.structure.rotation = {0, 1, 2}; }, true, true},
    {"pegs per sub-zone", [](RuleSet& r) { r.structure.maxSubZoneSize = 3; }, true, true},
    {"short sub-zones", [](RuleSet& r) { r.structure.shortSubZone = ShortSubZone::FewerPegs; }, true, true},
    {"draw kind", [](RuleSet& r) { r.structure.draw = DrawMethod::Feeder; }, true, true},
};

TEST(RulesChangeLayout, OnlyFieldsTheLayoutReadsLayTheDaysOutAgain) {
  const CompetitionRecord imported = importedWorkbook();
  ASSERT_TRUE(validateRuleSet(imported.rules).empty());
  // The workbook's own layout is not the one its rules give, which is what an edit must keep.
  ASSERT_FALSE(fitDaysToRules(imported.rules, imported.competition) == imported.competition);
  const CompetitionResults results = resultsOf(imported);

  for (const RulesEditCase& c : kRulesEdits) {
    SCOPED_TRACE(c.field);
    RuleSet rules = imported.rules;
    c.edit(rules);
    ASSERT_TRUE(validateRuleSet(rules).empty());
    DayLayoutRules laidOutBy = dayLayoutRules(imported.rules);
    const CompetitionRecord next = withRules(imported, rules, laidOutBy);
    EXPECT_TRUE(next.rules == rules);
    EXPECT_TRUE(laidOutBy == dayLayoutRules(rules));
    const Competition& expected =
        c.relays ? fitDaysToRules(rules, imported.competition) : imported.competition;
    EXPECT_TRUE(next.competition == expected);
    if (!c.scores) {
      EXPECT_TRUE(resultsOf(next) == results);
    }
  }
}

// The days follow the rules they were last fitted to, not merely the last rules: a layout field
// changed while the rules had issues still counts once they are sound again.
TEST(RulesChangeLayout, AFieldChangedWhileTheRulesHadIssuesCountsWhenTheyAreSound) {
  const CompetitionRecord imported = importedWorkbook();
  for (const bool pegsChanged : {false, true}) {
    SCOPED_TRACE(pegsChanged ? "pegs per sub-zone changed meanwhile" : "nothing else changed");
    DayLayoutRules laidOutBy = dayLayoutRules(imported.rules);
    RuleSet rules = imported.rules;
    rules.name.clear();
    CompetitionRecord next = withRules(imported, rules, laidOutBy);
    if (pegsChanged) {
      rules.structure.maxSubZoneSize = 3;
      next = withRules(next, rules, laidOutBy);
    }
    EXPECT_TRUE(next.competition == imported.competition);
    rules.name = imported.rules.name;
    next = withRules(next, rules, laidOutBy);
    EXPECT_TRUE(next.competition == (pegsChanged ? fitDaysToRules(rules, imported.competition)
                                                 : imported.competition));
  }
}

}  // namespace
}  // namespace kelvora
