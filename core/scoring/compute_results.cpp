/*
 * Turns a record and its rules into a competition's results. Each day is indexed and its sub-zones
 * are placed, which fills one shared ResultsContext with slots and slot summaries. The angler
 * results are built from the summaries and ranked by a merit key, and the team results are then
 * built from the context and the angler results. That order matters, because each stage reads what
 * the one before left in the context. The slots are moved out into the results last.
 */
#include "core/model/numbers.h"
#include "core/scoring/competition_results.h"
#include "core/scoring/individual_results.h"
#include "core/scoring/poc_rules.h"
#include "core/scoring/rank_with_ties.h"
#include "core/scoring/results_builder.h"
#include "core/scoring/sub_zone_placing.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace kelvora {
namespace {

// Zero is a valid slot index, so the largest value stands for no slot.
constexpr std::size_t kNoSlot = std::numeric_limits<std::size_t>::max();

// Where an angler stood on one day: what his first slot holds and the zone points of all his
// slots, copied while the slots are read in order rather than fetched from them angler by angler.
struct AnglerSlots {
  std::size_t first = kNoSlot;
  // Borrowed from the slot summary, and null until a slot is found; test first before following
  // it.
  const std::string* peg = nullptr;
  double fish = 0;
  double weightKg = 0;
  double zonePoints = 0;
};

// By angler index; slots of anglers outside the competition belong to nobody's result.
std::vector<AnglerSlots> slotsByAngler(const std::vector<SlotSummary>& slots, std::size_t anglers) {
  std::vector<AnglerSlots> byAngler(anglers);
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const SlotSummary& slot = slots[i];
    // Must come before the cast: a negative index would become a huge one and read past the
    // vector.
    if (slot.angler < 0) continue;
    AnglerSlots& own = byAngler[static_cast<std::size_t>(slot.angler)];
    // Catch is taken once but zone points add up: with slots worth 3 and 5 points and 12 fish on
    // the first, he gets 8 points and 12 fish.
    if (own.first == kNoSlot) {
      own.first = i;
      own.peg = slot.peg;
      own.fish = slot.fish;
      own.weightKg = slot.weightKg;
    }
    own.zonePoints += slot.zonePoints;
  }
  return byAngler;
}

// The first run of digits in a peg label as a whole number; 0 when it has none.
double pegNumberOf(std::string_view peg) {
  std::size_t at = 0;
  while (at < peg.size() && (peg[at] < '0' || peg[at] > '9')) ++at;
  // A double, so a very long run of digits loses precision instead of overflowing. "A12-7" gives
  // 12, since the scan stops at the dash.
  double number = 0;
  for (; at < peg.size() && peg[at] >= '0' && peg[at] <= '9'; ++at)
    number = number * 10 + (peg[at] - '0');
  return number;
}

// The values the merit list is ordered by, rounded where noise could decide.
struct MeritKey {
  bool fished = false;
  bool averaged = false;
  int daysFished = 0;
  double totalPoints = 0;
  double totalFish = 0;
  double totalWeight = 0;
  double bestDayWeight = 0;
  double pegNumberSum = 0;
  std::int64_t affiliationNo = 0;
};

