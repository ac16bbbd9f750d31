// Individual medals per angler category and the medal table per region.
#pragma once

#include "core/model/competition.h"
#include "core/model/rule_set.h"
#include "core/scoring/competition_results.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

enum class Medal { Gold, Silver, Bronze };
inline constexpr std::string_view kMedalNames[] = {"gold", "silver", "bronze"};

struct Medallist {
  Medal medal = Medal::Gold;
  AnglerResult result;

  bool operator==(const Medallist&) const = default;
};

struct MedalCategory {
  std::string category;  // a key of the rule set's category table
  int entrants = 0;
  std::vector<Medallist> medallists;  // best first

  bool operator==(const MedalCategory&) const = default;
};

struct RegionMedals {
  std::string region;
  int gold = 0;
  int silver = 0;
  int bronze = 0;
  int total = 0;
  double position = 0;

  bool operator==(const RegionMedals&) const = default;
};

struct MedalResult {
  std::vector<MedalCategory> categories;    // in the category table's order
  std::vector<RegionMedals> regions;        // by position, then region name
  std::vector<AnglerResult> uncategorised;  // entrants whose angler has no category

  bool operator==(const MedalResult&) const = default;
};

// Nothing unless the rule set's medals are enabled.
std::optional<MedalResult> computeMedals(const RuleSet& rules, const Competition& competition,
                                         const CompetitionResults& results);

// Negative when the first line ranks higher, 0 when the two are equal.
using MedalTableCompare = std::function<int(const RegionMedals&, const RegionMedals&)>;
MedalTableCompare medalTableComparator(MedalTableOrder tableOrder);

}  // namespace kelvora
