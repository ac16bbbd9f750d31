/*
 * Turns one competition's slots and finished angler results into each team's daily and overall
 * score and position. For each day the slots are gathered into runs per team, then zone points,
 * missing charges, bonus and penalty make one figure, and the teams are ranked by a key. The
 * overall pass adds up the stored day results, so it must follow the day loop; it ranks through
 * the same comparison. Data is addressed by team or angler index, so the vectors here stay
 * parallel to the competition's lists. Under the descending scheme more points are better,
 * otherwise fewer are.
 */
#include "core/scoring/catch_arithmetic.h"
#include "core/scoring/competition_results.h"
#include "core/scoring/poc_rules.h"
#include "core/scoring/rank_with_ties.h"
#include "core/scoring/results_builder.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

namespace kelvora {
namespace {

// What a team's angler slots gave on one day; its zone points and zones are runs of the day's
// shared arrays (DayTeamSlots), so that a day costs a few allocations rather than some per team.
struct TeamSlots {
  std::size_t first = 0;     // where the team's run starts in both arrays
  std::size_t slots = 0;     // zone points in the run, in slot order
  std::size_t zoneCount = 0; // distinct zones in the run, in the order met
  double fish = 0;
  double weightKg = 0;
  int pocOnPegs = 0;
};

// The zone names are views of the strings behind the slots, so the day's summaries must outlive
// this object. Both arrays have the same length, since a team cannot have more distinct zones than
// slots; zoneCount keeps the unused end of a run out of searches.
struct DayTeamSlots {
  std::vector<TeamSlots> teams;  // by team index
  std::vector<double> zonePoints;
  std::vector<std::string_view> zones;

