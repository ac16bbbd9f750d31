// What the tables that span stored competitions share.
#pragma once

#include "core/model/competition.h"
#include "core/scoring/competition_results.h"

#include <optional>

namespace kelvora {

// The record's results, or nothing when the scoring engine fails on it, so that one damaged
// record never stops a table that spans many.
std::optional<CompetitionResults> resultsOrNothing(const CompetitionRecord& record);
// The same without the team results, for tables that read only the slots and the anglers.
std::optional<CompetitionResults> individualResultsOrNothing(const CompetitionRecord& record);

}  // namespace kelvora
