/*
 * Scores a sub-zone in passes over its slots: gather each catch and handicap, rank the slots that
 * caught something, then give out zone points. The order counts, because under the ascending
 * scheme a disqualified catch must stay in the ranking and is cleared only afterwards. Summaries
 * are filled last, from the final slots. Results go to the end of the caller's lists, and
 * PlacingScratch lends its working lists, which are reset on use.
 */
#include "core/scoring/sub_zone_placing.h"

#include "core/scoring/catch_arithmetic.h"
#include "core/scoring/rank_with_ties.h"

#include <cstddef>
#include <string_view>
#include <utility>

namespace kelvora {
namespace {

// The bag-limited catch with takeover on the indexed day, written straight into the slot.
void takeBagLimitedCatch(const RuleSet& rules, const DayIndex& day, int index, std::string_view id,
                         SlotResult& slot) {
  const Catch* theirs = nullptr;
  const bool tookOver = day.takeover(index, id, theirs);
  scoreCatchInto(rules, day.catchOf(index, id), tookOver, theirs, slot.fish, slot.weightKg,
                 slot.groups);
}

const Angler* anglerAt(const DayIndex& day, int index) {
  return index >= 0 ? &day.competition->angler(index) : nullptr;
}

// Handicaps worked out beforehand are used when the index has them, by angler index. An angler
// outside the competition has no place in that list and is always computed, with a null angler.
double handicapAt(const RuleSet& rules, const DayIndex& day, int index) {
  const std::vector<double>& known = day.competition->handicaps;
  if (index < 0 || known.empty()) return handicapFraction(rules, anglerAt(day, index));
  return known[static_cast<std::size_t>(index)];
}

// Leaves the ids, handicap, position and zone points as they are.
void clearCatch(SlotResult& slot) {
  slot.fish = 0;
  slot.weightKg = 0;
  slot.catchPoints = 0;
  slot.adjustedCatchPoints = 0;
  slot.groups.reset();
}

// Points for a slot without a catch. With 10 slots and 6 placed, ascending gives 10 for LastPlace,
// 11 for LastPlacePlusOne and 8.5 for AverageUnplaced, the mean of places 7 to 10. Descending
// gives 1 in all three cases.
double blankZonePoints(const ZonePlacingRules& placing, std::size_t slots, std::size_t placed) {
  const double n = static_cast<double>(slots);
  const bool descending = placing.scheme == PlacingScheme::Descending;
  switch (placing.blankCatch) {
    case BlankCatch::Zero:
      return 0;
    case BlankCatch::LastPlace:
      return descending ? 1 : n;
    case BlankCatch::LastPlacePlusOne:
      return descending ? 1 : n + 1;
    case BlankCatch::AverageUnplaced:
      if (descending) return 1;
      return slots - placed > 1 ? (static_cast<double>(placed) + 1 + n) / 2 : n;
  }
  return 0;
}

// A placed slot's tie-breaker values in rule order, rounded so that noise cannot decide.
void addRankingKeys(const std::vector<ZoneTieBreaker>& keys, const SlotResult& slot,
                    std::vector<double>& out) {
  // Adds exactly one value per tie-breaker; placeSubZone finds a slot's values by that fixed
  // width.
  for (const ZoneTieBreaker key : keys) {
    switch (key) {
      case ZoneTieBreaker::AdjustedCatchPoints:
        out.push_back(rankingPoints(slot.adjustedCatchPoints));
        break;
      case ZoneTieBreaker::CatchPoints:
        out.push_back(rankingPoints(slot.catchPoints));
        break;
      case ZoneTieBreaker::FishCount:
        out.push_back(slot.fish);
        break;
      case ZoneTieBreaker::Weight:
        out.push_back(rankingWeight(slot.weightKg));
        break;
    }
  }
}

}  // namespace

// Any one of the three is enough, so a fish that earns no points still gets its slot placed.
bool hasCatch(const SlotResult& slot) {
  return slot.adjustedCatchPoints != 0 || slot.fish != 0 || slot.weightKg != 0;
}

void placeSubZone(const RuleSet& rules, const DayIndex& day, const SubZone& subZone,
                  std::vector<SlotResult>& out, std::vector<SlotSummary>& summaries,
                  PlacingScratch& scratch) {
  const ZonePlacingRules& placing = rules.zonePlacing;
  const bool descending = placing.scheme == PlacingScheme::Descending;
  const std::size_t first = out.size();
  const std::size_t firstSummary = summaries.size();
  const std::size_t count = subZone.slots.size();
  std::vector<char>& disqualified = scratch.disqualified;
  // Resets the flags that the previous sub-zone left in the scratch.
  disqualified.assign(count, 0);

  for (std::size_t i = 0; i < count; ++i) {
    const Slot& slot = subZone.slots[i];
    SlotResult& result = out.emplace_back();
    result.zone = subZone.zone;
    result.subZone = subZone.index;
    result.peg = slot.peg;
    result.kind = slot.kind;
    int anglerIndex = -1;
    if (slot.kind == SlotKind::Angler && slot.anglerId) {
      const std::string& id = *slot.anglerId;
      anglerIndex = day.competition->anglerIndex(id);
      const Angler* angler = anglerAt(day, anglerIndex);
      disqualified[i] = day.isDisqualified(anglerIndex, id) ? 1 : 0;
      // Under ascending a disqualified angler's catch still pushes the others down; under
      // descending it scores nothing.
      if (!disqualified[i] || !descending) takeBagLimitedCatch(rules, day, anglerIndex, id, result);
      result.handicap = handicapAt(rules, day, anglerIndex);
      const CompetitionIndex& competition = *day.competition;
      if (anglerIndex >= 0 && !competition.sharedAnglerIds.empty()) {
        // The id found in the index is the slot's own, so its shared copy stands for it.
        const auto at = static_cast<std::size_t>(anglerIndex);
        result.anglerId = competition.sharedAnglerIds[at];
        result.teamId = competition.sharedTeamIds[at];
      } else {
        result.anglerId = id;
        if (angler && angler->teamId.hasValue()) result.teamId = *angler->teamId;
      }
    } else if (slot.kind == SlotKind::Filler && slot.sourcePeg) {
      const auto source = day.anglerOnPeg.find(*slot.sourcePeg);
      if (source != day.anglerOnPeg.end()) {
        const int sourceIndex = day.competition->anglerIndex(source->second);
        // The scored catch: nothing when the source angler is disqualified.
        if (!day.isDisqualified(sourceIndex, source->second))
          takeBagLimitedCatch(rules, day, sourceIndex, source->second, result);
        // The handicap is taken even when the source angler is disqualified and the filler has no
        // catch.
        if (rules.structure.fillerKeepsHandicap)
          result.handicap = handicapAt(rules, day, sourceIndex);
      }
    }
    // Stays -1 for a filler, so its borrowed catch is not booked to the source angler a second
    // time.
    summaries.emplace_back().angler = anglerIndex;
    result.catchPoints = catchPointsFor(rules, result.fish, result.weightKg);
    result.adjustedCatchPoints = adjustedCatchPoints(result.catchPoints, result.handicap);
  }

  // Taken only after the loop, since growing `out` may move its elements.
  SlotResult* slots = out.data() + first;
  // Filled once the slots are final, while they are still at hand.
  const auto summarise = [&] {
    SlotSummary* summary = summaries.data() + firstSummary;
    for (std::size_t i = 0; i < count; ++i) {
      summary[i].peg = &subZone.slots[i].peg;
      summary[i].zone = &subZone.zone;
      summary[i].fish = slots[i].fish;
      summary[i].weightKg = slots[i].weightKg;
      summary[i].zonePoints = slots[i].zonePoints;
    }
  };
  // A cancelled day keeps its slots, ids and handicaps, but with no catch, no position and 0 zone
  // points. The summaries are still filled, to stay in step with the results.
  if (day.day && day.day->cancelled) {
    for (std::size_t i = 0; i < count; ++i) clearCatch(slots[i]);
    summarise();
    return;
  }

  std::vector<std::size_t>& placed = scratch.placed;
  std::vector<double>& keys = scratch.keys;  // per placed slot, one value per tie-breaker
  placed.clear();
  keys.clear();
  const std::size_t width = placing.tieBreakers.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (!hasCatch(slots[i])) continue;
    placed.push_back(i);
    addRankingKeys(placing.tieBreakers, slots[i], keys);
  }
  // The comparator's indexes count placed slots, not slots of the sub-zone: values of item a start
  // at a * width, and `placed` leads back to the slot. Without tie-breakers the width is 0 and all
  // placed slots are equal.
  rankIndexesInto(
      placed.size(),
      [&](std::size_t a, std::size_t b) {
        for (std::size_t k = 0; k < width; ++k)
          if (const int order = compareHigherFirstTotal(keys[a * width + k], keys[b * width + k]))
            return order;
        return 0;
      },
      placing.equalPositions, scratch.order, scratch.positions);
  const std::vector<double>& positions = scratch.positions;
  const double n = static_cast<double>(count);
  const double blank = blankZonePoints(placing, count, placed.size());
  // Every slot starts with the blank points; the placed ones are overwritten next.
  for (std::size_t i = 0; i < count; ++i) slots[i].zonePoints = blank;
  for (std::size_t k = 0; k < placed.size(); ++k) {
    SlotResult& slot = slots[placed[k]];
    slot.position = positions[k];
    // With 10 slots, first place earns 10 under descending. Two slots sharing places 2 and 3 at
    // the averaged 2.5 earn 8.5 each, or 2.5 each under ascending.
    slot.zonePoints = descending ? n + 1 - positions[k] : positions[k];
  }
  // Runs after the ranking so that the penalty replaces whatever points the slot got: 11 in a
  // sub-zone of 10 under ascending, 0 under descending.
  for (std::size_t i = 0; i < count; ++i) {
    if (!disqualified[i]) continue;
    slots[i].zonePoints = descending ? 0 : n + 1;
    clearCatch(slots[i]);
  }
  summarise();
}

// Builds the indexes for this one call, without teams. The summaries are dropped on return.
std::vector<SlotResult> placeSubZone(const RuleSet& rules, const CompetitionDay& day,
                                     const SubZone& subZone, const std::vector<Angler>& anglers) {
  const CompetitionIndex competition = indexCompetition(anglers, {});
  std::vector<SlotResult> out;
  std::vector<SlotSummary> summaries;
  PlacingScratch scratch;
  out.reserve(subZone.slots.size());
  placeSubZone(rules, indexDay(day, competition), subZone, out, summaries, scratch);
  return out;
}

}  // namespace kelvora
