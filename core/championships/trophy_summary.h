// The figures of the prize-giving: competition totals, heaviest fish per species, heaviest bags,
// most fish and each day's winners.
#pragma once

#include "core/model/competition.h"
#include "core/model/rule_set.h"
#include "core/scoring/competition_results.h"

#include <optional>
#include <string>
#include <vector>

namespace kelvora {

struct DayWinner {
  std::string anglerId;
  std::optional<std::string> teamId;
  double points = 0;
  double fish = 0;
  double weightKg = 0;

  bool operator==(const DayWinner&) const = default;
};

struct DayWinners {
  int day = 0;
  std::vector<DayWinner> winners;  // best first; none on a cancelled day

  bool operator==(const DayWinners&) const = default;
};

// Only anglers who fished and carry no averaged points take part in any list or total.
struct TrophySummary {
  double totalFish = 0;
  double totalWeightKg = 0;
  std::vector<HeavyFish> heaviestFish;
  std::vector<AnglerResult> heaviestBags;
  std::vector<AnglerResult> mostFish;
  std::vector<DayWinners> dayWinners;  // one per competition day, in day order

  bool operator==(const TrophySummary&) const = default;
};

TrophySummary trophySummary(const RuleSet& rules, const Competition& competition,
                            const CompetitionResults& results, int n = 3);

}  // namespace kelvora
