/*
 * Checks how a competition and its stored record are built from a name, a rule set and optional
 * details, and how a team's region is worked out. Results are compared as whole JSON texts or
 * whole values, so a changed key order, default or field shows up at once. The tests share no
 * state beyond a small helper that builds an official.
 */
#include "core/model/competition.h"
#include "core/model/built_in_rule_sets.h"

#include <gtest/gtest.h>

namespace kelvora {
namespace {

TEST(Competition, NewCompetitionHasEmptyDaysAndTheDetails) {
  CompetitionDetails details;
  details.venue = "Vaaldam";
  details.level = "Premier";
  const Competition competition = newCompetition("Premier", defaultRuleSet(), details);
  // The details hold no organisers or officials and neither key appears in the text, while teams
  // and anglers are written as [] even when empty. The comparison is on text, so key order counts
  // too.
  EXPECT_EQ(
      toJsonText(competition.toJson()),
      R"({"name":"Premier","level":"Premier","venue":"Vaaldam","teams":[],"anglers":[],"days":[)"
      R"({"day":1,"subZones":[],"catches":{},"anglerPenalties":{},"teamPenalties":{},"teamBonus":{}},)"
      R"({"day":2,"subZones":[],"catches":{},"anglerPenalties":{},"teamPenalties":{},"teamBonus":{}},)"
      R"({"day":3,"subZones":[],"catches":{},"anglerPenalties":{},"teamPenalties":{},"teamBonus":{}}]})");
}

Official official(const char* role, const char* name) {
  Official o;
  o.role = role;
  o.name = name;
  return o;
}

TEST(Competition, NewCompetitionLeavesOutEmptyListsAndNamelessOfficials) {
  CompetitionDetails details;
  details.organisers = std::vector<std::string>{};
  // A name of one space counts as missing just like an empty one, so no entry survives and the
  // whole list is dropped.
  details.officials = std::vector<Official>{official("chief", " "), official("zone", "")};
  const Competition empty = newCompetition("P", defaultRuleSet(), details);
  EXPECT_FALSE(empty.organisers.has_value());
  EXPECT_FALSE(empty.officials.has_value());

  details.officials->push_back(official("zone", "Koos"));
  const Competition named = newCompetition("P", defaultRuleSet(), details);
  ASSERT_TRUE(named.officials.has_value());
  ASSERT_EQ(named.officials->size(), 1u);
  EXPECT_EQ(named.officials->front().name, "Koos");
}

TEST(Competition, NewRecordOwnsItsRules) {
  RuleSet rules = defaultRuleSet();
  const CompetitionRecord record =
      newRecord("P", rules, newCompetition("P", rules, {}), "id-1", "2025-04-05T09:30:00.000Z");
  // Emptying the caller's rules must not reach the record, which would fail the comparison below
  // if it only referred to them.
  rules.structure.zones.clear();
  rules.catchRules.species.clear();
  EXPECT_EQ(record.rules, defaultRuleSet());
  EXPECT_EQ(record.createdAt, record.updatedAt);
  EXPECT_EQ(record.id, "id-1");
  const Json stored = record.toJson();
  EXPECT_EQ(CompetitionRecord::fromJson(stored), record);
  EXPECT_EQ(toJsonText(CompetitionRecord::fromJson(stored).toJson()), toJsonText(stored));
}

TEST(Competition, TeamRegion) {
  struct Case {
    const char* name;
    std::optional<std::string> region;
    const char* expected;
  };
  // A blank region falls back to the name. A closing A or B is cut only as a separate capital word
  // with something before it, so " A" stays "A".
  const Case cases[] = {
      {"Noord-Kaap B", "Vrystaat", "Vrystaat"},
      {"Noord-Kaap B", "   ", "Noord-Kaap"},
      {"Gauteng A", std::nullopt, "Gauteng"},
      {"  Gauteng   B  ", std::nullopt, "Gauteng"},
      {"Wes-Kaap", std::nullopt, "Wes-Kaap"},
      {"Gauteng b", std::nullopt, "Gauteng b"},
      {"GautengB", std::nullopt, "GautengB"},
      {"Oos-Kaap AB", std::nullopt, "Oos-Kaap AB"},
      {" A", std::nullopt, "A"},
  };
  for (const auto& c : cases) {
    Team team;
    team.name = c.name;
    team.region = c.region;
    EXPECT_EQ(teamRegion(team), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace kelvora
