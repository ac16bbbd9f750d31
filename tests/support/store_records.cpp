/*
 * Builds a whole stored record by plain arithmetic from the shape and the seed, so equal arguments
 * give equal records. Teams and anglers come first, with ids made of team and zone, and the day
 * loop rebuilds those same ids instead of looking anglers up. Each day fills its sub-zones,
 * catches and draw in one pass over the pegs, so the three agree.
 */
#include "support/store_records.h"

#include "core/model/built_in_rule_sets.h"

namespace kelvora::test {

CompetitionRecord laidOutRecord(const std::string& id, int seed, RecordShape shape) {
  CompetitionRecord record;
  record.id = id;
  record.name = "Nasionale Kampioenskap " + std::to_string(2000 + seed);
  record.createdAt = "2025-03-01T08:00:00.000Z";
  // The remainder keeps the day a single digit, 01 to 09, and 09:30 stays later than the creation
  // time even when that day is 01.
  record.updatedAt = "2025-03-0" + std::to_string(1 + seed % 9) + "T09:30:00.000Z";
  record.rules = defaultRuleSet();
  record.rules.structure.days = shape.days;

  Competition& c = record.competition;
  c.name = record.name;
  c.dates = std::to_string(1 + seed % 20) + "-" + std::to_string(4 + seed % 20) + " Maart 2025";
  c.venue = "Vaaldam";
  const std::vector<std::string>& zones = record.rules.structure.zones;
  const int zoneCount = int(zones.size());
  for (int t = 1; t <= shape.teams; ++t) {
    const std::string teamId = "T" + std::to_string(t);
    c.teams.push_back(Team{teamId, "Span " + std::to_string(t) + " Gauteng", std::nullopt, {}, {}});
    for (int z = 0; z < zoneCount; ++z) {
      Angler angler;
      angler.id = teamId + "-" + zones[size_t(z)];
      angler.name = "Hengelaar " + std::to_string(t) + zones[size_t(z)];
      angler.teamId = teamId;
      angler.startZone = zones[size_t(z)];
      angler.helperRating = nullptr;
      angler.nominated = true;
      c.anglers.push_back(std::move(angler));
    }
  }
  DrawOrder order;
  const int subZoneSize = record.rules.structure.maxSubZoneSize > 0
                              ? record.rules.structure.maxSubZoneSize
                              : 7;
  for (int d = 1; d <= shape.days; ++d) {
    CompetitionDay day;
    day.day = d;
    DrawDay drawDay;
    for (int z = 0; z < zoneCount; ++z) {
      const std::string& zone = zones[size_t(z)];
      std::vector<std::string> teamsInZone;
      SubZone subZone;
      for (int p = 0; p < shape.teams; ++p) {
        // Shifts the teams along the pegs by day and zone while placing each team once per zone.
        // With 24 teams, peg 1 of the first zone on day 1 goes to 1 + 3 % 24, which is T4.
        const int t = 1 + (p + d * 3 + z) % shape.teams;
        const std::string teamId = "T" + std::to_string(t);
        teamsInZone.push_back(teamId);
        // A full sub-zone is stored only when a further slot needs room: 24 teams at size 7 give
        // 7, 7, 7 and 3, the last one stored after the loop.
        if (subZone.slots.size() == size_t(subZoneSize)) {
          day.subZones.push_back(std::move(subZone));
          subZone = SubZone{};
        }
        subZone.zone = zone;
        subZone.index = p / subZoneSize + 1;
        // Anglers rotate through the zones: on day d the zone holds the angler who started
        // d - 1 zones earlier.
        const std::string anglerId =
            teamId + "-" + zones[size_t(((z - (d - 1)) % zoneCount + zoneCount) % zoneCount)];
        subZone.slots.push_back(
            Slot{SlotKind::Angler, zone + std::to_string(p + 1), anglerId, std::nullopt, {}, {}});
        if (shape.withCatches) {
          // Runs from 0 to 14, so some anglers blank and must weigh 0; the 0.125 below keeps every
          // other weight above zero.
          const int fish = (p * 7 + d + seed) % 15;
          Catch caught;
          caught.fish = fish;
          caught.weightKg = fish == 0 ? 0 : double((p * 137 + d * 59 + seed) % 9000) / 1000.0 + 0.125;
          day.catches.set(anglerId, caught);
        }
      }
      if (!subZone.slots.empty()) day.subZones.push_back(std::move(subZone));
      drawDay.set(zone, teamsInZone);
    }
    if (d == 2) day.anglerPenalties.set("T1-" + zones.front(), 2);
    c.days.push_back(std::move(day));
    order.days.push_back(std::move(drawDay));
  }
  if (shape.withDrawOrder) c.drawOrder = order;
  return record;
}

}  // namespace kelvora::test
