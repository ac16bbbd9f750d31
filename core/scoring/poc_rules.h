// The team bonus for PoC anglers: how many a team needs, whether it gets the bonus on a day,
// which anglers are averaged after a substitution, and which substitutions break the rule.
#pragma once

#include "core/model/competition.h"
#include "core/model/competition_day.h"
#include "core/model/rule_set.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

// A reserve replaced a PoC angler of a team that has no PoC angler to spare.
struct PocSubstitution {
  int day = 0;
  std::string anglerId;   // the PoC angler replaced
  std::string reserveId;  // the reserve
  int required = 0;
  bool operator==(const PocSubstitution&) const = default;
};

// The bonus label contains "poc" in any case.
bool isPocBonus(const RuleSet& rules);

// The PoC anglers a team needs for the automatic bonus; none (or 0) means no automatic bonus.
std::optional<int> requiredPocAnglers(const Competition& competition, const RuleSet& rules);

// How many angler slots of the day hold one of the team's PoC anglers.
int pocAnglersOnPegs(const Competition& competition, const CompetitionDay& day,
                     std::string_view teamId);

// The bonus set by hand on the day, else the automatic PoC rule.
bool teamGetsBonus(const Competition& competition, const RuleSet& rules, const CompetitionDay& day,
                   std::string_view teamId);

// teamGetsBonus when the PoC anglers on the team's pegs are already counted.
bool teamGetsBonus(const CompetitionDay& day, std::string_view teamId,
                   std::optional<int> requiredPoc, int pocOnPegs);

// Ids of the anglers whose days without a peg get their own average.
std::set<std::string, std::less<>> pocAveragedAnglers(const Competition& competition,
                                                      const RuleSet& rules);

// Substitutions of a PoC angler by a reserve where the team has no PoC angler to spare.
std::vector<PocSubstitution> pocSubstitutionWarnings(const Competition& competition,
                                                     const RuleSet& rules);

}  // namespace kelvora
