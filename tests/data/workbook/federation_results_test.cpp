// The federation's scoring workbook works out its zone points and merit list by the disabled
// anglers' rules, the rules its section brings into the program: every peg's zone points and
// every angler's points and place that the engine gives the imported competition must be the
// workbook's own.
#include "data/workbook/workbook_import.h"

#include "core/model/built_in_rule_sets.h"
#include "core/model/sections.h"
#include "core/scoring/competition_results.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

namespace kelvora {
namespace {

// The rules an imported competition is stored under: its section's template, fitted to the
// section and division.
RuleSet sectionRules(const Competition& competition) {
  const Section* section = competition.section ? findSection(*competition.section) : nullptr;
  if (!section) return disabledRuleSet();
  const auto& builtIn = builtInRuleSets();
  const auto found = std::find_if(builtIn.begin(), builtIn.end(),
                                  [&](const RuleSet& rules) { return rules.id == section->templateId; });
  EXPECT_NE(found, builtIn.end()) << section->templateId;
  std::optional<std::string_view> division;
  if (competition.division) division = *competition.division;
  return applySectionStructure(found == builtIn.end() ? disabledRuleSet() : *found, *competition.section,
                               division);
}

TEST(FederationResults, EveryPegsAndAnglersPointsAreTheWorkbooks) {
  QFile file(QStringLiteral(KELVORA_FIXTURES_DIR "/workbook/federation_workbook.xlsx"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const auto imported = importTrevanWorkbook(file.readAll());
  const RuleSet rules = sectionRules(imported.competition);
  ASSERT_EQ(rules.id, "trevan-disabled");
  const CompetitionResults results = computeResults(rules, imported.competition);

  for (const auto& [day, slots] : results.slots) {
    const auto& workbookPegs = imported.results.zonePoints.at(day);
    for (const SlotResult& slot : slots) {
      SCOPED_TRACE("day " + std::to_string(day) + " peg " + slot.peg);
      const double* expected = workbookPegs.find(slot.peg);
      ASSERT_NE(expected, nullptr);
      EXPECT_EQ(slot.zonePoints, *expected);
    }
  }

  ASSERT_EQ(results.anglers.size(), imported.results.anglers.size());
  for (const AnglerResult& angler : results.anglers) {
    SCOPED_TRACE(angler.anglerId);
    const WorkbookAnglerFigures* expected = imported.results.anglers.find(angler.anglerId);
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(angler.totalPoints, expected->points);
    EXPECT_EQ(angler.position, expected->position);
    EXPECT_EQ(angler.totalFish, expected->fish);
    EXPECT_EQ(angler.totalWeightKg, expected->weightKg);
  }
}

}  // namespace
}  // namespace kelvora
