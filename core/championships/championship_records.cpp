#include "core/championships/championship_records.h"

#include <exception>

namespace kelvora {

std::optional<CompetitionResults> resultsOrNothing(const CompetitionRecord& record) {
  try {
    return computeResults(record.rules, record.competition);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace kelvora
