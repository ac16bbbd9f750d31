/*
 * Rotates zones by position: a zone's index plus the day's offset, wrapped at the number of zones.
 * The reverse lookup runs the forward one for the zones in order, so both follow the same wrap
 * rule.
 */
#include "core/draw/zone_rotation.h"

#include <algorithm>
#include <cstdint>

namespace kelvora {

std::optional<std::size_t> zoneIndex(const RuleSet& rules, const std::string& zone) {
  const auto& zones = rules.structure.zones;
  const auto it = std::find(zones.begin(), zones.end(), zone);
  if (it == zones.end()) return std::nullopt;
  return static_cast<std::size_t>(it - zones.begin());
}

std::string zoneOnDay(const RuleSet& rules, const std::string& startZone, int day) {
  const auto index = zoneIndex(rules, startZone);
  if (!index) return startZone;
  const auto& zones = rules.structure.zones;
  // 64-bit, with the offset reduced first, so an absurd offset such as INT_MIN cannot overflow.
  const auto n = static_cast<std::int64_t>(zones.size());
  // n is at least 1 here, since an index was found.
  const std::int64_t offset = rules.structure.rotationOffset(day) % n;
  // % keeps the dividend's sign, hence the added n: with six zones, index 1 and offset -3 give -2,
  // then 4, the fifth zone.
  const std::int64_t at = ((static_cast<std::int64_t>(*index) + offset) % n + n) % n;
  return zones[static_cast<std::size_t>(at)];
}

std::string zoneBeforeRotation(const RuleSet& rules, const std::string& zone, int day) {
  for (const auto& start : rules.structure.zones)
    if (zoneOnDay(rules, start, day) == zone) return start;
  return zone;
}

std::vector<std::string> rotationZones(const RuleSet& rules) {
  std::vector<std::string> out;
  if (rules.structure.zones.empty()) return out;
  for (int day = 1; day <= rules.structure.days; ++day)
    out.push_back(zoneOnDay(rules, rules.structure.zones.front(), day));
  return out;
}

}  // namespace kelvora
