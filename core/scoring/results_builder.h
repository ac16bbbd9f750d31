// What the steps of computeResults share: the indexed competition and each day's slot results.
#pragma once

#include "core/model/competition.h"
#include "core/model/rule_set.h"
#include "core/scoring/competition_results.h"
#include "core/scoring/day_index.h"
#include "core/scoring/slot_result.h"
#include "core/scoring/sub_zone_placing.h"

#include <limits>
#include <vector>

namespace kelvora {

struct ResultsContext {
  const RuleSet& rules;
  const Competition& competition;
  CompetitionIndex index;
  std::vector<DayIndex> days;                       // in the competition's day order
  std::vector<std::vector<SlotResult>> slots;       // per day, in the same order
  std::vector<std::vector<SlotSummary>> summaries;  // per day, in slot order
  std::vector<char> averaged;                       // per angler index: PoC-averaged

  bool descending() const { return rules.zonePlacing.scheme == PlacingScheme::Descending; }
};

std::vector<AnglerResult> buildAnglerResults(const ResultsContext& context);
std::vector<TeamResult> buildTeamResults(const ResultsContext& context,
                                         const std::vector<AnglerResult>& anglers);

// The value of a tie-breaker with nothing to measure (a team without an angler on a peg, a
// competition without days): below every real value, however the values are scaled.
inline constexpr double kLowestTieValue = -std::numeric_limits<double>::infinity();

}  // namespace kelvora
