// Checks of a rule set: a list of findings, never an exception, for any JSON shape.
#pragma once

#include "core/model/json.h"
#include "core/model/rule_set.h"

#include <string>
#include <vector>

namespace kelvora {

// One finding: the dotted path of the field and the text key of its message.
struct RuleIssue {
  std::string field;
  std::string message;
  bool operator==(const RuleIssue&) const = default;
};

// The findings in the order of the checks; empty when the rule set is sound. Only the fields
// that steer the draw and the scoring are checked; the options are taken as they stand.
std::vector<RuleIssue> validateRuleSet(const Json& rules);
std::vector<RuleIssue> validateRuleSet(const RuleSet& rules);

// A number, whole and above 0.
bool isPositiveWhole(const Json& value);
// A finite number, 0 or more.
bool isNonNegative(const Json& value);

// Whether the rotation sends a team's anglers to a zone twice where it need not: over up to as
// many days as zones every day must bring a new zone, over more days every zone must be used.
bool rotationRepeatsZone(const StructureRules& structure);
bool rotationRepeatsZone(const RuleSet& rules);

}  // namespace kelvora
