/*
 * Checks reading, writing and migrating rules files. bankFileWith makes the text of a bank file
 * with paths changed or removed, and errorKey turns the outcome of parseRulesFile into a key to
 * compare. The tests separate files refused outright from files read with odd values left for
 * validation, and require that what was read survives writing and reading again. Migration is
 * tested on raw JSON and on a typed RuleSet, and the shift-to-rotation step on its own.
 */
#include "core/model/rules_file.h"
#include "core/model/built_in_rule_sets.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvora {
namespace {

// Changes run before removals, and a removed path must name an object member. The text is laid out
// as rulesFileText lays it out, with an indent of 2, so a test can compare the two byte for byte.
std::string bankFileWith(std::initializer_list<std::pair<const char*, Json>> changes,
                         std::initializer_list<const char*> removed = {}) {
  Json file = parseJson(rulesFileText(defaultRuleSet()));
  for (const auto& [path, value] : changes) file[Json::json_pointer(path)] = value;
  for (const char* path : removed) {
    const Json::json_pointer pointer(path);
    file[pointer.parent_pointer()].erase(pointer.back());
  }
  return toJsonText(file, 2);
}

std::optional<std::string> errorKey(const std::string& text) {
  // Only RuleFileError is caught. Any other exception, such as one from the JSON library, leaves
  // the function and fails the test. An accepted file gives nullopt.
  try {
    parseRulesFile(text);
  } catch (const RuleFileError& error) {
    return std::string(error.key());
  }
  return std::nullopt;
}

TEST(RulesFile, TextLayout) {
  const std::string text = rulesFileText(defaultRuleSet());
  EXPECT_TRUE(text.starts_with("{\n  \"format\": \"kelvora-rules\",\n  \"schemaVersion\": 1,\n"));
  EXPECT_TRUE(text.ends_with("\n  }\n}"));

  // A "format" key of the rule set's own is not written twice.
  RuleSet odd = defaultRuleSet();
  // Unknown keys are kept in extra, so this one would meet the file's own format line; the file's
  // value wins.
  odd.extra["format"] = "other";
  EXPECT_EQ(rulesFileText(odd), text);
}

TEST(RulesFile, RefusedFiles) {
  struct Case {
    const char* note;
    std::string text;
    std::optional<std::string> key;
  };
  const std::string deep =
      "{\"format\":\"kelvora-rules\",\"x\":" + std::string(200, '[') + std::string(200, ']') + "}";
  // The string alone has kMaxRulesFileBytes letters, so the text as a whole is over that size.
  const std::string huge =
      "{\"format\":\"kelvora-rules\",\"x\":\"" + std::string(kMaxRulesFileBytes, 'a') + "\"}";
  std::string wide = "{\"format\":\"kelvora-rules\",\"x\":{";
  for (int i = 0; i <= 10000; ++i) wide += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":0";
  wide += "}}";
  std::string manyZones = "[";
  for (int i = 0; i <= 1000; ++i) manyZones += std::string(i ? "," : "") + "\"A\"";
  manyZones += "]";
  // A schemaVersion of 2 has its own key, while the text "1" isn't taken for a version. Text days
  // pass when a rotation is stored, as the next test shows, but not in the last rows: without a
  // rotation the file is an old one, whose rotation has to be worked out from days and zones, one
  // entry per day.
  const Case cases[] = {
      {"sound", bankFileWith({}), std::nullopt},
      {"newer schema", bankFileWith({{"/schemaVersion", 2}}), "fileNewerVersion"},
      {"schema version as text", bankFileWith({{"/schemaVersion", "1"}}), "fileNotRuleSet"},
      {"no format", bankFileWith({}, {"/format"}), "fileNotRuleSet"},
      {"other format", bankFileWith({{"/format", "kelvora-results"}}), "fileNotRuleSet"},
      {"a list", "[1,2]", "fileNotRuleSet"},
      {"null", "null", "fileNotRuleSet"},
      {"not JSON", "format: kelvora-rules", "fileNotRuleSet"},
      {"empty", "", "fileNotRuleSet"},
      {"no medals is fine", bankFileWith({}, {"/medals"}), std::nullopt},
      {"no team", bankFileWith({}, {"/team"}), "fileNotRuleSet"},
      {"structure not an object", bankFileWith({{"/structure", Json::array()}}), "fileNotRuleSet"},
      {"deeply nested", deep, "fileNotRuleSet"},
      {"huge", huge, "fileNotRuleSet"},
      {"an object of over 10,000 members", wide, "fileNotRuleSet"},
      {"absurd days", bankFileWith({{"/structure/days", 1e12}}), "fileNotRuleSet"},
      {"1000 days pass the reader", bankFileWith({{"/structure/days", 1000}}), std::nullopt},
      {"absurd zones", bankFileWith({{"/structure/zones", parseJson(manyZones)}}),
       "fileNotRuleSet"},
      {"old structure without zones", bankFileWith({}, {"/structure/zones", "/structure/rotation"}),
       "fileNotRuleSet"},
      {"old structure with text days",
       bankFileWith({{"/structure/days", "3"}}, {"/structure/rotation"}), "fileNotRuleSet"},
      {"old structure with absurd days",
       bankFileWith({{"/structure/days", 1e9}}, {"/structure/rotation"}), "fileNotRuleSet"},
  };
  for (const auto& c : cases) EXPECT_EQ(errorKey(c.text), c.key) << c.note;
}

TEST(RulesFile, WrongShapesInsideASoundFileAreKeptForValidation) {
  const std::string text =
      bankFileWith({{"/structure/days", "3"}, {"/catch/mode", 7}}, {"/team/bonus/points"});
  const RuleSet rules = parseRulesFile(text);
  // Text days and the removed points both read as 0, yet the text written back has "3" and no
  // points key, so validation can still see what was stored.
  EXPECT_EQ(rules.structure.days, 0);
  EXPECT_EQ(rules.team.bonus.points.points, 0);
  EXPECT_EQ(rulesFileText(rules), text);
  EXPECT_EQ(parseRulesFile(rulesFileText(rules)), rules);
}

TEST(RulesFile, WholeNumbersBeyondADoubleReadBackTheSameAfterASave) {
  // The numbers go into the text as written, not through a JSON value.
  const auto fileWith = [](const char* pointer, const char* number) {
    std::string text = bankFileWith({{pointer, "@number@"}});
    // The 10 characters are @number@ with its two quotes, so the number lands in the text
    // unquoted.
    text.replace(text.find("\"@number@\""), 10, number);
    return text;
  };
  // A double can't hold 9007199254740993 and would give 9007199254740992.
  const std::pair<const char*, const char*> cases[] = {
      {"/catch/groups/0/maxFish", "9007199254740993"},
      {"/catch/groups/0/maxFish", "18446744073709551615"},
      {"/catch/groups/0/maxFish", "1e300"},
      {"/structure/days", "-9007199254740993"},
      {"/structure/maxSubZoneSize", "9007199254740992"},
  };
  for (const auto& [pointer, number] : cases) {
    const RuleSet rules = parseRulesFile(fileWith(pointer, number));
    const std::string written = rulesFileText(rules);
    // Compares the first reading with the reading of its saved text, not the saved digits with the
    // original ones.
    EXPECT_EQ(parseRulesFile(written), rules) << pointer << " " << number;
    EXPECT_EQ(rulesFileText(parseRulesFile(written)), written) << pointer << " " << number;
  }
}

TEST(RulesFile, MigrationCompletesOldRuleSets) {
  Json old = defaultRuleSet().toJson();
  Json& s = old["structure"];
  s.erase("maxSubZoneSize");
  s.erase("rotation");
  s["zoneShiftPerDay"] = 2;
  s["subZoneSize"] = 5;
  old["catch"].erase("groups");
  old["catch"].erase("species");

  const Json migrated = migrateRuleSet(old);
  // 7 is the bank set's own value; the obsolete subZoneSize of 5 isn't carried over.
  EXPECT_EQ(migrated["structure"]["maxSubZoneSize"], 7);
  EXPECT_EQ(migrated["structure"]["rotation"], Json::array({0, 2, 4}));
  EXPECT_FALSE(migrated["structure"].contains("subZoneSize"));
  EXPECT_FALSE(migrated["structure"].contains("zoneShiftPerDay"));
  EXPECT_EQ(RuleSet::fromJson(migrated), defaultRuleSet());

  // Kept rotation and groups (even an empty list); the missing species come from the defaults.
  Json partial = defaultRuleSet().toJson();
  partial["structure"]["rotation"] = {0, 1, 2};
  partial["catch"]["groups"] = Json::array();
  partial["catch"].erase("species");
  const RuleSet typed = migrateRuleSet(RuleSet::fromJson(partial));
  EXPECT_EQ(typed.structure.rotation, (std::vector{0, 1, 2}));
  EXPECT_TRUE(typed.catchRules.groups.empty());
  EXPECT_EQ(typed.catchRules.species, defaultSpecies());

  // Complete sets pass unchanged, obsolete keys and all.
  Json complete = defaultRuleSet().toJson();
  complete["structure"]["zoneShiftPerDay"] = 3;
  EXPECT_EQ(migrateRuleSet(complete), complete);
}

TEST(RulesFile, RotationFromShift) {
  struct Case {
    int shift, days, zones;
    std::vector<int> expected;
  };
  // An offset is the day, counted from 0, times the shift, as a remainder by the zones: shift 2
  // over 4 days on 4 zones makes 0, 2, 4, 6 and so 0, 2, 0, 2. A negative shift keeps its sign,
  // and with no zones the offsets are 0.
  const Case cases[] = {
      {2, 3, 6, {0, 2, 4}}, {3, 2, 6, {0, 3}},       {2, 4, 4, {0, 2, 0, 2}},
      {2, 3, 0, {0, 0, 0}}, {-1, 3, 6, {0, -1, -2}}, {2, 0, 6, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(rotationFromShift(c.shift, c.days, c.zones), c.expected) << c.shift << "/" << c.days;
}

}  // namespace
}  // namespace kelvora
