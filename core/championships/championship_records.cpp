/*
 * Runs one of two scoring functions on a stored record through a shared wrapper that turns a
 * thrown std::exception into an empty optional.
 */
#include "core/championships/championship_records.h"

#include "core/scoring/individual_results.h"

#include <exception>

namespace kelvora {
namespace {

using Compute = CompetitionResults (*)(const RuleSet&, const Competition&);

std::optional<CompetitionResults> computedOrNothing(Compute compute, const CompetitionRecord& record) {
  try {
    return compute(record.rules, record.competition);
  } catch (const std::exception&) {
    // Only types derived from std::exception end here as an empty result; anything else thrown
    // still reaches the caller.
    return std::nullopt;
  }
}

}  // namespace

std::optional<CompetitionResults> resultsOrNothing(const CompetitionRecord& record) {
  return computedOrNothing(&computeResults, record);
}

std::optional<CompetitionResults> individualResultsOrNothing(const CompetitionRecord& record) {
  return computedOrNothing(&computeIndividualResults, record);
}

}  // namespace kelvora
