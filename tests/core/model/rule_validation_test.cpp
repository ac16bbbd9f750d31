/*
 * Feeds rule sets, mostly as raw JSON, to validateRuleSet and compares the field and message-key
 * pairs it returns. bankWith builds the rows of the main table from the sound built-in bank set by
 * changing a few paths, so the issues in a row come from those changes alone. Further tests pass
 * JSON of unfitting shapes, pass a typed RuleSet, and call rotationRepeatsZone on structures
 * filled by hand.
 */
#include "core/model/rule_validation.h"
#include "core/model/built_in_rule_sets.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace kelvora {

// GoogleTest finds PrintTo by argument-dependent lookup in the namespace of RuleIssue. That lookup
// doesn't reach into the unnamed namespace, so this function has to stay outside it.
void PrintTo(const RuleIssue& issue, std::ostream* out) {
  *out << issue.field << ": " << issue.message;
}

namespace {

using Issues = std::vector<RuleIssue>;

// The bank set's stored form with some paths changed: {"/structure/days", 0} and so on.
Json bankWith(std::initializer_list<std::pair<const char*, Json>> changes) {
  Json rules = defaultRuleSet().toJson();
  // Changes apply in list order. Indexing by a pointer creates a missing key, so a misspelt path
  // adds a member instead of failing.
  for (const auto& [path, value] : changes) rules[Json::json_pointer(path)] = value;
  return rules;
}

TEST(RuleValidation, EachCheckGivesItsIssue) {
  struct Case {
    const char* note;
    // In the rows below, a brace list becomes a JSON object when all its items are pairs that
    // start with a string, and an array otherwise. Empty lists are spelled Json::array(), since {}
    // would give null.
    Json rules;
    // Compared whole, so order and repeats count: ratings of 1.5 and 2 give the same pair twice.
    Issues expected;
  };
  // Some changes go together so that a row shows only its own issue. Days of 0 come with an empty
  // rotation; text days keep the bank's three entries and get issueRotation too. Eight anglers
  // can't be shared evenly over six zones, six can. Offsets such as 1e300 are whole numbers as
  // doubles, so that row gets the repeat issue and not issueRotation. Renaming the second column
  // to yellowfish also leaves a species naming a column that is gone, hence the fourth issue
  // there.
  const Case cases[] = {
      {"sound", bankWith({}), {}},
      {"blank name", bankWith({{"/name", "  "}}), {{"name", "issueRequired"}}},
      {"days zero",
       bankWith({{"/structure/days", 0}, {"/structure/rotation", Json::array()}}),
       {{"structure.days", "issuePositiveWhole"}}},
      {"text days",
       bankWith({{"/structure/days", "3"}}),
       {{"structure.days", "issuePositiveWhole"}, {"structure.rotation", "issueRotation"}}},
      {"sub-zone of one",
       bankWith({{"/structure/maxSubZoneSize", 1}}),
       {{"structure.maxSubZoneSize", "issueAtLeastTwo"}}},
      {"fractional reserves",
       bankWith({{"/structure/reserves", 0.5}}),
       {{"structure.reserves", "issueWholeNumber"}}},
      {"no zones",
       bankWith({{"/structure/zones", Json::array()}}),
       {{"structure.zones", "issueRequired"}}},
      {"repeated and lower-case zones",
       bankWith({{"/structure/zones", {"A", "b", "A"}}, {"/structure/anglersPerTeam", 3}}),
       {{"structure.zones", "issueDuplicateZones"}, {"structure.zones", "issueZoneLetters"}}},
      {"two-letter zones pass",
       bankWith({{"/structure/zones", {"AB", "C"}},
                 {"/structure/anglersPerTeam", 4},
                 {"/structure/rotation", {0, 1, 0}}}),
       {}},
      {"eight on six zones",
       bankWith({{"/structure/anglersPerTeam", 8}}),
       {{"structure.anglersPerTeam", "issueTeamSize"}}},
      {"six on six zones", bankWith({{"/structure/anglersPerTeam", 6}}), {}},
      {"rotation repeats a zone",
       bankWith({{"/structure/zones", {"A", "B", "C"}},
                 {"/structure/anglersPerTeam", 6},
                 {"/structure/rotation", {0, 3, 1}}}),
       {{"structure.rotation", "issueZoneRepeats"}}},
      {"rotation too short",
       bankWith({{"/structure/zones", {"A", "B", "C"}},
                 {"/structure/anglersPerTeam", 6},
                 {"/structure/rotation", {0, 1}}}),
       {{"structure.rotation", "issueRotation"}}},
      {"negative offset",
       bankWith({{"/structure/rotation", {0, -2, 4}}}),
       {{"structure.rotation", "issueRotation"}}},
      {"offsets beyond any integer type",
       bankWith({{"/structure/rotation", {0, 3.7e54, 1e300}}}),
       {{"structure.rotation", "issueZoneRepeats"}}},
      {"negative rate and no qualifying size",
       bankWith({{"/catch/pointsPerFish", -1}, {"/catch/minQualifyingFishKg", "0.15"}}),
       {{"catch.pointsPerFish", "issueNotNegative"},
        {"catch.minQualifyingFishKg", "issueNotNegative"}}},
      {"fish and weight scoring nothing",
       bankWith({{"/catch/pointsPerFish", 0}, {"/catch/pointsPerKg", 0}}),
       {{"catch.pointsPerKg", "issueNoPoints"}}},
      {"fish only scoring nothing",
       bankWith(
           {{"/catch/mode", "fishOnly"}, {"/catch/pointsPerFish", 0}, {"/catch/pointsPerKg", 0}}),
       {}},
      {"five decimals",
       bankWith({{"/catch/weightDecimals", 5}}),
       {{"catch.weightDecimals", "issueDecimals"}}},
      {"column problems",
       bankWith({{"/catch/groups/1/id", "yellowfish"},
                 {"/catch/groups/0/name", " "},
                 {"/catch/groups/0/maxFish", 0}}),
       {{"catch.groups", "issueRequired"},
        {"catch.groups", "issueDuplicateGroups"},
        {"catch.groups", "issuePositiveWhole"},
        {"catch.species", "issueUnknownGroup"}}},
      {"species problems",
       bankWith({{"/catch/species/0/name", ""},
                 {"/catch/species/1/group", "carp"},
                 {"/catch/species/2/minLengthMm", 2.5}}),
       {{"catch.species", "issueRequired"},
        {"catch.species", "issueUnknownGroup"},
        {"catch.species", "issuePositiveWhole"}}},
      {"no columns: any species group",
       bankWith({{"/catch/groups", Json::array()}, {"/catch/species/0/group", "anything"}}),
       {}},
      {"handicaps out of range, one issue per entry",
       bankWith({{"/handicaps/helperRating", {{"1", 1.5}, {"2", 2}, {" ", 0}}},
                 {"/handicaps/category", {{"1", -1}}}}),
       {{"handicaps.helperRating", "issueHandicapRange"},
        {"handicaps.helperRating", "issueHandicapRange"},
        {"handicaps.helperRating", "issueRequired"},
        {"handicaps.category", "issueHandicapRange"}}},
      {"no placing tie-breaker",
       bankWith({{"/zonePlacing/tieBreakers", Json::array()}}),
       {{"zonePlacing.tieBreakers", "issueRequired"}}},
      {"count best zero",
       bankWith({{"/team/countBest", 0}}),
       {{"team.countBest", "issuePositiveWhole"}}},
      {"count best fraction",
       bankWith({{"/team/countBest", 2.5}}),
       {{"team.countBest", "issuePositiveWhole"}}},
      {"negative bonus",
       bankWith({{"/team/bonus/points", -5}}),
       {{"team.bonus.points", "issueNotNegative"}}},
      {"zero bonus", bankWith({{"/team/bonus/points", 0}}), {}},
  };
  for (const auto& c : cases) EXPECT_EQ(validateRuleSet(c.rules), c.expected) << c.note;
}

TEST(RuleValidation, AnyShapeGivesIssuesNotExceptions) {
  // None of these has a text name, so the name issue comes first for each, however odd the rest
  // is.
  const Json shapes[] = {
      Json(),
      Json(5),
      Json("rules"),
      Json::array({1, 2}),
      Json::object(),
      parseJson(R"({"structure":[],"catch":"x","handicaps":{"helperRating":[0.5,"x"]},)"
                R"("zonePlacing":null,"team":{"bonus":7},"name":4})"),
      parseJson(R"({"structure":{"zones":[1,null,{}],"rotation":{},"days":1e300},)"
                R"("catch":{"groups":[1,{"id":[]}],"species":["x",{"group":{}}]}})"),
  };
  for (const auto& rules : shapes) {
    const auto issues = validateRuleSet(rules);
    EXPECT_FALSE(issues.empty()) << toJsonText(rules);
    EXPECT_EQ(issues.front(), (RuleIssue{"name", "issueRequired"})) << toJsonText(rules);
  }
  // The typed view sees the stored value, not its fallback.
  const RuleSet typed = RuleSet::fromJson(bankWith({{"/structure/maxSubZoneSize", "7"}}));
  // The text "7" isn't read as the number 7, and the other fields of the bank set add no issue.
  EXPECT_EQ(validateRuleSet(typed), (Issues{{"structure.maxSubZoneSize", "issueAtLeastTwo"}}));
}

TEST(RuleValidation, RotationRepeatsZone) {
  struct Case {
    int days;
    std::vector<int> rotation;
    int zones;
    bool repeats;
  };
  // Offsets count modulo the zones: {0, 3, 1} on 3 zones visits 0, 0, 1 and repeats, while {0, -1,
  // 1} visits 0, 2, 1 and doesn't. Days without an entry count as offset 0, so {0} over 3 days
  // repeats. Coming back once all zones have been visited isn't a repeat, as in {0, 1, 2, 0} on 3
  // zones. With no zones the answer is false.
  const Case cases[] = {
      {3, {0, 2, 4}, 6, false},   {3, {0, 3, 1}, 3, true},     {2, {0, 3}, 6, false},
      {4, {0, 2, 0, 2}, 4, true}, {4, {0, 1, 2, 0}, 3, false}, {3, {0, -1, 1}, 3, false},
      {3, {0}, 3, true},          {2, {0, 1}, 0, false},       {1, {5}, 2, false},
  };
  for (const auto& c : cases) {
    StructureRules s;
    s.days = c.days;
    s.rotation = c.rotation;
    for (int z = 0; z < c.zones; ++z) s.zones.push_back(std::string(1, static_cast<char>('A' + z)));
    EXPECT_EQ(rotationRepeatsZone(s), c.repeats) << c.days << " days, " << c.zones << " zones";
  }
}

}  // namespace
}  // namespace kelvora
