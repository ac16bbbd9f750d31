// Pegs of one zone: sub-zone sizes, peg and filler labels, and the slots of a zone's sub-zones.
#pragma once

#include "core/model/competition_day.h"
#include "core/model/rule_set.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

// One peg as the layout receives it: per side (0 = L, 1 = R) the angler id, or none when empty.
using PegSides = std::vector<std::optional<std::string>>;

// Sizes of the sub-zones that `pegs` pegs split into with at most `largest` pegs each, the larger
// ones first (16 by 7 gives 6, 5, 5). No sub-zones for 0 pegs; a largest size below 1 counts as 1.
std::vector<int> splitSubZones(int pegs, int largest);

// 2 when the rule set has zones and a team has at least two anglers per zone, else 1.
int anglersPerPeg(const RuleSet& rules);

// "" with one angler per peg; "L" for side 0 and "R" for side 1 with two.
std::string sideSuffix(int side, int anglersPerPeg);

// Zone letters, peg number and side suffix: C4, C4L, C4R.
std::string pegLabel(const std::string& zone, int peg, int side, int anglersPerPeg);

// The label of filler `filler` (from 0) of sub-zone `subZoneIndex`: x@B2, then x@B2-2, x@B2-3,
// with the side suffix (x@B2L).
std::string fillerLabel(const std::string& zone, int subZoneIndex, int filler, int side,
                        int anglersPerPeg);

// The number in a peg label: the text after the zone's letters (or, when the label does not start
// with them, after its leading non-digits) read as a whole number with an optional minus sign up
// to the first non-digit; B12R gives 12. 0 when there is no number; saturates instead of
// overflowing on absurd numbers.
int pegNumber(std::string_view zone, std::string_view label);

// 1 when the label ends in "R", else 0.
int pegSideIndex(std::string_view label);

// The sub-zones of one zone: its pegs split by the rule set's maxSubZoneSize and numbered on
// through the zone, an angler or empty slot per side; with fillerRepeatsLastPeg each shorter
// sub-zone after the first is padded with fillers repeating the previous sub-zone's last pegs.
std::vector<SubZone> layoutZone(const RuleSet& rules, const std::string& zone,
                                const std::vector<PegSides>& pegs);

}  // namespace kelvora
