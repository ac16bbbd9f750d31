// Scoring one sub-zone of a day: what every slot caught, its place and its zone points.
#pragma once

#include "core/model/competition_day.h"
#include "core/model/rule_set.h"
#include "core/scoring/day_index.h"
#include "core/scoring/slot_result.h"

#include <cstddef>
#include <vector>

namespace kelvora {

// True when the slot's adjusted catch points, fish or weight differ from 0.
bool hasCatch(const SlotResult& slot);

// The sub-zone's SlotResults in slot order; `anglers` are the competition's anglers.
std::vector<SlotResult> placeSubZone(const RuleSet& rules, const CompetitionDay& day,
                                     const SubZone& subZone, const std::vector<Angler>& anglers);

// Working lists of the placing, kept from one sub-zone to the next so that placing one costs no
// allocation once the largest has been placed.
struct PlacingScratch {
  std::vector<char> disqualified;
  std::vector<std::size_t> placed;
  std::vector<double> keys;
  std::vector<std::size_t> order;
  std::vector<double> positions;
};

// The same with the day already indexed; appends the results to `out` and, per slot, the index
// of its angler in the competition (-1 for none or one not in the competition) to `anglerOf`.
void placeSubZone(const RuleSet& rules, const DayIndex& day, const SubZone& subZone,
                  std::vector<SlotResult>& out, std::vector<int>& anglerOf,
                  PlacingScratch& scratch);

}  // namespace kelvora