// Negative puts a ahead of b, positive puts it behind, and 0 is a tie. The first difference
// decides, so the order of the tests is the order of merit.
int compareMerit(const RuleSet& rules, const MeritKey& a, const MeritKey& b) {
  // Comes before points: where low points win, an angler who never fished would otherwise lead
  // with a total of 0.
  if (a.fished != b.fished) return a.fished ? -1 : 1;
  if (a.averaged != b.averaged) return a.averaged ? 1 : -1;
  if (rules.individual.anglersWhoMissADayLast() && a.daysFished != b.daysFished)
    return a.daysFished > b.daysFished ? -1 : 1;
  // Outside the descending scheme the arguments are swapped, so the lower total leads: 7 points
  // rank ahead of 9.
  const int byPoints = rules.zonePlacing.scheme == PlacingScheme::Descending
                           ? compareHigherFirstTotal(a.totalPoints, b.totalPoints)
                           : compareHigherFirstTotal(b.totalPoints, a.totalPoints);
  if (byPoints != 0) return byPoints;
  // Tie-breakers apply in the order the rules list them, and later ones are reached only while the
  // earlier ones are level.
  for (const IndividualTieBreaker key : rules.individual.tieBreakers) {
    int order = 0;
    switch (key) {
      case IndividualTieBreaker::TotalFish:
        order = compareHigherFirstTotal(a.totalFish, b.totalFish);
        break;
      case IndividualTieBreaker::TotalWeight:
        order = compareHigherFirstTotal(a.totalWeight, b.totalWeight);
        break;
      case IndividualTieBreaker::BestDayWeight:
        order = compareHigherFirstTotal(a.bestDayWeight, b.bestDayWeight);
        break;
      case IndividualTieBreaker::PegNumberSum:
        order = compareHigherFirstTotal(a.pegNumberSum, b.pegNumberSum);
        break;
      case IndividualTieBreaker::AffiliationNumberDescending:
        // Compared rather than subtracted, which could overflow. A missing number was stored as 0
        // and so ranks behind any positive one.
        order = a.affiliationNo == b.affiliationNo ? 0 : (a.affiliationNo > b.affiliationNo ? -1 : 1);
        break;
    }
    if (order != 0) return order;
  }
  return 0;
}

// Days without a peg of a PoC-averaged angler get the mean of his days with one.
void applyPocAverage(AnglerResult& result) {
  // Days worth 4 and 7 points with a peg and a third without one: 11 / 2 gives the third 5.5.
  double sum = 0;
  int fishedDays = 0;
  for (const AnglerDayResult& day : result.days) {
    if (!day.peg) continue;
    sum += day.points;
    ++fishedDays;
  }
  // With no pegged day there is nothing to average; leaving here avoids dividing by zero and keeps
  // the averaged flag false.
  if (fishedDays == 0) return;
  const double mean = round2(sum / fishedDays);
  for (AnglerDayResult& day : result.days) {
    if (day.peg) continue;
    // Replaces the day's points outright, including any penalty already worked into them; fish and
    // weight stay as they were.
    day.points = mean;
    day.averaged = true;
  }
  result.averaged = true;
}

}  // namespace

