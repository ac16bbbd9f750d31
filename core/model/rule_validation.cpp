/*
 * Checks a rule set held as raw JSON and collects findings instead of stopping at the first one.
 * validateRuleSet runs the section checks in a fixed order, and each appends to one shared Issues
 * list that is handed over at the end. Reads go through member and items, which turn a missing key
 * or a wrong type into null or an empty list, so a check can go on without testing the shape above
 * it. The repeat test works on plain numbers and serves both the JSON check and
 * rotationRepeatsZone.
 */
#include "core/model/rule_validation.h"

#include "core/model/text_util.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace kelvora {

namespace {

// Static because member returns a reference, which has to outlive the call.
const Json& nullJson() {
  static const Json value;
  return value;
}

// A member of an object, or null for a missing key or a value that is no object.
const Json& member(const Json& object, const char* key) {
  // Giving null for a non-object lets calls be nested: if "team" is missing, asking the result for
  // "bonus" and then "points" still ends in null.
  if (!object.is_object()) return nullJson();
  auto it = object.find(key);
  return it == object.end() ? nullJson() : *it;
}

// The elements of a list; anything else has none.
const Json& items(const Json& value) {
  static const Json empty = Json::array();
  return value.is_array() ? value : empty;
}

// 3 and 3.0 are both whole, 3.5 is not. Infinity equals its own floor, so it is the isfinite test
// that keeps it out.
bool isWhole(const Json& value) {
  if (value.is_number_integer() || value.is_number_unsigned()) return true;
  if (!value.is_number_float()) return false;
  const double x = value.get<double>();
  return std::isfinite(x) && std::floor(x) == x;
}

// A value that is no string counts as blank, so a missing name gives the same finding as an empty
// one.
bool isBlankText(const Json& value) {
  return !value.is_string() || trimText(value.get_ref<const std::string&>()).empty();
}

// One or more of the letters A to Z: "A" and "AB" pass, "a", "A1" and "" do not.
bool isZoneName(const Json& value) {
  if (!value.is_string()) return false;
  const auto& text = value.get_ref<const std::string&>();
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

bool isNullOrPositiveWhole(const Json& value) { return value.is_null() || isPositiveWhole(value); }

// A missing or non-numeric value is not zero here, so it does not count as a rate of 0.
bool isExactlyZero(const Json& value) { return value.is_number() && value.get<double>() == 0; }

// Compares every pair as JSON values, so the elements need no ordering or hash. Two nulls are
// equal and count as a duplicate.
bool hasDuplicates(const Json& list) {
  const auto& all = items(list);
  for (std::size_t i = 0; i < all.size(); ++i)
    for (std::size_t j = i + 1; j < all.size(); ++j)
      if (all[i] == all[j]) return true;
  return false;
}

// Offsets are doubles so that any whole number a stored rule set holds reduces exactly.
bool repeats(long long days, const std::vector<double>& rotation, long long zoneCount) {
  // Without zones nothing can repeat, and fmod by 0 would put NaN into the set, which has no place
  // in its ordering.
  if (zoneCount <= 0) return false;
  const auto zones = static_cast<double>(zoneCount);
  std::set<double> seen;
  // Entries past the last day are ignored; a rotation shorter than days is filled up with offset 0
  // below.
  const auto listed = std::min<long long>(days, static_cast<long long>(rotation.size()));
  for (long long d = 0; d < listed; ++d) {
    // fmod keeps the sign of the offset: with 4 zones, -1 stays -1 and is then moved to 3.
    double zone = std::fmod(rotation[static_cast<std::size_t>(d)], zones);
    if (zone < 0) zone += zones;  // a negative offset counts from the end
    seen.insert(zone);
  }
  if (days > listed) seen.insert(0);  // days beyond the list have offset 0
  // The distinct zones must reach the smaller of days and zones. Offsets 0, 2, 4 over 3 days give
  // three zones out of 6, which is enough; with 4 zones they reduce to 0, 2, 0, and 2 < 3 reports
  // a repeat.
  return static_cast<long long>(seen.size()) < std::min(days, zoneCount);
}

// The entries of a table as a script's Object.entries gives them.
std::vector<std::pair<std::string, const Json*>> entriesOf(const Json& table) {
  // The pointers lead into the table itself, so it must outlive the result and stay unchanged
  // meanwhile.
  std::vector<std::pair<std::string, const Json*>> out;
  if (table.is_object()) {
    for (auto it = table.begin(); it != table.end(); ++it) out.emplace_back(it.key(), &it.value());
  } else if (table.is_array()) {
    for (std::size_t i = 0; i < table.size(); ++i) out.emplace_back(std::to_string(i), &table[i]);
  }
  // Index keys first in numeric order, the rest as stored.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
    const bool ai = isArrayIndexKey(a.first);
    const bool bi = isArrayIndexKey(b.first);
    if (ai != bi) return ai;
    // Two keys that are no index compare as equal, which is why the sort must be stable: "b",
    // "10", "a", "2" becomes "2", "10", "b", "a".
    return ai && arrayIndexKeyLess(a.first, b.first);
  });
  return out;
}

