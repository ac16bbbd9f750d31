#include "core/scoring/day_index.h"

#include "core/scoring/catch_arithmetic.h"

namespace kelvora {

AnglersById indexAnglers(const Competition& competition) {
  AnglersById byId;
  byId.reserve(competition.anglers.size());
  for (const Angler& angler : competition.anglers) byId.insert_or_assign(angler.id, &angler);
  return byId;
}

DayIndex indexDay(const CompetitionDay& day) {
  DayIndex index;
  index.day = &day;
  index.catches.reserve(day.catches.size());
  for (const auto& [id, entry] : day.catches) index.catches.emplace(id, &entry);
  index.anglerPenalties.reserve(day.anglerPenalties.size());
  for (const auto& [id, points] : day.anglerPenalties)
    index.anglerPenalties.emplace(id, finiteOrZero(points));
  if (day.takeovers)
    for (const auto& [id, reserve] : *day.takeovers) index.takeovers.emplace(id, reserve);
  if (day.disqualified)
    for (const auto& [id, mark] : *day.disqualified)
      if (mark) index.disqualified.insert(id);
  for (const SubZone& subZone : day.subZones)
    for (const Slot& slot : subZone.slots)
      if (slot.kind == SlotKind::Angler && slot.anglerId)
        index.anglerOnPeg.insert_or_assign(slot.peg, *slot.anglerId);
  return index;
}

const Catch* DayIndex::catchOf(std::string_view anglerId) const {
  const auto it = catches.find(anglerId);
  return it == catches.end() ? nullptr : it->second;
}

bool DayIndex::isDisqualified(std::string_view anglerId) const {
  return disqualified.contains(anglerId);
}

}  // namespace kelvora

namespace kelvora {

double DayIndex::anglerPenalty(std::string_view anglerId) const {
  const auto it = anglerPenalties.find(anglerId);
  return it == anglerPenalties.end() ? 0.0 : it->second;
}

}  // namespace kelvora
