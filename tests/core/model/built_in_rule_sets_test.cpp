/*
 * Pins the built-in rule sets: their order and ids, that they pass validation, and that each
 * survives being written to a rules file and read back. The written text is also compared with a
 * stored file, so an unintended change of content or format is noticed. A second test states how
 * the sets differ from one another.
 */
#include "core/model/built_in_rule_sets.h"
#include "core/model/rule_validation.h"
#include "core/model/rules_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace kelvora {
namespace {

std::string fixturePath(const std::string& id) {
  // Appended in place: GCC 12 misreads the chained temporaries as an overflow.
  std::string path = KELVORA_FIXTURES_DIR "/model/";
  path += id;
  path += ".kvrules";
  return path;
}

// Opened as binary so that line ends are compared as stored. A file that cannot be opened gives an
// empty text, and the comparison then fails.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(BuiltInRuleSets, ComeInOrderAreSoundAndSurviveTheirFile) {
  const auto& sets = builtInRuleSets();
  ASSERT_EQ(sets.size(), 3u);
  EXPECT_EQ(sets[0].id, "trevan-bank");
  EXPECT_EQ(sets[1].id, "trevan-disabled");
  EXPECT_EQ(sets[2].id, "trevan-feeder");
  // Addresses are compared, not values: the accessors must return the elements of the list itself,
  // not copies.
  EXPECT_EQ(&defaultRuleSet(), &sets[0]);
  EXPECT_EQ(&disabledRuleSet(), &sets[1]);
  EXPECT_EQ(findBuiltInRuleSet("trevan-feeder"), &sets[2]);
  EXPECT_EQ(findBuiltInRuleSet("club"), nullptr);

  for (const auto& set : sets) {
    EXPECT_TRUE(validateRuleSet(set).empty()) << set.id;
    const std::string text = rulesFileText(set);
    // Parsing back is checked apart from the stored file, so a field missing from the text is
    // found even if the stored file lacks it too.
    EXPECT_EQ(parseRulesFile(text), set) << set.id;
    // KELVORA_WRITE_FIXTURES=1 rewrites the expected files after a deliberate change.
    if (std::getenv("KELVORA_WRITE_FIXTURES")) std::ofstream(fixturePath(set.id)) << text;
    EXPECT_EQ(text, readFile(fixturePath(set.id))) << set.id;
  }
}

TEST(BuiltInRuleSets, BankIsTheDisabledSetWithItsOwnTeamsPenaltyAndNoMedals) {
  const RuleSet& bank = defaultRuleSet();
  const RuleSet& disabled = disabledRuleSet();
  EXPECT_EQ(bank.catchRules, disabled.catchRules);
  EXPECT_EQ(bank.zonePlacing, disabled.zonePlacing);
  EXPECT_EQ(bank.structure.zones, disabled.structure.zones);
  EXPECT_EQ(bank.structure.rotation, disabled.structure.rotation);
  EXPECT_EQ(bank.structure.anglersPerTeam, 12);
  EXPECT_EQ(disabled.structure.anglersPerTeam, 6);
  EXPECT_TRUE(bank.individual.standardPenalty.teamsInZone);
  // The key itself must be absent from the bank set, not merely hold a disabled value.
  EXPECT_FALSE(bank.toJson().contains("medals"));
  EXPECT_TRUE(disabled.medalsEnabled());
  EXPECT_TRUE(bank.handicaps.helperRating.empty());

  // A copy is the caller's own: changing it leaves the constants alone.
  RuleSet copy = bank;
  // Species and groups are nested lists, so a copy that shared them would change the constants for
  // later tests in the same run.
  copy.catchRules.species[0].name = "changed";
  copy.catchRules.groups.clear();
  EXPECT_EQ(bank.catchRules.species[0].name, "Kleinbekgeelvis");
  EXPECT_EQ(disabled.catchRules.groups.size(), 2u);

  const RuleSet& feeder = builtInRuleSets()[2];
  EXPECT_TRUE(feeder.catchRules.groups.empty());
  EXPECT_EQ(feeder.zonePlacing.scheme, PlacingScheme::Ascending);
  EXPECT_EQ(feeder.structure.drawMethod(), DrawMethod::Feeder);
}

}  // namespace
}  // namespace kelvora
