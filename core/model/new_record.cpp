#include "core/model/competition.h"
#include "core/model/dates.h"
#include "core/model/ids.h"

namespace kelvora {

// Kept apart from competition.cpp so that code which never makes a record needs no clock or ids.
CompetitionRecord newRecord(const std::string& name, const RuleSet& rules,
                            Competition competition) {
  return newRecord(name, rules, std::move(competition), newId(), nowIso());
}

}  // namespace kelvora
