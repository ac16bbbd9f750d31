/*
 * Works on a copy of the record: its rules are always migrated, and its draw data is filled in
 * only when a layout exists without a draw order. Start zones are set first and the draw order is
 * then derived from the competition that holds them.
 */
#include "data/store/normalize_record.h"

#include "core/model/rules_file.h"
#include "core/draw/day_layout.h"

#include <algorithm>
#include <map>
#include <string>

namespace kelvora {

CompetitionRecord normalizeRecord(const CompetitionRecord& record) {
  CompetitionRecord normalized = record;
  normalized.rules = migrateRuleSet(record.rules);

  Competition& competition = normalized.competition;
  const bool laidOut = std::any_of(competition.days.begin(), competition.days.end(),
                                   [](const CompetitionDay& day) { return !day.subZones.empty(); });
  if (competition.drawOrder || !laidOut) return normalized;

  // Day 1 is the first day of the list; an angler found twice takes the later slot's zone.
  std::map<std::string, std::string> zoneOf;
  if (!competition.days.empty()) {
    for (const SubZone& subZone : competition.days.front().subZones) {
      for (const Slot& slot : subZone.slots) {
        if (slot.kind == SlotKind::Angler && slot.anglerId) zoneOf[*slot.anglerId] = subZone.zone;
      }
    }
  }
  for (Angler& angler : competition.anglers) {
    if (!angler.startZone.isAbsent()) continue;  // a null start zone marks a reserve
    // An angler with no slot on day 1 becomes a reserve, even if a later day seats them; one found
    // in zone "B" gets "B".
    const auto zone = zoneOf.find(angler.id);
    angler.startZone = zone != zoneOf.end() ? Nullable<std::string>(zone->second)
                                            : Nullable<std::string>::null();
  }
  competition.drawOrder = drawOrderFromLayout(competition);
  return normalized;
}

}  // namespace kelvora
