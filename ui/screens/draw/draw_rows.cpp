/*
 * Turns a day's layout and draw order into rows, and a choice made on a row back into a changed
 * draw order or competition. drawDayRows gathers the day's anglers once in DayTeams; rowOf then
 * joins each slot to the team drawn for its peg, that team's angler and the reserves free to
 * replace them. anglerChoices and shownAnglerChoice read such a row, and chooseAngler applies the
 * choice. The competition passed in is never altered: an edit comes back as a new value.
 */
#include "ui/screens/draw/draw_rows.h"

#include "core/draw/day_layout.h"
#include "core/draw/draw_checks.h"
#include "core/draw/peg_layout.h"
#include "core/draw/substitutes.h"
#include "core/draw/zone_rotation.h"

#include <algorithm>
#include <map>
#include <utility>

namespace kelvora {
namespace {

const CompetitionDay* findDay(const Competition& competition, int day) {
  for (const auto& entry : competition.days)
    if (entry.day == day) return &entry;
  return nullptr;
}

const DrawDay* findDrawDay(const Competition& competition, int day) {
  // Days count from 1 and the list from 0, so day 1 is days[0], and day 3 of a two-day order gives
  // null. A day that is there but empty counts as not drawn.
  if (!competition.drawOrder || day < 1) return nullptr;
  const auto& days = competition.drawOrder->days;
  if (static_cast<std::size_t>(day) > days.size()) return nullptr;
  const DrawDay& entry = days[static_cast<std::size_t>(day - 1)];
  return entry.empty() ? nullptr : &entry;
}

// Each team's anglers on the day, gathered in one pass so that a large field stays cheap:
// teamAnglersInZone and teamReserves, for every team at once.
struct DayTeams {
  std::map<std::pair<std::string, std::string>, std::vector<std::string>, std::less<>> starters;
  std::map<std::string, std::vector<std::string>, std::less<>> reserves;

  DayTeams(const RuleSet& rules, const Competition& competition, int day) {
    for (const auto& angler : competition.anglers) {
      if (!angler.teamId) continue;
      // An angler with a start zone is filed under the zone it leads to on this day, any other
      // team member as a reserve. The order of the anglers in the competition is kept and decides
      // the side: the first one listed for a team and zone is side 0.
      if (hasStartZone(rules, angler))
        starters[{*angler.teamId, zoneOnDay(rules, *angler.startZone, day)}].push_back(angler.id);
      else
        reserves[*angler.teamId].push_back(angler.id);
    }
  }

