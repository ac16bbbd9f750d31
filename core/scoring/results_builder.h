// What the steps of computeResults share: the indexed competition and each day's slot results.
#pragma once

#include "core/model/competition.h"
#include "core/model/rule_set.h"
#include "core/scoring/competition_results.h"
#include "core/scoring/day_index.h"
#include "core/scoring/slot_result.h"

#include <vector>

namespace kelvora {

struct ResultsContext {
  const RuleSet& rules;
  const Competition& competition;
  CompetitionIndex index;
  std::vector<DayIndex> days;                  // in the competition's day order
  std::vector<std::vector<SlotResult>> slots;  // per day, in the same order
  std::vector<std::vector<int>> slotAnglers;   // per day and slot: the angler's index or -1
  std::vector<char> averaged;                  // per angler index: PoC-averaged

  bool descending() const { return rules.zonePlacing.scheme == PlacingScheme::Descending; }
};

std::vector<AnglerResult> buildAnglerResults(const ResultsContext& context);
std::vector<TeamResult> buildTeamResults(const ResultsContext& context,
                                         const std::vector<AnglerResult>& anglers);

// The lowest value a tie-breaker can take: -(2^53 - 1).
inline constexpr double kLowestTieValue = -9007199254740991.0;

}  // namespace kelvora
