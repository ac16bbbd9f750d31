// The results of a competition: every slot's placing, the merit list and the team results.
// Computed from the record whenever they are needed, never stored.
#pragma once

#include "core/model/competition.h"
#include "core/model/json.h"
#include "core/model/rule_set.h"
#include "core/scoring/slot_result.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kelvora {

struct AnglerDayResult {
  int day = 0;
  std::optional<std::string> peg;  // his first slot's label; null when he did not fish the day
  double fish = 0;
  double weightKg = 0;
  double zonePoints = 0;
  double penalty = 0;
  double points = 0;
  bool averaged = false;  // the day got his PoC average

  bool operator==(const AnglerDayResult&) const = default;
};

struct AnglerResult {
  std::string anglerId;
  std::optional<std::string> teamId;
  bool fished = false;
  bool averaged = false;  // a PoC-averaged angler who fished at least one day
  std::vector<AnglerDayResult> days;
  double totalFish = 0;
  double totalWeightKg = 0;
  double totalPoints = 0;
  double position = 0;

  bool operator==(const AnglerResult&) const = default;
};

struct TeamDayResult {
  int day = 0;
  double fish = 0;
  double weightKg = 0;
  double zonePoints = 0;  // counted zone points, missing-angler charges included
  double bonus = 0;
  double penalty = 0;
  double points = 0;
  double position = 0;

  bool operator==(const TeamDayResult&) const = default;
};

struct TeamResult {
  std::string teamId;
  std::vector<TeamDayResult> days;
  double totalFish = 0;
  double totalWeightKg = 0;
  double totalPoints = 0;
  double position = 0;

  bool operator==(const TeamResult&) const = default;
};

struct CompetitionResults {
  std::map<int, std::vector<SlotResult>> slots;  // by day number, sub-zone after sub-zone
  std::vector<AnglerResult> anglers;              // in the competition's angler order
  std::vector<TeamResult> teams;                  // in the competition's team order

  bool operator==(const CompetitionResults&) const = default;
};

// The one way to a competition's results. The lists are not sorted: consumers order them by
// position. A day lacking catch, penalty or bonus entries counts as having none.
CompetitionResults computeResults(const RuleSet& rules, const Competition& competition);

// The results as JSON, keys in the order of the fields above, absent optionals omitted.
Json toJson(const SlotResult& slot);
Json toJson(const CompetitionResults& results);

}  // namespace kelvora
