/*
 * Awards individual medals within each angler category and adds them up into a table per region.
 * Anglers who fished and whose result is not averaged are grouped by category, each group is
 * ranked, and places one to three become medallists. Each medallist is then traced through his
 * team to that team's region, whose counts rise. Last, the regions are ranked by the comparator
 * for the rule set's table order and sorted.
 */
#include "core/championships/medals.h"

#include "core/championships/name_order.h"
#include "core/model/json.h"
#include "core/scoring/rank_with_ties.h"

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <unordered_map>

namespace kelvora {
namespace {

// 5 against 3 gives -1, so the larger count ranks higher; 0 lets the caller go on to its next
// criterion.
int moreFirst(int a, int b) { return a == b ? 0 : (a > b ? -1 : 1); }

int compareGoldFirst(const RegionMedals& a, const RegionMedals& b) {
  if (const int order = moreFirst(a.gold, b.gold)) return order;
  if (const int order = moreFirst(a.silver, b.silver)) return order;
  return moreFirst(a.bronze, b.bronze);
}

// One gold and one bronze make 4 points, the same as two silvers; the points order then falls back
// to comparing golds.
int medalPoints(const RegionMedals& line) { return 3 * line.gold + 2 * line.silver + line.bronze; }

// The medal of a place; nothing beyond third.
std::optional<Medal> medalForPlace(double place) {
  // Places are compared exactly, so equal places earn the same medal and a fractional place earns
  // none.
  if (place == 1) return Medal::Gold;
  if (place == 2) return Medal::Silver;
  if (place == 3) return Medal::Bronze;
  return std::nullopt;
}

// How entrants are compared under the rule set's `rankBy`: negative when a ranks higher.
int compareEntrants(MedalRankBy rankBy, const AnglerResult& a, const AnglerResult& b) {
  const auto byWeight = [&] {
    return compareHigherFirstTotal(rankingWeight(a.totalWeightKg), rankingWeight(b.totalWeightKg));
  };
  const auto byFish = [&] { return compareHigherFirstTotal(a.totalFish, b.totalFish); };
  switch (rankBy) {
    case MedalRankBy::TotalWeight:
      if (const int order = byWeight()) return order;
      return byFish();
    case MedalRankBy::TotalFish:
      if (const int order = byFish()) return order;
      return byWeight();
    case MedalRankBy::IndividualResult:
      break;
  }
  // Swapping a and b turns the higher-first comparison round. The other two rankings have returned
  // before this point.
  return compareHigherFirstTotal(b.position, a.position);  // lower position first
}

MedalCategory categoryMedals(const std::string& key, MedalRankBy rankBy,
                             const std::vector<const AnglerResult*>& entrants) {
  MedalCategory category;
  category.category = key;
  category.entrants = static_cast<int>(entrants.size());
  // The comparator receives indexes into entrants, and places is read by those same indexes, so
  // entrants itself is never reordered.
  const std::vector<double> places = rankWithTies(
      entrants.size(),
      [&](std::size_t a, std::size_t b) { return compareEntrants(rankBy, *entrants[a], *entrants[b]); },
      EqualPositions::Shared);
  std::vector<std::size_t> order(entrants.size());
  std::iota(order.begin(), order.end(), 0);
  // A stable sort keeps entrants with the same place in the order in which the results list them.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return places[a] < places[b]; });
  // The list is not cut at three: whoever holds place 1, 2 or 3 gets a medal, so ties can make it
  // longer.
  for (const std::size_t i : order)
    if (const auto medal = medalForPlace(places[i]))
      category.medallists.push_back({*medal, *entrants[i]});
  return category;
}

}  // namespace

MedalTableCompare medalTableComparator(MedalTableOrder tableOrder) {
  switch (tableOrder) {
    case MedalTableOrder::TotalMedals:
      return [](const RegionMedals& a, const RegionMedals& b) {
        // Equal totals are split by gold, then silver, then bronze; lines compare as 0 only when
        // all of these agree.
        if (const int order = moreFirst(a.total, b.total)) return order;
        return compareGoldFirst(a, b);
      };
    case MedalTableOrder::Points:
      return [](const RegionMedals& a, const RegionMedals& b) {
        if (const int order = moreFirst(medalPoints(a), medalPoints(b))) return order;
        return compareGoldFirst(a, b);
      };
    case MedalTableOrder::GoldFirst:
      break;
  }
  return compareGoldFirst;
}

std::optional<MedalResult> computeMedals(const RuleSet& rules, const Competition& competition,
                                         const CompetitionResults& results) {
  // The next line dereferences the medal rules, so it relies on medalsEnabled() being true only
  // when they are present.
  if (!rules.medalsEnabled()) return std::nullopt;
  const MedalRules& medalRules = *rules.medals;

  // These pointers lead into results, which must stay unchanged until the entrants have been
  // copied into the answer.
  std::vector<const AnglerResult*> entrants;
  for (const AnglerResult& result : results.anglers)
    if (result.fished && !result.averaged) entrants.push_back(&result);

  // Each entrant's category as the text of its number, as the table's keys are written.
  std::unordered_map<std::string, std::vector<const AnglerResult*>> byCategory;
  MedalResult medals;
  std::unordered_map<std::string_view, const Angler*> anglers;
  // The keys are views of ids held by the competition; for a repeated id the first angler is kept.
  for (const Angler& angler : competition.anglers) anglers.try_emplace(angler.id, &angler);
  for (const AnglerResult* entrant : entrants) {
    const auto found = anglers.find(entrant->anglerId);
    const Angler* angler = found == anglers.end() ? nullptr : found->second;
    if (angler && angler->category) {
      byCategory[formatJsNumber(*angler->category)].push_back(entrant);
    } else {
      medals.uncategorised.push_back(*entrant);
    }
  }
  // The rule set's table drives the output: each of its categories appears, even with 0 entrants,
  // while a group whose key is not in the table is not listed.
  for (const auto& [key, fraction] : rules.handicaps.category) {
    const auto found = byCategory.find(key);
    medals.categories.push_back(categoryMedals(
        key, medalRules.rankBy,
        found == byCategory.end() ? std::vector<const AnglerResult*>{} : found->second));
  }

  std::unordered_map<std::string, std::size_t> lineOfRegion;
  std::unordered_map<std::string, std::string> regionOfTeam;
  for (const Team& team : competition.teams) {
    std::string region = teamRegion(team);
    regionOfTeam.try_emplace(team.id, region);
    // A team without a region keeps its place in regionOfTeam but opens no line, so its medals
    // count in the category and not in the table. A region without medals still gets a line of
    // zeros.
    if (region.empty() || lineOfRegion.contains(region)) continue;
    // Taken before the push, the size is the index of the line about to be added.
    lineOfRegion.emplace(region, medals.regions.size());
    medals.regions.push_back({region, 0, 0, 0, 0, 0});
  }
  for (const MedalCategory& category : medals.categories) {
    for (const Medallist& medallist : category.medallists) {
      if (!medallist.result.teamId) continue;
      const auto team = regionOfTeam.find(*medallist.result.teamId);
      if (team == regionOfTeam.end()) continue;
      const auto line = lineOfRegion.find(team->second);
      if (line == lineOfRegion.end()) continue;
      // Line numbers hold only while the regions keep their order, so sorting must wait until the
      // counting is done.
      RegionMedals& counts = medals.regions[line->second];
      (medallist.medal == Medal::Gold     ? counts.gold
       : medallist.medal == Medal::Silver ? counts.silver
                                          : counts.bronze) += 1;
      counts.total += 1;
    }
  }

  const MedalTableCompare compare = medalTableComparator(medalRules.tableOrder);
  const std::vector<double> positions = rankWithTies(medals.regions, compare, EqualPositions::Shared);
  std::vector<AlphabeticalKey> names;
  for (std::size_t i = 0; i < medals.regions.size(); ++i) {
    medals.regions[i].position = positions[i];
    names.push_back(alphabeticalKey(medals.regions[i].region));
  }
  std::vector<std::size_t> order(medals.regions.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    // Names decide only the order of lines that share a position, not the position itself.
    if (positions[a] != positions[b]) return positions[a] < positions[b];
    return compareAlphabetical(names[a], names[b]) < 0;
  });
  std::vector<RegionMedals> ordered;
  ordered.reserve(order.size());
  for (const std::size_t i : order) ordered.push_back(medals.regions[i]);
  medals.regions = std::move(ordered);
  return medals;
}

}  // namespace kelvora
