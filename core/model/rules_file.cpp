/*
 * Writes rule sets as rules files, reads them back and completes sets of an older schema.
 * parseRulesFile screens the raw text before parsing it, then tests the format, the version, the
 * sections and the list sizes, and only then passes the JSON through migrateRuleSet to
 * RuleSet::fromJson. The refusals made here are thrown as RuleFileError. migrateRuleSet works on
 * JSON because the fields it looks for may be absent, and it uses rotationFromShift to turn a
 * single daily shift into a list of offsets.
 */
#include "core/model/rules_file.h"

#include "core/model/built_in_rule_sets.h"
#include "core/model/file_names.h"
#include "core/model/json_fields.h"
#include "core/model/json_shape.h"

#include <algorithm>

namespace kelvora {

namespace {

// Being noreturn, it lets the code after a failed check use the tested pointers and optionals
// directly.
[[noreturn]] void notRuleSet() { throw RuleFileError(RuleFileError::Kind::NotRuleSet); }

// A key that is there and not null; `??` in the stored rule sets' own terms.
const Json* present(const Json& object, const char* key) {
  // The pointer leads into the object passed in and is valid only as long as that object.
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

template <class Item>
Json listJson(const std::vector<Item>& items) {
  Json out = Json::array();
  for (const auto& item : items) out.push_back(item.toJson());
  return out;
}

}  // namespace

RuleFileError::RuleFileError(Kind kind)
    : std::runtime_error(kind == Kind::NotRuleSet ? "fileNotRuleSet" : "fileNewerVersion"),
      m_kind(kind) {}

std::string_view RuleFileError::key() const {
  return m_kind == Kind::NotRuleSet ? "fileNotRuleSet" : "fileNewerVersion";
}

std::string rulesFileText(const RuleSet& rules) {
  Json file = Json::object();
  file["format"] = std::string(kRulesFileFormat);
  const Json body = rules.toJson();
  // A "format" key in the set's own JSON is skipped, as it would overwrite the tag that
  // parseRulesFile asks for.
  for (auto it = body.begin(); it != body.end(); ++it)
    if (it.key() != "format") file[it.key()] = it.value();
  return toJsonText(file, 2);
}

std::string rulesFileName(const RuleSet& rules) {
  return safeFileName(rules.name + " " + rules.version, kRulesFileExtension);
}

std::vector<int> rotationFromShift(int shift, int days, int zoneCount) {
  std::vector<int> rotation;
  // Must come before reserve, where a negative count would turn into a huge size.
  if (days <= 0) return rotation;
  rotation.reserve(static_cast<std::size_t>(days));
  for (int r = 0; r < days; ++r) {
    // Widened before multiplying, as the product of two ints may not fit an int. Shift 2 over 4
    // days and 6 zones gives 0, 2, 4, 0.
    const long long offset = static_cast<long long>(r) * shift;
    rotation.push_back(zoneCount > 0 ? static_cast<int>(offset % zoneCount) : 0);
  }
  return rotation;
}

Json migrateRuleSet(const Json& rules) {
  const Json structure =
      rules.is_object() && rules.contains("structure") ? rules["structure"] : Json::object();
  const Json catchRules =
      rules.is_object() && rules.contains("catch") ? rules["catch"] : Json::object();
  // A set with all four fields goes back untouched. Migration fills in all four, so running it
  // again on its own result changes nothing.
  if (present(structure, "maxSubZoneSize") && present(structure, "rotation") &&
      present(catchRules, "groups") && present(catchRules, "species"))
    return rules;
  // A section that is absent was replaced by an empty object above, but one stored as null or as a
  // list is refused here.
  if (!rules.is_object() || !structure.is_object() || !catchRules.is_object()) notRuleSet();

  Json newStructure = Json::object();
  // The two older keys are left out of the new structure; zoneShiftPerDay is still read from the
  // old one below.
  for (auto it = structure.begin(); it != structure.end(); ++it)
    if (it.key() != "subZoneSize" && it.key() != "zoneShiftPerDay")
      newStructure[it.key()] = it.value();
  if (!present(structure, "maxSubZoneSize")) newStructure["maxSubZoneSize"] = 7;
  if (!present(structure, "rotation")) {
    const Json* zones = present(structure, "zones");
    const Json* daysValue = present(structure, "days");
    const Json* shiftValue = present(structure, "zoneShiftPerDay");
    // The rotation's length comes from the day count and its wrap-around from the zones, so
    // neither can be filled in by a default.
    if (!zones || !zones->is_array() || zones->size() > kMaxRuleZones || !daysValue) notRuleSet();
    const auto days = json_codec::wholeNumber(*daysValue, 0, kMaxRuleDays);
    // A missing or null shift counts as 2: with 3 days and 6 zones the rotation becomes 0, 2, 4.
    const auto shift = shiftValue ? json_codec::wholeNumber(*shiftValue, -1000000, 1000000)
                                  : std::optional<std::int64_t>(2);
    if (!days || !shift) notRuleSet();
    Json rotation = Json::array();
    for (int offset : rotationFromShift(static_cast<int>(*shift), static_cast<int>(*days),
                                        static_cast<int>(zones->size())))
      rotation.push_back(offset);
    newStructure["rotation"] = std::move(rotation);
  }

  Json newCatch = catchRules;
  if (!present(catchRules, "groups")) newCatch["groups"] = listJson(defaultCatchGroups());
  if (!present(catchRules, "species")) newCatch["species"] = listJson(defaultSpecies());

  // Starts from a full copy, so every key besides these two sections is carried over as it was.
  Json out = rules;
  out["structure"] = std::move(newStructure);
  out["catch"] = std::move(newCatch);
  return out;
}

RuleSet migrateRuleSet(const RuleSet& rules) {
  const Json stored = rules.toJson();
  const Json migrated = migrateRuleSet(stored);
  // Hands back the original when nothing changed, which spares a round trip through JSON.
  if (migrated == stored) return rules;
  return RuleSet::fromJson(migrated);
}

RuleSet parseRulesFile(std::string_view text) {
  // The size is tested first, so the shape scan runs only over text within the limit, and both
  // come before the parser builds anything.
  if (text.size() > kMaxRulesFileBytes ||
      !withinShape(text, JsonShape{kMaxRulesFileDepth, kMaxRulesFileObjectMembers}))
    notRuleSet();
  Json file;
  try {
    file = parseJson(text);
  } catch (const JsonError&) {
    notRuleSet();
  }
  if (!file.is_object()) notRuleSet();

  const auto format = file.find("format");
  if (format == file.end() || !format->is_string() ||
      format->get_ref<const std::string&>() != kRulesFileFormat)
    notRuleSet();
  // The tag belongs to the file and not to the rule set; rulesFileText puts it back on writing.
  // The format iterator must not be used after this.
  file.erase("format");

  const auto version = file.find("schemaVersion");
  if (version == file.end() || !version->is_number()) notRuleSet();
  // Tested before the sections, so a newer file with a different layout is reported as newer and
  // not as no rule set. Lower versions pass and are left to the migration.
  if (version->get<double>() > kRuleSchemaVersion)
    throw RuleFileError(RuleFileError::Kind::NewerVersion);

  for (const char* section :
       {"structure", "catch", "handicaps", "zonePlacing", "individual", "team"}) {
    const auto it = file.find(section);
    if (it == file.end() || !it->is_object()) notRuleSet();
  }

  // These limits apply only to values of the expected type; others go on to migrateRuleSet, which
  // tests days and zones itself when it has to build the rotation.
  const Json& structure = file["structure"];
  if (const auto days = structure.find("days");
      days != structure.end() && days->is_number() && days->get<double>() > kMaxRuleDays)
    notRuleSet();
  if (const auto zones = structure.find("zones");
      zones != structure.end() && zones->is_array() && zones->size() > kMaxRuleZones)
    notRuleSet();
  if (const auto rotation = structure.find("rotation");
      rotation != structure.end() && rotation->is_array() &&
      rotation->size() > static_cast<std::size_t>(kMaxRuleDays))
    notRuleSet();

  return RuleSet::fromJson(migrateRuleSet(file));
}

}  // namespace kelvora
