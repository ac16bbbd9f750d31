// A team's reserves stepping in for one day: as a substitute on an angler's slot for the whole
// day, or as a takeover whose catch is added to the angler's. Pure functions.
#pragma once

#include "core/model/competition.h"
#include "core/model/rule_set.h"

#include <optional>
#include <string>
#include <vector>

namespace kelvora {

// The team's anglers without a start zone among the zones, in the competition's angler order.
std::vector<const Angler*> teamReserves(const RuleSet& rules, const Competition& competition,
                                        const std::string& teamId);

// Sets (or, with none or the angler's own id, clears) the angler's substitute on `day` and lays
// the days out again. The slot's catch and penalty move with its occupant; an entry the new
// occupant already had is not dropped but goes to the id the slot's entry left. A reserve who was
// substituting another angler that day hands that angler his catch back first. The competition
// comes back unchanged when the day does not exist or the reserve is not a reserve of the
// competition (an unknown id, or an angler who holds his own slot by start zone).
Competition setSubstitute(const RuleSet& rules, const Competition& competition, int day,
                          const std::string& anglerId, const std::optional<std::string>& reserveId);

// Sets (or clears) the angler's takeover on `day`: his substitution is cleared first (its catch
// coming back to him), and a reserve who substitutes anyone else that day stops doing so the same
// way, so his catch is never counted on a slot and through the takeover. Unchanged on the same
// conditions as setSubstitute.
Competition setTakeover(const RuleSet& rules, const Competition& competition, int day,
                        const std::string& anglerId, const std::optional<std::string>& reserveId);

}  // namespace kelvora
