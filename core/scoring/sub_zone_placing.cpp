#include "core/scoring/sub_zone_placing.h"

#include "core/scoring/catch_arithmetic.h"
#include "core/scoring/rank_with_ties.h"

#include <cstddef>
#include <string_view>
#include <utility>

namespace kelvora {
namespace {

const Angler* findAngler(const AnglersById& anglers, std::string_view id) {
  const auto it = anglers.find(id);
  return it == anglers.end() ? nullptr : it->second;
}

// catchWithTakeover on the indexed day.
CatchTotals catchWithTakeover(const RuleSet& rules, const DayIndex& day, std::string_view id) {
  const Catch* own = day.catchOf(id);
  CatchTotals totals = own ? toTotals(*own) : CatchTotals{};
  const auto reserve = day.takeovers.find(id);
  if (reserve != day.takeovers.end()) {
    const Catch* theirs = day.catchOf(reserve->second);
    totals = addTotals(rules, totals, theirs ? toTotals(*theirs) : CatchTotals{});
  }
  return totals;
}

CatchTotals bagLimitedCatch(const RuleSet& rules, const DayIndex& day, std::string_view id) {
  CatchTotals totals = catchWithTakeover(rules, day, id);
  limitTotals(rules, totals);
  return totals;
}

// scoredCatch on the indexed day.
CatchTotals scoredCatch(const RuleSet& rules, const DayIndex& day, std::string_view id) {
  if (day.isDisqualified(id)) return {};
  return bagLimitedCatch(rules, day, id);
}

void clearCatch(SlotResult& slot) {
  slot.fish = 0;
  slot.weightKg = 0;
  slot.catchPoints = 0;
  slot.adjustedCatchPoints = 0;
  slot.groups.reset();
}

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

int compareByTieBreakers(const std::vector<ZoneTieBreaker>& keys, const SlotResult& a,
                         const SlotResult& b) {
  for (const ZoneTieBreaker key : keys) {
    int order = 0;
    switch (key) {
      case ZoneTieBreaker::AdjustedCatchPoints:
        order = compareHigherFirstTotal(rankingPoints(a.adjustedCatchPoints),
                                        rankingPoints(b.adjustedCatchPoints));
        break;
      case ZoneTieBreaker::CatchPoints:
        order = compareHigherFirstTotal(rankingPoints(a.catchPoints), rankingPoints(b.catchPoints));
        break;
      case ZoneTieBreaker::FishCount:
        order = compareHigherFirstTotal(a.fish, b.fish);
        break;
      case ZoneTieBreaker::Weight:
        order = compareHigherFirstTotal(rankingWeight(a.weightKg), rankingWeight(b.weightKg));
        break;
    }
    if (order != 0) return order;
  }
  return 0;
}

}  // namespace

bool hasCatch(const SlotResult& slot) {
  return slot.adjustedCatchPoints != 0 || slot.fish != 0 || slot.weightKg != 0;
}

void placeSubZone(const RuleSet& rules, const DayIndex& day, const SubZone& subZone,
                  const AnglersById& anglers, std::vector<SlotResult>& out) {
  const ZonePlacingRules& placing = rules.zonePlacing;
  const bool descending = placing.scheme == PlacingScheme::Descending;
  const std::size_t first = out.size();
  const std::size_t count = subZone.slots.size();
  std::vector<bool> disqualified(count, false);

  for (std::size_t i = 0; i < count; ++i) {
    const Slot& slot = subZone.slots[i];
    SlotResult result;
    result.zone = subZone.zone;
    result.subZone = subZone.index;
    result.peg = slot.peg;
    result.kind = slot.kind;
    CatchTotals scoring;
    if (slot.kind == SlotKind::Angler && slot.anglerId) {
      const std::string& id = *slot.anglerId;
      const Angler* angler = findAngler(anglers, id);
      disqualified[i] = day.isDisqualified(id);
      // Under ascending a disqualified angler's catch still pushes the others down.
      scoring = disqualified[i] && !descending ? bagLimitedCatch(rules, day, id)
                                               : scoredCatch(rules, day, id);
      result.handicap = handicapFraction(rules, angler);
      result.anglerId = id;
      if (angler && angler->teamId.hasValue()) result.teamId = *angler->teamId;
    } else if (slot.kind == SlotKind::Filler && slot.sourcePeg) {
      const auto source = day.anglerOnPeg.find(*slot.sourcePeg);
      if (source != day.anglerOnPeg.end()) {
        scoring = scoredCatch(rules, day, source->second);
        if (rules.structure.fillerKeepsHandicap)
          result.handicap = handicapFraction(rules, findAngler(anglers, source->second));
      }
    }
    result.fish = scoring.fish;
    result.weightKg = scoring.weightKg;
    result.groups = std::move(scoring.groups);
    result.catchPoints = catchPointsFor(rules, result.fish, result.weightKg);
    result.adjustedCatchPoints = adjustedCatchPoints(result.catchPoints, result.handicap);
    out.push_back(std::move(result));
  }

  SlotResult* slots = out.data() + first;
  if (day.day && day.day->cancelled) {
    for (std::size_t i = 0; i < count; ++i) clearCatch(slots[i]);
    return;
  }

  std::vector<std::size_t> placed;
  for (std::size_t i = 0; i < count; ++i)
    if (hasCatch(slots[i])) placed.push_back(i);
  const std::vector<double> positions = rankWithTies(
      placed.size(),
      [&](std::size_t a, std::size_t b) {
        return compareByTieBreakers(placing.tieBreakers, slots[placed[a]], slots[placed[b]]);
      },
      placing.equalPositions);
  const double n = static_cast<double>(count);
  const double blank = blankZonePoints(placing, count, placed.size());
  for (std::size_t i = 0; i < count; ++i) slots[i].zonePoints = blank;
  for (std::size_t k = 0; k < placed.size(); ++k) {
    SlotResult& slot = slots[placed[k]];
    slot.position = positions[k];
    slot.zonePoints = descending ? n + 1 - positions[k] : positions[k];
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (!disqualified[i]) continue;
    slots[i].zonePoints = descending ? 0 : n + 1;
    clearCatch(slots[i]);
  }
}

std::vector<SlotResult> placeSubZone(const RuleSet& rules, const CompetitionDay& day,
                                     const SubZone& subZone, const AnglersById& anglers) {
  std::vector<SlotResult> out;
  out.reserve(subZone.slots.size());
  placeSubZone(rules, indexDay(day), subZone, anglers, out);
  return out;
}

}  // namespace kelvora