  const double* pointsBegin(const TeamSlots& team) const { return zonePoints.data() + team.first; }
  const double* pointsEnd(const TeamSlots& team) const { return pointsBegin(team) + team.slots; }
  bool fishesIn(const TeamSlots& team, std::string_view zone) const {
    const auto begin = zones.begin() + static_cast<std::ptrdiff_t>(team.first);
    const auto end = begin + static_cast<std::ptrdiff_t>(team.zoneCount);
    // Zone names are a letter or two: the first letter settles most comparisons without a call.
    return std::any_of(begin, end, [zone](std::string_view known) {
      // The sizes are equal here, so an empty zone means both are empty; testing that first keeps
      // known[0] from reading an empty view.
      return known.size() == zone.size() &&
             (zone.empty() || (known[0] == zone[0] && known.substr(1) == zone.substr(1)));
    });
  }
};

// Tie-breaker values of a team, each built so that the higher one is the better.
struct TeamKey {
  // Kept with its own sign, unlike the values below: compareTeams turns the order round for it.
  double points = 0;
  double totalFish = 0;
  double totalWeight = 0;
  double bestAngler = kLowestTieValue;
  double heaviestAngler = 0;
  double bestDayWeight = 0;
  double bestDayPoints = kLowestTieValue;
};

// Points decide first, then the tie-breakers in the order of the list; the first non-zero result
// ends the comparison, and 0 leaves the teams tied for rankWithTies to place by its mode.
int compareTeams(bool descending, const std::vector<TeamTieBreaker>& tieBreakers,
                 const TeamKey& a, const TeamKey& b) {
  // Where fewer points win the arguments are swapped: 10 against 12 is compared as 12 against 10,
  // which puts the team with 10 ahead.
  const int byPoints = descending ? compareHigherFirstTotal(a.points, b.points)
                                  : compareHigherFirstTotal(b.points, a.points);
  if (byPoints != 0) return byPoints;
  for (const TeamTieBreaker key : tieBreakers) {
    int order = 0;
    switch (key) {
      case TeamTieBreaker::TotalFish:
        order = compareHigherFirstTotal(a.totalFish, b.totalFish);
        break;
      case TeamTieBreaker::TotalWeight:
        order = compareHigherFirstTotal(a.totalWeight, b.totalWeight);
        break;
      case TeamTieBreaker::BestAngler:
        order = compareHigherFirstTotal(a.bestAngler, b.bestAngler);
        break;
      case TeamTieBreaker::HeaviestAngler:
        order = compareHigherFirstTotal(a.heaviestAngler, b.heaviestAngler);
        break;
      case TeamTieBreaker::BestDayWeight:
        order = compareHigherFirstTotal(a.bestDayWeight, b.bestDayWeight);
        break;
      case TeamTieBreaker::BestDayPoints:
        order = compareHigherFirstTotal(a.bestDayPoints, b.bestDayPoints);
        break;
    }
    if (order != 0) return order;
  }
  return 0;
}

std::vector<double> rankTeams(bool descending, const std::vector<TeamTieBreaker>& tieBreakers,
                              const std::vector<TeamKey>& keys, EqualPositions mode) {
  return rankWithTies(
      keys,
      [&](const TeamKey& a, const TeamKey& b) { return compareTeams(descending, tieBreakers, a, b); },
      mode);
}

// By team index: the slots whose angler's team is that team. `poc` holds per angler index
// whether he is a PoC angler, read once rather than from his record at every slot.
DayTeamSlots slotsByTeam(const ResultsContext& context, std::size_t day,
                         const std::vector<char>& poc) {
  DayTeamSlots out;
  out.teams.resize(context.competition.teams.size());
  const std::vector<SlotSummary>& slots = context.summaries[day];
  // Negative for a slot without an angler or an angler without a team. Both passes below must skip
  // the same slots, or the runs would not fit their contents.
  const auto teamOf = [&](const SlotSummary& slot) {
    return slot.angler < 0 ? -1 : context.index.anglerTeam[static_cast<std::size_t>(slot.angler)];
  };
  for (const SlotSummary& slot : slots)
    if (const int t = teamOf(slot); t >= 0) ++out.teams[static_cast<std::size_t>(t)].slots;
  std::size_t first = 0;
  // Turns counts into starts: teams with 2, 0 and 3 slots start at 0, 2 and 2, and first ends at
  // 5, the size of both arrays. slots goes back to 0 because the second pass uses it as its write
  // position and so counts it up again.
  for (TeamSlots& team : out.teams) {
    team.first = first;
    first += team.slots;
    team.slots = 0;
  }
  out.zonePoints.resize(first);
  out.zones.resize(first);
  for (const SlotSummary& slot : slots) {
    const int t = teamOf(slot);
    if (t < 0) continue;
    TeamSlots& team = out.teams[static_cast<std::size_t>(t)];
    out.zonePoints[team.first + team.slots++] = slot.zonePoints;
    // fishesIn sees only the zones recorded so far, so two slots in one zone leave a single entry.
    if (!out.fishesIn(team, *slot.zone)) out.zones[team.first + team.zoneCount++] = *slot.zone;
    team.fish += slot.fish;
    team.weightKg += slot.weightKg;
    if (poc[static_cast<std::size_t>(slot.angler)]) ++team.pocOnPegs;
  }
  return out;
}

// The zones of the day's draw that the rule set knows, each with a mark per team index drawn
// in it.
std::vector<std::pair<std::string_view, std::vector<char>>> drawnZones(
    const ResultsContext& context, int dayNumber) {
  std::vector<std::pair<std::string_view, std::vector<char>>> zones;
  const Competition& competition = context.competition;
  // Day numbers count from 1. A 0 would pass the size test below and then wrap round to a huge
  // index when 1 is subtracted.
  if (!competition.drawOrder || dayNumber < 1) return zones;
  const auto& days = competition.drawOrder->days;
  if (static_cast<std::size_t>(dayNumber) > days.size()) return zones;
  const auto& known = context.rules.structure.zones;
  for (const auto& [zone, teams] : days[static_cast<std::size_t>(dayNumber) - 1]) {
    // A zone the rules no longer have is a stale entry of an old draw, not a peg of this day.
    if (std::find(known.begin(), known.end(), zone) == known.end()) continue;
    std::vector<char> drawn(competition.teams.size(), 0);
    for (const std::string& id : teams) {
      const int t = context.index.teamIndex(id);
      if (t >= 0) drawn[static_cast<std::size_t>(t)] = 1;
    }
    zones.emplace_back(zone, std::move(drawn));
  }
  return zones;
}

double countedZonePoints(const TeamRules& team, bool descending, std::vector<double>& list) {
  // Cuts the list only when it is longer than countBest; an unset or non-positive number counts
  // everything. Where fewer points win, 7, 1 and 3 with a countBest of 2 sort to 1, 3, 7 and give
  // 4.
  if (team.countBest && *team.countBest > 0 &&
      static_cast<std::size_t>(*team.countBest) < list.size()) {
    if (descending)
      std::stable_sort(list.begin(), list.end(), std::greater<>());
    else
      std::stable_sort(list.begin(), list.end(), std::less<>());
    list.resize(static_cast<std::size_t>(*team.countBest));
  }
  double sum = 0;
  for (const double points : list) sum += points;
  return sum;
}

// The best of a set of points, as a value where higher is better under either scheme.
struct BestPoints {
  bool descending;
  std::optional<double> best;
  void add(double points) {
    if (!best || (descending ? points > *best : points < *best)) best = points;
  }
  double value() const {
    // Zero would not do for a team with nothing added: where fewer points win it would beat a real
    // best of 3, which is held as -3.
    if (!best) return kLowestTieValue;
    return rankingPoints(descending ? *best : -*best);
  }
};

}  // namespace

// The anglers must come in the order of competition.anglers, each with a day entry for every
// competition day, since both are read by plain index. The results keep the competition's team
// order and are not sorted by position.
std::vector<TeamResult> buildTeamResults(const ResultsContext& context,
                                         const std::vector<AnglerResult>& anglers) {
  const RuleSet& rules = context.rules;
  const Competition& competition = context.competition;
  const bool descending = context.descending();
  const std::size_t teamCount = competition.teams.size();
  // One more than the number of teams: with 8 teams each missing zone adds 9.
  const double missingCharge = static_cast<double>(teamCount) + 1;
  const double bonusValue = rules.team.bonus.points.numberOfTeams
                                ? static_cast<double>(teamCount)
                                : rules.team.bonus.points.points;
  const std::optional<int> requiredPoc = requiredPocAnglers(competition, rules);
  const bool chargeMissing = rules.team.missingAngler.has_value();

  std::vector<TeamResult> results(teamCount);
  for (std::size_t t = 0; t < teamCount; ++t) {
    results[t].teamId = competition.teams[t].id;
    results[t].days.reserve(competition.days.size());
  }

  // Of two teams with one id, both read the slots and anglers of that id.
  std::vector<std::size_t> self(teamCount);
  for (std::size_t t = 0; t < teamCount; ++t)
    self[t] = static_cast<std::size_t>(context.index.teamIndex(competition.teams[t].id));

  // Every angler whose teamId is the team's, reserves included, for the angler tie-breakers.
  std::vector<std::vector<const AnglerResult*>> teamAnglers(teamCount);
  for (std::size_t a = 0; a < anglers.size(); ++a) {
    const int t = context.index.anglerTeam[a];
    if (t >= 0) teamAnglers[static_cast<std::size_t>(t)].push_back(&anglers[a]);
  }

  std::vector<char> poc;
  poc.reserve(competition.anglers.size());
  for (const Angler& angler : competition.anglers) poc.push_back(angler.isPoc() ? 1 : 0);

  for (std::size_t d = 0; d < competition.days.size(); ++d) {
    const CompetitionDay& day = competition.days[d];
    const DayTeamSlots byTeam = slotsByTeam(context, d, poc);
    const auto zones = drawnZones(context, day.day);
    std::vector<TeamKey> keys(teamCount);
    std::vector<double> list;
    for (std::size_t t = 0; t < teamCount; ++t) {
      const std::string& id = competition.teams[t].id;
      const TeamSlots& slots = byTeam.teams[self[t]];

      // Refilled for each team, because countedZonePoints may sort and shorten it.
      list.assign(byTeam.pointsBegin(slots), byTeam.pointsEnd(slots));
      if (chargeMissing && !day.cancelled) {
        for (const auto& [zone, drawn] : zones) {
          const bool holdsPeg = drawn[self[t]] != 0;
          // One charge for each zone the team was drawn in but has no slot in. It joins the list
          // before the best scores are picked, so countBest may drop it again.
          if (holdsPeg && !byTeam.fishesIn(slots, zone)) list.push_back(missingCharge);
        }
      }

      TeamDayResult result;
      result.day = day.day;
      result.fish = slots.fish;
      result.weightKg = slots.weightKg;
      result.zonePoints = countedZonePoints(rules.team, descending, list);
      // A cancelled day brings no bonus, penalty or missing charge, but its slots still count and
      // it still gets an entry, which keeps days parallel to competition.days.
      if (!day.cancelled && teamGetsBonus(day, id, requiredPoc, slots.pocOnPegs))
        result.bonus = bonusValue;
      if (!day.cancelled) {
        const double* penalty = day.teamPenalties.find(id);
        result.penalty = penalty ? finiteOrZero(*penalty) : 0;
      }
      // With 12 zone points, a bonus of 2 and a penalty of 1, the day gives 13 when more is better
      // and 11 when fewer is better.
      result.points = descending ? result.zonePoints + result.bonus - result.penalty
                                 : result.zonePoints - result.bonus + result.penalty;

      TeamKey& key = keys[t];
      key.points = rankingPoints(result.points);
      key.totalFish = result.fish;
      key.totalWeight = rankingWeight(result.weightKg);
      key.bestDayWeight = key.totalWeight;
      key.bestDayPoints = rankingPoints(descending ? result.points : -result.points);
      BestPoints best{descending, std::nullopt};
      for (const AnglerResult* angler : teamAnglers[self[t]]) {
        const AnglerDayResult& own = angler->days[d];
        // Without a peg the angler did not take part that day, and his points must not compete for
        // the team's best.
        if (own.peg) best.add(own.points);
        key.heaviestAngler = std::max(key.heaviestAngler, rankingWeight(own.weightKg));
      }
      key.bestAngler = best.value();
      results[t].days.push_back(result);
    }
    // Ranking waits until every team has its key. The loop above added exactly one day to each
    // team, so back() is the day being ranked.
    const std::vector<double> positions =
        rankTeams(descending, rules.team.tieBreakers, keys, rules.team.dayEqualPositions);
    for (std::size_t t = 0; t < teamCount; ++t) results[t].days.back().position = positions[t];
  }

  std::vector<TeamKey> keys(teamCount);
  for (std::size_t t = 0; t < teamCount; ++t) {
    TeamResult& result = results[t];
    TeamKey& key = keys[t];
    BestPoints bestDay{descending, std::nullopt};
    for (const TeamDayResult& day : result.days) {
      result.totalFish += day.fish;
      result.totalWeightKg += day.weightKg;
      result.totalPoints += day.points;
      key.bestDayWeight = std::max(key.bestDayWeight, rankingWeight(day.weightKg));
      bestDay.add(day.points);
    }
    key.points = rankingPoints(result.totalPoints);
    key.totalFish = result.totalFish;
    key.totalWeight = rankingWeight(result.totalWeightKg);
    key.bestDayPoints = bestDay.value();
    BestPoints best{descending, std::nullopt};
    for (const AnglerResult* angler : teamAnglers[self[t]]) {
      // Averaged totals are left out of the best angler, while the weight below is taken from
      // every angler of the team.
      if (angler->fished && !angler->averaged) best.add(angler->totalPoints);
      // Here the weight is the angler's total over the competition, where the day ranking used
      // that day's weight alone.
      key.heaviestAngler = std::max(key.heaviestAngler, rankingWeight(angler->totalWeightKg));
    }
    key.bestAngler = best.value();
  }
  const std::vector<double> positions =
      rankTeams(descending, rules.team.overallTieBreakersOrDay(), keys,
                rules.team.overallEqualPositions);
  for (std::size_t t = 0; t < teamCount; ++t) results[t].position = positions[t];
  return results;
}

}  // namespace kelvora
