/*
 * Prepares records for results tests by taking a competition from another fixture and changing it
 * in place. The small championship gets a second day derived from its first. The large field
 * starts from the stress benchmark and passes through the two rule helpers, which can also be
 * applied to other records.
 */
#include "support/ui/results_records.h"

#include "support/championship_fixtures.h"
#include "support/scoring_fixtures.h"

namespace kelvora::test {

CompetitionRecord smallChampionship(const std::string& level) {
  ChampionshipInfo info;
  info.name = "Vaaldam 2025";
  info.level = level;
  CompetitionRecord record = teamChampionship(info, {{"Gauteng A", 5}, {"Gauteng B", 4}, {"Vaal", 3}});
  Competition& c = record.competition;
  // Copied before the penalty is set on day 1 below, so day 2 doesn't inherit it.
  CompetitionDay second = c.days.front();
  second.day = 2;
  for (Slot& slot : second.subZones.front().slots) {
    if (slot.anglerId == "angler-3") {
      // The slot stays in place as an empty one, and the catch is erased below, so day 2 keeps no
      // weight for an angler who has no peg.
      slot.kind = SlotKind::Empty;
      slot.anglerId = std::nullopt;
    }
  }
  second.catches.erase("angler-3");
  c.days.push_back(second);
  c.days.front().anglerPenalties.set("angler-2", 3);
  Angler idle;
  idle.id = "idle";
  idle.name = "Idle Angler";
  idle.teamId = nullptr;
  idle.startZone = nullptr;
  c.anglers.push_back(idle);
  return record;
}

void addHeavyFishRules(CompetitionRecord& record) {
  auto species = [](std::string name, bool weighed) {
    Species s;
    s.name = std::move(name);
    s.group = "all";
    s.weighed = weighed;
    return s;
  };
  record.rules.catchRules.species = {species("Karp", true), species("Baber", false), species("Geelvis", true)};
  record.competition.officials = std::vector<Official>{{"chief", "Jan Smit", {}, {}}, {"zone", "Piet Pompies", {}, {}}};
}

void enableMedals(CompetitionRecord& record) {
  MedalRules medals;
  medals.enabled = true;
  record.rules.medals = medals;
  // Adds both categories with the value 0; sixtyTeamField hands out these same two.
  record.rules.handicaps.category.set("1", 0);
  record.rules.handicaps.category.set("2", 0);
}

CompetitionRecord sixtyTeamField() {
  CompetitionRecord record = fieldRecord(stressField());
  record.name = "SA Kampioenskappe 2025";
  record.competition.name = record.name;
  record.competition.section = "seniors";
  record.competition.division = "A";
  record.competition.level = "SA Kampioenskappe";
  record.competition.dates = "2025-04-01 - 2025-04-04";
  enableMedals(record);
  std::size_t i = 0;
  for (Angler& angler : record.competition.anglers) {
    // Even positions get category 1 and odd ones 2, while positions 5, 102, 199 and so on are
    // skipped.
    if (i % 97 != 5) angler.category = double(1 + i % 2);
    ++i;
  }
  addHeavyFishRules(record);
  const Competition& c = record.competition;
  // Two Karp of different weight and one Geelvis, both species that addHeavyFishRules marks as
  // weighed. The checked access throws if the field has fewer than 78 anglers.
  HeavyFish karp{"fish-1", c.anglers.at(3).id, "Karp", 8.45, std::nullopt, std::nullopt, {}, {}};
  HeavyFish smaller{"fish-2", c.anglers.at(40).id, "Karp", 6.2, std::nullopt, std::nullopt, {}, {}};
  RecordFish claim;
  claim.weighedAtOnce = true;
  claim.lengthMm = 640;
  claim.lineMm = 0.25;
  claim.official = "Jan Smit";
  HeavyFish geelvis{"fish-3", c.anglers.at(77).id, "Geelvis", 3.125, 2.0, claim, {}, {}};
  record.competition.heavyFish = std::vector<HeavyFish>{karp, smaller, geelvis};
  return record;
}

}  // namespace kelvora::test