class Issues {
 public:
  void add(std::string field, const char* message) {
    m_list.push_back(RuleIssue{std::move(field), message});
  }
  // Moves the list out, so it belongs after the last add.
  std::vector<RuleIssue> take() { return std::move(m_list); }

 private:
  std::vector<RuleIssue> m_list;
};

void checkStructure(const Json& s, Issues& issues) {
  const Json& days = member(s, "days");
  if (!isPositiveWhole(days)) issues.add("structure.days", "issuePositiveWhole");

  const Json& maxSubZoneSize = member(s, "maxSubZoneSize");
  // The whole-number test comes first, so get<double> is reached only with a number. The other
  // range checks here rely on the same order.
  if (!isPositiveWhole(maxSubZoneSize) || maxSubZoneSize.get<double>() < 2)
    issues.add("structure.maxSubZoneSize", "issueAtLeastTwo");

  const Json& reserves = member(s, "reserves");
  if (!isWhole(reserves) || reserves.get<double>() < 0)
    issues.add("structure.reserves", "issueWholeNumber");

  const Json& zones = items(member(s, "zones"));
  // An empty, missing or non-list value gives just this finding, since the two checks below pass
  // on an empty list.
  if (zones.empty()) issues.add("structure.zones", "issueRequired");
  if (hasDuplicates(zones)) issues.add("structure.zones", "issueDuplicateZones");
  if (!std::all_of(zones.begin(), zones.end(), isZoneName))
    issues.add("structure.zones", "issueZoneLetters");

  // The team size is measured against the zones, so it is left alone when there are none. With 6
  // zones, 6 or 12 anglers pass.
  if (!zones.empty()) {
    const Json& anglers = member(s, "anglersPerTeam");
    const double n = static_cast<double>(zones.size());
    if (!anglers.is_number() || (anglers.get<double>() != n && anglers.get<double>() != 2 * n))
      issues.add("structure.anglersPerTeam", "issueTeamSize");
  }

  const Json& rotation = member(s, "rotation");
  // Needs one entry per day, each whole and 0 or more. The JSON check thus refuses negative
  // offsets, although the repeat test can reduce them.
  const bool rotationFits = rotation.is_array() && days.is_number() &&
                            static_cast<double>(rotation.size()) == days.get<double>() &&
                            std::all_of(rotation.begin(), rotation.end(), [](const Json& x) {
                              return isWhole(x) && x.get<double>() >= 0;
                            });
  if (!rotationFits) {
    issues.add("structure.rotation", "issueRotation");
    // The repeat test below takes the list's length as the day count and reads every entry as a
    // number, which holds only for a rotation that fits.
    return;
  }
  std::vector<double> offsets;
  for (const auto& x : rotation) offsets.push_back(x.get<double>());
  if (repeats(static_cast<long long>(rotation.size()), offsets,
              static_cast<long long>(zones.size())))
    issues.add("structure.rotation", "issueZoneRepeats");
}