  std::optional<std::string> starter(const std::string& team, const std::string& zone,
                                     int side) const {
    const auto found = starters.find(std::pair(team, zone));
    // A team with one starter in the zone has side 0 only, so asking for side 1 gives no angler.
    if (found == starters.end() || side >= static_cast<int>(found->second.size())) return {};
    return found->second[static_cast<std::size_t>(side)];
  }
};

// Whether the reserve stands in for an angler other than `anglerId` in the map.
bool usedForAnother(const std::optional<ObjectMap<std::string>>& map, const std::string& reserve,
                    const std::string& anglerId) {
  if (!map) return false;
  // The map leads from an angler to the reserve. The entry of anglerId does not count, or a
  // reserve chosen on this row would vanish from its own list.
  return std::any_of(map->begin(), map->end(), [&](const auto& entry) {
    return entry.second == reserve && entry.first != anglerId;
  });
}

DrawRow rowOf(const Slot& slot, const std::string& zone, const std::vector<std::string>* order,
              const CompetitionDay& day, const DayTeams& teams) {
  DrawRow row;
  row.peg = slot.peg;
  row.slotAngler = slot.anglerId;
  // A filler ends here with its peg, slot angler and source peg; the fields about the draw keep
  // their defaults.
  if (slot.kind == SlotKind::Filler) {
    row.filler = true;
    row.sourcePeg = slot.sourcePeg.value_or(std::string());
    return row;
  }
  // Peg number 3 gives index 2, the third team in the zone's order. An index outside that order
  // leaves the drawn team empty.
  row.pegIndex = pegNumber(zone, slot.peg) - 1;
  row.side = pegSideIndex(slot.peg);
  if (order && row.pegIndex >= 0 && static_cast<std::size_t>(row.pegIndex) < order->size())
    row.drawnTeam = (*order)[static_cast<std::size_t>(row.pegIndex)];
  // From here each early return hands back what is known so far: a peg without a team, a team
  // without an angler, or an angler without reserves.
  if (row.drawnTeam.empty()) return row;
  row.drawnAngler = teams.starter(row.drawnTeam, zone, row.side);
  if (!row.drawnAngler) return row;
  if (const std::string* reserve = day.takeoverOf(*row.drawnAngler)) row.takeover = *reserve;
  const auto reserves = teams.reserves.find(row.drawnTeam);
  if (reserves == teams.reserves.end()) return row;
  for (const auto& reserve : reserves->second) {
    // Both maps are searched, so a reserve who is one angler's substitute is not offered as a
    // takeover for another.
    if (usedForAnother(day.substitutes, reserve, *row.drawnAngler) ||
        usedForAnother(day.takeovers, reserve, *row.drawnAngler))
      continue;
    row.reserves.push_back(reserve);
  }
  return row;
}

}  // namespace

std::optional<std::vector<DrawZoneRows>> drawDayRows(const RuleSet& rules,
                                                     const Competition& competition, int day) {
  const CompetitionDay* laidOut = findDay(competition, day);
  const DrawDay* order = findDrawDay(competition, day);
  // No value means the day is not laid out or not drawn, which differs from a list of zones that
  // have no rows.
  if (!laidOut || !order) return std::nullopt;
  const DayTeams teams(rules, competition, day);
  std::vector<DrawZoneRows> zones;
  for (const auto& zone : drawnZones(rules)) {
    DrawZoneRows& out = zones.emplace_back();
    out.zone = zone;
    const std::vector<std::string>* zoneOrder = order->find(zone);
    bool firstSubZone = true;
    for (const auto& subZone : laidOut->subZones) {
      if (subZone.zone != zone) continue;
      for (std::size_t i = 0; i < subZone.slots.size(); ++i) {
        DrawRow row = rowOf(subZone.slots[i], zone, zoneOrder, *laidOut, teams);
        // Marks where a later sub-zone of the same zone begins: with sub-zones of 3 and 2 slots
        // only the fourth row is marked.
        row.subZoneStart = i == 0 && !firstSubZone;
        out.rows.push_back(std::move(row));
      }
      firstSubZone = false;
    }
  }
  return zones;
}

DrawOrder teamOntoPeg(const RuleSet& rules, const Competition& competition, int day,
                      const std::string& zone, int pegIndex, const std::string& teamId) {
  DrawOrder order = competition.drawOrder.value_or(DrawOrder{});
  if (day < 1 || static_cast<std::size_t>(day) > order.days.size() || pegIndex < 0) return order;
  DrawDay& entry = order.days[static_cast<std::size_t>(day - 1)];
  if (!entry.contains(zone)) return order;
  // In a small field the move is made in every zone of the day's order, otherwise only in the zone
  // given.
  const bool everyZone = isSmallField(static_cast<int>(competition.teams.size()), rules);
  const auto peg = static_cast<std::size_t>(pegIndex);
  for (auto& [letter, teams] : entry) {
    if (!everyZone && letter != zone) continue;
    // The list grows before the search, because resizing can move its elements and make an
    // iterator into it invalid.
    if (peg >= teams.size()) teams.resize(peg + 1);
    const auto old = std::find(teams.begin(), teams.end(), teamId);
    // The two teams swap places: C put on index 0 of A, B, C gives C, B, A. A team not yet in the
    // list simply replaces the one there.
    if (old != teams.end()) *old = teams[peg];
    teams[peg] = teamId;
  }
  return order;
}

std::vector<AnglerChoice> anglerChoices(const DrawRow& row) {
  std::vector<AnglerChoice> choices;
  if (!row.drawnAngler || row.reserves.empty()) return choices;
  // The empty choice stands for the drawn angler and comes first; with two reserves the list has
  // five entries, the substitutes before the takeovers.
  choices.push_back({});
  for (const auto& reserve : row.reserves)
    choices.push_back({AnglerChoice::Kind::Substitute, reserve});
  for (const auto& reserve : row.reserves)
    choices.push_back({AnglerChoice::Kind::Takeover, reserve});
  return choices;
}

AnglerChoice shownAnglerChoice(const DrawRow& row) {
  // The takeover is looked at first, so it is the one shown even when the slot also names another
  // angler.
  if (row.takeover) return {AnglerChoice::Kind::Takeover, *row.takeover};
  if (row.slotAngler && row.slotAngler != row.drawnAngler)
    return {AnglerChoice::Kind::Substitute, *row.slotAngler};
  return {};
}

bool anglerChanged(const DrawRow& row) {
  // Must agree with shownAnglerChoice: true exactly when that gives a takeover or a substitute.
  return row.takeover.has_value() || (row.slotAngler && row.slotAngler != row.drawnAngler);
}

Competition chooseAngler(const RuleSet& rules, const Competition& competition, int day,
                         const std::string& anglerId, const AnglerChoice& choice) {
  if (choice.kind == AnglerChoice::Kind::Takeover)
    return setTakeover(rules, competition, day, anglerId, choice.reserveId);
  // The takeover is cleared first, and setSubstitute works on that result so that both changes are
  // in the value returned. For the drawn angler the reserve stays empty, which asks for no
  // substitute.
  const Competition withoutTakeover = setTakeover(rules, competition, day, anglerId, std::nullopt);
  std::optional<std::string> reserve;
  if (choice.kind == AnglerChoice::Kind::Substitute) reserve = choice.reserveId;
  return setSubstitute(rules, withoutTakeover, day, anglerId, reserve);
}

}  // namespace kelvora
