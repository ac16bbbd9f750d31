// Which zone an angler fishes on each day: his start zone moved on by the day's rotation offset.
#pragma once

#include "core/model/rule_set.h"

#include <optional>
#include <string>
#include <vector>

namespace kelvora {

// The position of a zone among the rule set's zones (its first occurrence), or none.
std::optional<std::size_t> zoneIndex(const RuleSet& rules, const std::string& zone);

// The zone fished on `day` (from 1) by the anglers who start in `startZone`. Offsets wrap both
// ways; a day without an offset keeps the start zone; a start zone that is not one of the zones is
// returned unchanged.
std::string zoneOnDay(const RuleSet& rules, const std::string& startZone, int day);

// The start zone whose anglers fish `zone` on `day`: the first zone, in zone order, that rotates
// there; `zone` itself when none does.
std::string zoneBeforeRotation(const RuleSet& rules, const std::string& zone, int day);

// Where the first zone's anglers fish on each day 1 to structure.days; empty without zones.
std::vector<std::string> rotationZones(const RuleSet& rules);

}  // namespace kelvora
