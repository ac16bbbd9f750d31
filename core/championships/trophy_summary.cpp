/*
 * Builds the prize-giving figures from results that are already scored. One pass over
 * results.anglers picks the entrants, and the totals, the bag list, the fish list and each day's
 * winners are all taken from that one selection. Every ranked list is a stable sort with a chain
 * of tie-breaks, cut to n, so entrants equal on every key stay in the order of results.anglers.
 */
#include "core/championships/trophy_summary.h"

#include "core/championships/record_fish.h"
#include "core/scoring/rank_with_ties.h"

#include <algorithm>
#include <cstddef>

namespace kelvora {
namespace {

// The first n of the items after a stable sort by `before`.
template <class T, class Before>
std::vector<T> firstN(std::vector<T> items, int n, Before before) {
  std::stable_sort(items.begin(), items.end(), before);
  // Held to 0 because a negative n cast to size_t becomes huge, and the whole list would be kept
  // instead of none.
  if (n < 0) n = 0;
  if (items.size() > static_cast<std::size_t>(n)) items.resize(static_cast<std::size_t>(n));
  return items;
}

// Heavier first; weights compare at the engine's four decimals.
int compareWeights(double a, double b) {
  return compareHigherFirstTotal(rankingWeight(a), rankingWeight(b));
}

}  // namespace

TrophySummary trophySummary(const RuleSet& rules, const Competition& competition,
                            const CompetitionResults& results, int n) {
  const bool descending = rules.zonePlacing.scheme == PlacingScheme::Descending;
  std::vector<AnglerResult> entrants;
  for (const AnglerResult& result : results.anglers)
    if (result.fished && !result.averaged) entrants.push_back(result);

  TrophySummary summary;
  for (const AnglerResult& entrant : entrants) {
    summary.totalFish += entrant.totalFish;
    summary.totalWeightKg += entrant.totalWeightKg;
  }
  summary.heaviestFish = heaviestPerSpecies(competition.heavyFish);

  summary.heaviestBags = firstN(entrants, n, [](const AnglerResult& a, const AnglerResult& b) {
    const int byWeight = compareWeights(a.totalWeightKg, b.totalWeightKg);
    if (byWeight != 0) return byWeight < 0;
    return compareHigherFirstTotal(a.totalFish, b.totalFish) < 0;
  });
  summary.mostFish = firstN(entrants, n, [](const AnglerResult& a, const AnglerResult& b) {
    const int byFish = compareHigherFirstTotal(a.totalFish, b.totalFish);
    if (byFish != 0) return byFish < 0;
    return compareWeights(a.totalWeightKg, b.totalWeightKg) < 0;
  });

  // k indexes competition.days and each entrant's days alike, so both must run in the same order.
  // An entrant with fewer days, or without a peg that day, is no candidate.
  for (std::size_t k = 0; k < competition.days.size(); ++k) {
    DayWinners day;
    day.day = competition.days[k].day;
    if (!competition.days[k].cancelled) {
      std::vector<DayWinner> candidates;
      for (const AnglerResult& entrant : entrants) {
        if (k >= entrant.days.size() || !entrant.days[k].peg) continue;
        const AnglerDayResult& result = entrant.days[k];
        candidates.push_back(
            {entrant.anglerId, entrant.teamId, result.points, result.fish, result.weightKg});
      }
      day.winners = firstN(std::move(candidates), n, [&](const DayWinner& a, const DayWinner& b) {
        const double pa = rankingPoints(a.points);
        const double pb = rankingPoints(b.points);
        // Swapping the arguments turns the comparison round: under a descending scheme 10 points
        // come before 8, under any other 1 comes before 2.
        const int byPoints =
            descending ? compareHigherFirstTotal(pa, pb) : compareHigherFirstTotal(pb, pa);
        if (byPoints != 0) return byPoints < 0;
        const int byFish = compareHigherFirstTotal(a.fish, b.fish);
        if (byFish != 0) return byFish < 0;
        return compareWeights(a.weightKg, b.weightKg) < 0;
      });
    }
    // A cancelled day is pushed too, with no winners, so dayWinners keeps the same indexes as
    // competition.days.
    summary.dayWinners.push_back(std::move(day));
  }
  return summary;
}

}  // namespace kelvora
