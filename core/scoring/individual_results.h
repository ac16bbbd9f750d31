// The results without the team results, for the tables that span many championships and read
// only the slots and the anglers: the team results are a good part of the engine's time.
#pragma once

#include "core/model/competition.h"
#include "core/model/rule_set.h"
#include "core/scoring/competition_results.h"

namespace kelvora {

// computeResults with `teams` left empty; the slots and the anglers are the same.
CompetitionResults computeIndividualResults(const RuleSet& rules, const Competition& competition);

}  // namespace kelvora