// Needs the context's days, summaries and averaged flags filled first, with days and summaries in
// the order of competition.days.
std::vector<AnglerResult> buildAnglerResults(const ResultsContext& context) {
  const RuleSet& rules = context.rules;
  const Competition& competition = context.competition;
  const bool descending = context.descending();

  std::vector<std::vector<AnglerSlots>> byDay;
  byDay.reserve(context.summaries.size());
  for (const std::vector<SlotSummary>& day : context.summaries)
    byDay.push_back(slotsByAngler(day, competition.anglers.size()));

  std::vector<AnglerResult> results;
  std::vector<MeritKey> keys;
  results.reserve(competition.anglers.size());
  keys.reserve(competition.anglers.size());
  for (std::size_t a = 0; a < competition.anglers.size(); ++a) {
    const Angler& angler = competition.anglers[a];
    // Of two anglers with one id, both read the slots and entries of that id.
    const auto self = static_cast<std::size_t>(context.index.ownIndex(a));
    AnglerResult result;
    result.anglerId = angler.id;
    result.teamId = angler.teamId.get();
    result.days.reserve(competition.days.size());
    for (std::size_t d = 0; d < competition.days.size(); ++d) {
      const CompetitionDay& day = competition.days[d];
      AnglerDayResult dayResult;
      dayResult.day = day.day;
      const AnglerSlots& own = byDay[d][self];
      if (own.first != kNoSlot) {
        dayResult.peg = *own.peg;
        dayResult.zonePoints = own.zonePoints;
        // On a day that is not cancelled his slots carry his scored catch (zero when
        // disqualified); on a cancelled day they carry nothing.
        dayResult.fish = own.fish;
        dayResult.weightKg = own.weightKg;
      }
      // A cancelled day charges no penalty, even when one was entered.
      dayResult.penalty = day.cancelled ? 0 : context.days[d].penalties[self];
      // A penalty always worsens the score: 6 zone points with a penalty of 2 become 4 when high
      // points win and 8 when low points win.
      dayResult.points = descending ? dayResult.zonePoints - dayResult.penalty
                                    : dayResult.zonePoints + dayResult.penalty;
      // Floored day by day, before totalling, so 3 points less a penalty of 5 give 0 and the
      // excess does not eat into another day.
      if (rules.individual.penaltyFloorZero && dayResult.points < 0) dayResult.points = 0;
      result.fished = result.fished || dayResult.peg.has_value();
      result.days.push_back(std::move(dayResult));
    }
    // Has to follow the last day, since the mean needs them all, and precede the totals, which
    // include the averaged points.
    if (context.averaged[self]) applyPocAverage(result);

    MeritKey key;
    key.fished = result.fished;
    key.averaged = result.averaged;
    for (const AnglerDayResult& day : result.days) {
      result.totalFish += day.fish;
      result.totalWeightKg += day.weightKg;
      result.totalPoints += day.points;
      key.bestDayWeight = std::max(key.bestDayWeight, rankingWeight(day.weightKg));
      // Averaged days have no peg, so they add points to the total but do not count as days
      // fished.
      if (day.peg) {
        ++key.daysFished;
        key.pegNumberSum += pegNumberOf(*day.peg);
      }
    }
    // Only the key is rounded for ranking; the result keeps its total as summed.
    key.totalPoints = rankingPoints(result.totalPoints);
    key.totalFish = result.totalFish;
    key.totalWeight = rankingWeight(result.totalWeightKg);
    key.affiliationNo = angler.affiliationNo.value_or(0);
    results.push_back(std::move(result));
    keys.push_back(key);
  }

  // Positions come back in the order of the keys, which matches the results, so the anglers stay
  // in competition order.
  const std::vector<double> positions = rankWithTies(
      keys, [&](const MeritKey& a, const MeritKey& b) { return compareMerit(rules, a, b); },
      rules.individual.equalPositions);
  for (std::size_t i = 0; i < results.size(); ++i) results[i].position = positions[i];
  return results;
}

namespace {

CompetitionResults computeParts(const RuleSet& rules, const Competition& competition, bool teams) {
  // The index keeps a pointer to the competition's anglers, and each day's index points at
  // context.index, so neither may move or die while the context is in use.
  ResultsContext context{rules, competition,
                         indexCompetition(competition.anglers, competition.teams, rules),
                         {}, {}, {}, {}};
  context.days.reserve(competition.days.size());
  context.slots.reserve(competition.days.size());
  context.summaries.reserve(competition.days.size());
  PlacingScratch scratch;
  for (const CompetitionDay& day : competition.days) {
    context.days.push_back(indexDay(day, context.index));
    std::size_t count = 0;
    for (const SubZone& subZone : day.subZones) count += subZone.slots.size();
    std::vector<SlotResult> daySlots;
    std::vector<SlotSummary> summaries;
    daySlots.reserve(count);
    summaries.reserve(count);
    for (const SubZone& subZone : day.subZones)
      placeSubZone(rules, context.days.back(), subZone, daySlots, summaries, scratch);
    // Moving a vector hands over its buffer, so pointers to its elements stay valid.
    context.slots.push_back(std::move(daySlots));
    context.summaries.push_back(std::move(summaries));
  }
  context.averaged = pocAveragedFlags(competition, rules, context.index);

  CompetitionResults results;
  results.anglers = buildAnglerResults(context);
  if (teams) results.teams = buildTeamResults(context, results.anglers);
  // Of two days with the same number, the later one's slots remain in the map.
  for (std::size_t d = 0; d < competition.days.size(); ++d)
    results.slots[competition.days[d].day] = std::move(context.slots[d]);
  return results;
}

}  // namespace

CompetitionResults computeResults(const RuleSet& rules, const Competition& competition) {
  return computeParts(rules, competition, true);
}

// Leaves the team list empty; slots and anglers are computed exactly as in the full results.
CompetitionResults computeIndividualResults(const RuleSet& rules, const Competition& competition) {
  return computeParts(rules, competition, false);
}

}  // namespace kelvora
