// Scoring one sub-zone of a day: what every slot caught, its place and its zone points.
#pragma once

#include "core/model/competition_day.h"
#include "core/model/rule_set.h"
#include "core/scoring/day_index.h"
#include "core/scoring/slot_result.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kelvora {

// What the later steps read of a placed slot, kept apart from the wide SlotResult so that a large
// field's passes by angler and by team read a few lines rather than every result again.
struct SlotSummary {
  int angler = -1;                    // index in the competition; -1 for none or an outsider
  const std::string* peg = nullptr;   // the slot's label, as in its result
  const std::string* zone = nullptr;  // the sub-zone's zone, as in its result
  double fish = 0;
  double weightKg = 0;
  double zonePoints = 0;
};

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

// The same with the day already indexed; appends the results to `out` and their summaries, in
// the same order, to `summaries`. The summaries point into `subZone`.
void placeSubZone(const RuleSet& rules, const DayIndex& day, const SubZone& subZone,
                  std::vector<SlotResult>& out, std::vector<SlotSummary>& summaries,
                  PlacingScratch& scratch);

}  // namespace kelvora