void checkCatch(const Json& k, Issues& issues) {
  const Json& perFish = member(k, "pointsPerFish");
  const Json& perKg = member(k, "pointsPerKg");
  if (!isNonNegative(perFish)) issues.add("catch.pointsPerFish", "issueNotNegative");
  if (!isNonNegative(perKg)) issues.add("catch.pointsPerKg", "issueNotNegative");
  // Only the mode "fishAndWeight" needs a rate above 0. A missing or negative rate has its own
  // finding above and does not lead to this one.
  if (member(k, "mode") == "fishAndWeight" && isExactlyZero(perFish) && isExactlyZero(perKg))
    issues.add("catch.pointsPerKg", "issueNoPoints");
  if (!isNonNegative(member(k, "minQualifyingFishKg")))
    issues.add("catch.minQualifyingFishKg", "issueNotNegative");
  const Json& decimals = member(k, "weightDecimals");
  if (!isWhole(decimals) || decimals.get<double>() < 0 || decimals.get<double>() > 4)
    issues.add("catch.weightDecimals", "issueDecimals");

  const Json& groups = items(member(k, "groups"));
  // One id per group, null where it is missing. The list serves both the duplicate check and the
  // species lookup below.
  std::vector<Json> ids;
  for (const auto& g : groups) ids.push_back(member(g, "id"));
  // One finding covers the whole list, however many groups are at fault; the other group and
  // species checks work likewise.
  if (std::any_of(groups.begin(), groups.end(), [](const Json& g) {
        return isBlankText(member(g, "id")) || isBlankText(member(g, "name"));
      }))
    issues.add("catch.groups", "issueRequired");
  if (hasDuplicates(Json(ids))) issues.add("catch.groups", "issueDuplicateGroups");
  if (!std::all_of(groups.begin(), groups.end(),
                   [](const Json& g) { return isNullOrPositiveWhole(member(g, "maxFish")); }))
    issues.add("catch.groups", "issuePositiveWhole");

  const Json& species = items(member(k, "species"));
  if (std::any_of(species.begin(), species.end(),
                  [](const Json& x) { return isBlankText(member(x, "name")); }))
    issues.add("catch.species", "issueRequired");
  // Without groups a species may name anything. Otherwise its group must equal one of the ids, and
  // a species without a group is looked up as null.
  if (!groups.empty() && std::any_of(species.begin(), species.end(), [&](const Json& x) {
        return std::find(ids.begin(), ids.end(), member(x, "group")) == ids.end();
      }))
    issues.add("catch.species", "issueUnknownGroup");
  if (!std::all_of(species.begin(), species.end(),
                   [](const Json& x) { return isNullOrPositiveWhole(member(x, "minLengthMm")); }))
    issues.add("catch.species", "issuePositiveWhole");
}

void checkHandicaps(const Json& handicaps, Issues& issues) {
  for (const auto& [tableKey, table] : entriesOf(handicaps)) {
    const std::string field = "handicaps." + tableKey;
    // Unlike the catch lists, each bad entry adds its own finding, so one field can occur several
    // times. A table that is neither object nor array has no entries and passes.
    for (const auto& [key, value] : entriesOf(*table)) {
      if (trimText(key).empty()) issues.add(field, "issueRequired");
      // Both ends are excluded: 0.5 and -0.5 pass, 1 and -1 do not.
      if (!value->is_number() || value->get<double>() <= -1 || value->get<double>() >= 1)
        issues.add(field, "issueHandicapRange");
    }
  }
}

}  // namespace

bool isPositiveWhole(const Json& value) { return isWhole(value) && value.get<double>() > 0; }

bool isNonNegative(const Json& value) {
  return value.is_number() && std::isfinite(value.get<double>()) && value.get<double>() >= 0;
}

// Uses the stored day count, which may differ from the rotation's length: 3 days with {0, 1} and 4
// zones is read as 0, 1, 0 and repeats a zone.
bool rotationRepeatsZone(const StructureRules& structure) {
  std::vector<double> offsets(structure.rotation.begin(), structure.rotation.end());
  return repeats(structure.days, offsets, static_cast<long long>(structure.zones.size()));
}

bool rotationRepeatsZone(const RuleSet& rules) { return rotationRepeatsZone(rules.structure); }

std::vector<RuleIssue> validateRuleSet(const Json& rules) {
  Issues issues;
  if (isBlankText(member(rules, "name"))) issues.add("name", "issueRequired");
  checkStructure(member(rules, "structure"), issues);
  checkCatch(member(rules, "catch"), issues);
  checkHandicaps(member(rules, "handicaps"), issues);
  if (items(member(member(rules, "zonePlacing"), "tieBreakers")).empty())
    issues.add("zonePlacing.tieBreakers", "issueRequired");
  // A missing or null countBest is accepted; 0 is not.
  if (!isNullOrPositiveWhole(member(member(rules, "team"), "countBest")))
    issues.add("team.countBest", "issuePositiveWhole");
  const Json& bonus = member(member(member(rules, "team"), "bonus"), "points");
  // Only a numeric bonus is judged; a missing one or one of another type passes without a finding.
  if (bonus.is_number() && !isNonNegative(bonus))
    issues.add("team.bonus.points", "issueNotNegative");
  return issues.take();
}

// Goes through the JSON form so that both overloads apply the same checks.
std::vector<RuleIssue> validateRuleSet(const RuleSet& rules) {
  return validateRuleSet(rules.toJson());
}

}  // namespace kelvora
