// The rule sets that come with the program, and the default score-card columns and species.
#pragma once

#include "core/model/rule_set.h"

#include <string_view>
#include <vector>

namespace kelvora {

inline constexpr std::string_view kBankRuleSetId = "trevan-bank";
inline constexpr std::string_view kDisabledRuleSetId = "trevan-disabled";
inline constexpr std::string_view kFeederRuleSetId = "trevan-feeder";

// trevan-bank, trevan-disabled, trevan-feeder. Constants: copy one before changing anything.
const std::vector<RuleSet>& builtInRuleSets();

// trevan-disabled; the base of trevan-bank and the rules of a workbook import.
const RuleSet& disabledRuleSet();

// trevan-bank: the choice where none was made and the fallback for an id that is not found.
const RuleSet& defaultRuleSet();

// The built-in set with this id, or nullptr.
const RuleSet* findBuiltInRuleSet(std::string_view id);
bool isBuiltInRuleSetId(std::string_view id);

// Geelvis (at most 10 fish) and Ander spesies (no limit).
std::vector<CatchGroup> defaultCatchGroups();

// The fourteen species, Afrikaans names.
std::vector<Species> defaultSpecies();

}  // namespace kelvora
