// Selection trials: the draw over four zones and four sessions, the groups of a session, the
// trials mark out of 40 and each trialist's total out of 100.
#pragma once

#include "core/championships/ranking_list.h"
#include "core/model/competition.h"
#include "core/model/random_source.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

inline constexpr int kTrialSessions = 4;  // 0, 1: day 1; 2, 3: day 2
inline constexpr int kTrialZones = 4;
// A zone of this many trialists or more fishes as two sub-zones.
inline constexpr int kTrialSplitSize = 14;

// The zone fished in sessions 0 to 3, by start zone (row start zone - 1).
inline constexpr int kTrialZoneOrder[kTrialZones][kTrialSessions] = {
    {1, 3, 2, 4}, {2, 4, 1, 3}, {3, 1, 4, 2}, {4, 2, 3, 1}};

// The lowest acceptable selectors' mark: Protea and NORVAK colours, and everyone else.
inline constexpr double kSelectorsMinimumProteaNorvak = 17;
inline constexpr double kSelectorsMinimumTrevanA = 15;

struct TrialZoneGroup {
  int zone = 0;            // 1 to 4
  std::optional<int> sub;  // 1 or 2 when the zone is split
  int size = 0;
  std::vector<std::string> ids;  // in placing order

  bool operator==(const TrialZoneGroup&) const = default;
};

struct TrialGroupAngler {
  double peg = 0;
  Angler angler;

  bool operator==(const TrialGroupAngler&) const = default;
};

// The anglers of one zone or sub-zone in one session, by peg.
struct TrialGroup {
  int zone = 0;  // the zone fished in that session
  std::optional<int> sub;
  std::vector<TrialGroupAngler> anglers;

  bool operator==(const TrialGroup&) const = default;
};

enum class TrialShareFrom { Tarnby, Ranking };
inline constexpr std::string_view kTrialShareFromNames[] = {"tarnby", "ranking"};

struct TrialTotal {
  std::string anglerId;
  std::optional<double> ranking;  // his ranking list points; nothing when not on the list
  std::optional<double> tarnby;
  std::optional<TrialShareFrom> shareFrom;
  double rankingShare = 0;  // 40 % of the counting point, 2 decimals
  std::optional<double> trials;
  std::optional<double> selectors;
  double total = 0;  // 2 decimals
  double position = 0;

  bool operator==(const TrialTotal&) const = default;
};

// The zone groups of n trialists: zone sizes as even as can be, earlier zones taking the
// remainder, a zone of 14 or more split in two.
std::vector<TrialZoneGroup> trialZoneGroups(int n);

// Pegs per zone: ceil(n / 4).
int trialPegsPerZone(int n);

// A Fisher-Yates shuffle: from the last index down to 1, swap element i with element
// floor(random() * (i + 1)). A number outside [0, 1) from the source is held to the range.
template <class T>
std::vector<T> shuffledCopy(std::vector<T> items, const RandomSource& random) {
  for (std::size_t i = items.size(); i-- > 1;) {
    const double draw = std::floor(random() * static_cast<double>(i + 1));
    const auto j = draw >= 0 && draw <= static_cast<double>(i) ? static_cast<std::size_t>(draw)
                   : draw > 0                                  ? i
                                                               : 0;
    std::swap(items[i], items[j]);
  }
  return items;
}

// Spreads each colours class evenly over the zone groups, then gives every trialist a random peg
// in each session. Places, selectors' marks and Tarnby points stay; the rest of the draw is new.
Competition drawTrials(const Competition& competition,
                       const RandomSource& random = defaultRandomSource());

// The zone fished in a session (0 to 3); nothing before the draw.
std::optional<int> trialZoneForSession(const Angler& angler, int session);

// The groups of a session: by zone, then sub-zone (none, 1, 2), each by peg. Undrawn anglers are
// left out.
std::vector<TrialGroup> trialSessionGroups(const Competition& competition, int session);

// The trials mark out of 40 from the session places, unrounded; nothing when no session counts.
std::optional<double> trialScore(const Angler& angler);

double selectorsMinimumFor(const Angler& angler);

// Each trialist's total, best first; equal totals share a position and keep the angler order.
std::vector<TrialTotal> trialTotals(const Competition& competition,
                                    const std::vector<RankingEntry>& rankingList);

}  // namespace kelvora
