// Pieces shared by the catch summary and the team statistics reports.
#pragma once

#include "core/model/competition.h"

#include <QString>

#include <optional>
#include <vector>

namespace kelvora {

// The competition's anglers ordered by their team's place in the team list; anglers without a
// team, or whose team is not listed, come last; each group keeps the list order.
std::vector<const Angler*> anglersByTeam(const CompetitionRecord& record);

// A handicap fraction as a percentage with at most one decimal ("5%", "12.5%"); empty for 0 or
// none.
QString handicapPercent(std::optional<double> fraction);

}  // namespace kelvora
