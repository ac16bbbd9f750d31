// Stored championships made to order for the championship table tests: every angler or team is placed where
// the case needs it, so a percentage or a team place can be read straight off the case.
#pragma once

#include "core/model/competition.h"
#include "core/model/rule_set.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelvora::test {

// Descending placing, one score-card column, points by weight only, blanks score 0.
RuleSet placingRules();

struct ChampionshipInfo {
  std::string name;
  std::string section = "seniors";
  std::optional<std::string> division = "A";
  std::string level = "SA Kampioenskappe";
  std::string dates = "2025-04-05";
  bool cancelled = false;
};

// An angler who scored `percent` (a whole number 1 to 100) at a championship of one day with one
// sub-zone of 100 slots.
struct AnglerPercent {
  std::string name;
  int percent;
  std::optional<std::int64_t> affiliationNo = std::nullopt;
};

CompetitionRecord rankedChampionship(const ChampionshipInfo& info,
                                     const std::vector<AnglerPercent>& anglers);

// A team of one angler; teams are given best first and placed 1, 2, 3 ... in that order.
struct PlacedTeam {
  std::string name;
  double fish = 1;
  std::optional<std::string> region = std::nullopt;
};

CompetitionRecord teamChampionship(const ChampionshipInfo& info,
                                   const std::vector<PlacedTeam>& teams);

}  // namespace kelvora::test
