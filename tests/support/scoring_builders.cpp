/*
 * Fills in the model types so that a test can write a scoring case in a few calls. Slots go into
 * sub-zones and sub-zones into a day, while catches are built apart for the test to place in the
 * day's maps. Nothing is checked here: ids, zones and peg labels have to agree by the test's own
 * care.
 */
#include "support/scoring_builders.h"

namespace kelvora::test {

Catch makeCatch(double fish, double weightKg) {
  Catch entry;
  entry.fish = fish;
  entry.weightKg = weightKg;
  return entry;
}

Catch makeGroupedCatch(const std::vector<ColumnCatch>& columns) {
  Catch entry;
  // Set even when there are no columns, so the result still has groups, only empty ones.
  entry.groups.emplace();
  for (const ColumnCatch& column : columns) {
    GroupCatch group;
    group.fish = column.fish;
    group.weightKg = column.weightKg;
    entry.groups->set(column.id, std::move(group));
    // The totals follow from the columns: 2 fish of 1.5 kg and 3 fish of 0.5 kg give 5 fish and
    // 2.0 kg.
    entry.fish += column.fish;
    entry.weightKg += column.weightKg;
  }
  return entry;
}

Slot anglerSlot(std::string peg, std::string anglerId) {
  Slot slot;
  slot.kind = SlotKind::Angler;
  slot.peg = std::move(peg);
  slot.anglerId = std::move(anglerId);
  return slot;
}

Slot emptySlot(std::string peg) {
  Slot slot;
  slot.kind = SlotKind::Empty;
  slot.peg = std::move(peg);
  return slot;
}

Slot fillerSlot(std::string peg, std::string sourcePeg) {
  Slot slot;
  slot.kind = SlotKind::Filler;
  slot.peg = std::move(peg);
  slot.sourcePeg = std::move(sourcePeg);
  return slot;
}

SubZone makeSubZone(std::string zone, int index, std::vector<Slot> slots) {
  SubZone subZone;
  subZone.zone = std::move(zone);
  subZone.index = index;
  subZone.slots = std::move(slots);
  return subZone;
}

Team makeTeam(std::string id) {
  Team team;
  // Copied first, because the next line moves id away.
  team.name = id;
  team.id = std::move(id);
  return team;
}

Angler makeAngler(std::string id, std::string teamId, std::string startZone) {
  Angler angler;
  angler.name = id;
  angler.id = std::move(id);
  angler.teamId = std::move(teamId);
  angler.startZone = std::move(startZone);
  angler.helperRating = nullptr;
  angler.nominated = false;
  return angler;
}

Angler makeReserve(std::string id, std::string teamId) {
  Angler angler = makeAngler(std::move(id), std::move(teamId), "");
  // A reserve's start zone is null, not the empty string passed above.
  angler.startZone = nullptr;
  return angler;
}

CompetitionDay makeDay(int number, std::vector<SubZone> subZones) {
  CompetitionDay day;
  day.day = number;
  day.subZones = std::move(subZones);
  return day;
}

}  // namespace kelvora::test
