// Keeping a rule set's rotation (the zone offset of each day) in step with its number of days.
#pragma once

#include <vector>

namespace kelvora {

// The rotation for n days: the first n existing entries, then new ones continuing the last step
// (the last entry minus the one before it, else 2) modulo the zone count, never negative; with no
// zones a new entry is 0. An n that is not a whole number of at least 1 leaves it unchanged.
std::vector<int> extendRotation(const std::vector<int>& rotation, double n, int zoneCount);

}  // namespace kelvora
