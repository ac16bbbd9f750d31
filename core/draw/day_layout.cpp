/*
 * Turns a draw order into pegs and back. Going forward, applyDrawOrder cleans the draw, and
 * layoutDay looks up each team's anglers in a roster for that day, puts substitutes in and hands
 * the pegs to layoutZone. Going back, drawOrderFromLayout collects the numbered slots of each zone
 * and zoneList makes a team list of them. Throughout, a team's place in a zone list is its peg, so
 * an empty id stands for an empty peg and holds its place. fitDaysToRules first settles which days
 * exist and then lays them out again.
 */
#include "core/draw/day_layout.h"

#include "core/draw/peg_layout.h"
#include "core/draw/zone_rotation.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace kelvora {

// A missing, an empty and an unlisted start zone all count as none. Callers dereference startZone
// right after this check, so it has to come first.
bool hasStartZone(const RuleSet& rules, const Angler& angler) {
  return angler.startZone && !angler.startZone->empty() &&
         zoneIndex(rules, *angler.startZone).has_value();
}

std::vector<const Angler*> teamAnglersInZone(const RuleSet& rules, const Competition& competition,
                                             const std::string& teamId, const std::string& zone,
                                             int day) {
  // The zone compared is the one zoneOnDay gives for that day, not the start zone itself, since
  // anglers move between zones from day to day.
  std::vector<const Angler*> out;
  for (const auto& angler : competition.anglers) {
    if (angler.teamId && *angler.teamId == teamId && hasStartZone(rules, angler) &&
        zoneOnDay(rules, *angler.startZone, day) == zone)
      out.push_back(&angler);
  }
  return out;
}

const Angler* teamAnglerInZone(const RuleSet& rules, const Competition& competition,
                               const std::string& teamId, const std::string& zone, int day) {
  const auto anglers = teamAnglersInZone(rules, competition, teamId, zone, day);
  return anglers.empty() ? nullptr : anglers.front();
}

std::vector<std::string> teamsNotInDraw(const Competition& competition) {
  std::vector<std::string> out;
  if (!competition.drawOrder || competition.drawOrder->days.empty()) return out;
  std::unordered_set<std::string> drawn;
  for (const auto& day : competition.drawOrder->days)
    for (const auto& [zone, teams] : day) drawn.insert(teams.begin(), teams.end());
  for (const auto& team : competition.teams)
    if (!drawn.contains(team.id)) out.push_back(team.id);
  return out;
}

namespace {

// Angler ids by (team, zone fished that day), each list in the competition's angler order.
using DayRoster = std::map<std::pair<std::string, std::string>, std::vector<std::string>>;

// Built once per day, so that layoutDay can look up a team and zone by key instead of going
// through all anglers for each peg. Anglers without a team or a valid start zone do not enter it
// and so get no peg.
DayRoster rosterOnDay(const RuleSet& rules, const Competition& competition, int day) {
  DayRoster roster;
  for (const auto& angler : competition.anglers) {
    if (!angler.teamId || !hasStartZone(rules, angler)) continue;
    roster[{*angler.teamId, zoneOnDay(rules, *angler.startZone, day)}].push_back(angler.id);
  }
  return roster;
}

DrawOrder withoutRemovedTeams(const Competition& competition, const DrawOrder& drawOrder) {
  std::unordered_set<std::string> teamIds;
  for (const auto& team : competition.teams) teamIds.insert(team.id);
  DrawOrder cleaned;
  cleaned.days.reserve(drawOrder.days.size());
  for (const auto& entry : drawOrder.days) {
    DrawDay day;
    for (const auto& [zone, teams] : entry) {
      std::vector<std::string> kept;
      kept.reserve(teams.size());
      // Empty ids stay because they hold a peg open, while a removed team's place closes up: A, X,
      // empty, B without X becomes A, empty, B, and B moves from peg 4 to peg 3.
      for (const auto& id : teams)
        if (id.empty() || teamIds.contains(id)) kept.push_back(id);
      day.set(zone, std::move(kept));
    }
    cleaned.days.push_back(std::move(day));
  }
  return cleaned;
}

// The rule set's zones in order, each once: a zone listed twice must not place its anglers twice.
std::vector<std::string> distinctZones(const RuleSet& rules) {
  std::vector<std::string> zones;
  for (const auto& zone : rules.structure.zones)
    if (std::find(zones.begin(), zones.end(), zone) == zones.end()) zones.push_back(zone);
  return zones;
}

std::vector<SubZone> layoutDay(const RuleSet& rules, const Competition& competition,
                               const std::unordered_set<std::string>& anglerIds,
                               const std::vector<std::string>& zones, const DrawDay* entry,
                               const CompetitionDay& day) {
  std::vector<SubZone> subZones;
  // A day without an entry in the draw gets no sub-zones, which also clears any it had before.
  if (!entry) return subZones;
  const int perPeg = anglersPerPeg(rules);
  const DayRoster roster = rosterOnDay(rules, competition, day.day);
  const ObjectMap<std::string>* substitutes = day.substitutes ? &*day.substitutes : nullptr;
  for (const auto& zone : zones) {
    const std::vector<std::string>* teams = entry->find(zone);
    if (!teams) continue;
    std::vector<PegSides> pegs;
    pegs.reserve(teams->size());
    for (const auto& teamId : *teams) {
      PegSides sides(static_cast<std::size_t>(perPeg));
      // A team with no angler in this zone today still takes up its peg, with every side empty, so
      // the teams after it keep their numbers.
      const auto placed = teamId.empty() ? roster.end() : roster.find({teamId, zone});
      for (std::size_t side = 0; placed != roster.end() && side < sides.size(); ++side) {
        // Sides beyond the team's anglers stay empty; anglers beyond the sides of the peg are not
        // laid out.
        if (side >= placed->second.size()) break;
        const std::string& rostered = placed->second[side];
        const std::string* substitute = substitutes ? substitutes->find(rostered) : nullptr;
        // A substitute takes the side only while his id is still among the competition's anglers;
        // otherwise the rostered angler keeps it.
        sides[side] = substitute && anglerIds.contains(*substitute) ? *substitute : rostered;
      }
      pegs.push_back(std::move(sides));
    }
    auto laid = layoutZone(rules, zone, pegs);
    std::move(laid.begin(), laid.end(), std::back_inserter(subZones));
  }
  return subZones;
}

}  // namespace

Competition applyDrawOrder(const RuleSet& rules, const Competition& competition,
                           const DrawOrder& drawOrder) {
  Competition out = competition;
  // The days below are laid out from this cleaned copy and not from the argument, so the stored
  // draw order and the sub-zones agree.
  out.drawOrder = withoutRemovedTeams(competition, drawOrder);
  std::unordered_set<std::string> anglerIds;
  for (const auto& angler : competition.anglers) anglerIds.insert(angler.id);
  const std::vector<std::string> zones = distinctZones(rules);
  const auto& entries = out.drawOrder->days;
  for (auto& day : out.days) {
    // Day numbers start at 1 and entries at 0. With two entries, day 2 reads entries[1], while day
    // 3 gets nullptr and ends up without sub-zones.
    const bool drawn = day.day >= 1 && static_cast<std::size_t>(day.day) <= entries.size();
    const DrawDay* entry = drawn ? &entries[static_cast<std::size_t>(day.day - 1)] : nullptr;
    day.subZones = layoutDay(rules, competition, anglerIds, zones, entry, day);
  }
  return out;
}

Competition relayoutDays(const RuleSet& rules, const Competition& competition) {
  if (!competition.drawOrder) return competition;
  return applyDrawOrder(rules, competition, *competition.drawOrder);
}

namespace {

struct NumberedPeg {
  int number;
  std::string team;
};

// One zone's pegs in peg order from the numbered slots: a slot stands at its peg number minus one,
// and positions no slot reached stay empty. A peg that two slots claim goes to the first team, and
// a later team wins only over an empty peg. Every peg of a zone holds a slot or is left to a team
// without one there, so a number beyond the slots and teams together is a typing slip: such pegs
// follow the last real one, in number order, rather than stretching the list.
std::vector<std::string> zoneList(const std::vector<NumberedPeg>& slots,
                                  const std::vector<Team>& teams) {
  // With slots numbered 1, 2 and 40 and three teams, the limit is 3 + 3 = 6. Numbers 1 and 2 set
  // the count to 2, and 40 is moved to index 2, so the list has three pegs and not forty.
  const std::size_t limit = slots.size() + teams.size();
  std::size_t count = 0;
  std::set<int> beyond;
  for (const auto& slot : slots) {
    const auto number = static_cast<std::size_t>(slot.number);
    if (number > limit) beyond.insert(slot.number);
    else count = std::max(count, number);
  }
  std::map<int, std::size_t> beyondAt;
  // The set runs in ascending order and holds each number once, so slots that share a number
  // beyond the limit also share one place in the list.
  for (const int number : beyond) beyondAt.emplace(number, count++);
  std::vector<std::optional<std::string>> pegs(count);
  for (const auto& slot : slots) {
    const auto number = static_cast<std::size_t>(slot.number);
    const auto at = number > limit ? beyondAt.at(slot.number) : number - 1;
    if (!pegs[at] || pegs[at]->empty()) pegs[at] = slot.team;
  }
  std::vector<std::string> list;
  list.reserve(count);
  for (auto& peg : pegs) list.push_back(peg.value_or(std::string()));

  // Teams that stand nowhere in the zone take its empty pegs from the front, in team order.
  std::unordered_set<std::string> present(list.begin(), list.end());
  // next only moves forward, so no team is put in twice. With teams A, B, C, D, the list A, empty,
  // C, empty becomes A, B, C, D; once the teams run out, the remaining pegs stay empty.
  auto next = teams.begin();
  for (auto& peg : list) {
    if (!peg.empty()) continue;
    while (next != teams.end() && present.contains(next->id)) ++next;
    if (next == teams.end()) break;
    peg = next->id;
    ++next;
  }
  return list;
}

}  // namespace

DrawOrder drawOrderFromLayout(const Competition& competition) {
  std::unordered_map<std::string, std::string> teamOf;
  // An angler without a team maps to an empty string, which zoneList treats as an empty peg.
  for (const auto& angler : competition.anglers)
    teamOf.emplace(angler.id, angler.teamId ? *angler.teamId : std::string());

  DrawOrder out;
  out.days.reserve(competition.days.size());
  for (const auto& day : competition.days) {
    ObjectMap<std::vector<NumberedPeg>> zones;
    for (const auto& subZone : day.subZones) {
      // All sub-zones of a zone feed one list, because zoneList places teams by their peg number
      // in the whole zone.
      std::vector<NumberedPeg>* slots = zones.find(subZone.zone);
      if (!slots) slots = &zones.set(subZone.zone, {});
      for (const auto& slot : subZone.slots) {
        if (slot.kind == SlotKind::Filler) continue;
        const int number = pegNumber(subZone.zone, slot.peg);
        // zoneList subtracts 1 from the number as an unsigned value, so zero or a negative number
        // would wrap round to a huge index.
        if (number < 1) continue;
        // The team stays empty when the slot has no angler or an unknown one. The slot is still
        // recorded, so its peg counts towards the length of the list and can go to a team missing
        // from the zone.
        std::string team;
        if (slot.kind == SlotKind::Angler && slot.anglerId) {
          const auto found = teamOf.find(*slot.anglerId);
          if (found != teamOf.end()) team = found->second;
        }
        slots->push_back({number, std::move(team)});
      }
    }
    DrawDay entry;
    for (const auto& [zone, slots] : zones) entry.set(zone, zoneList(slots, competition.teams));
    out.days.push_back(std::move(entry));
  }
  return out;
}

namespace {

bool isNonZero(double value) { return !(value == 0); }  // NaN (a damaged entry) counts as held

// Zero entries do not count as a catch, but a non-zero figure in a single group is enough, even
// when the entry's own figures are zero.
bool holdsCatch(const CompetitionDay& day) {
  for (const auto& [anglerId, entry] : day.catches) {
    if (isNonZero(entry.fish) || isNonZero(entry.weightKg)) return true;
    if (!entry.groups) continue;
    for (const auto& [group, part] : *entry.groups)
      if (isNonZero(part.fish) || isNonZero(part.weightKg)) return true;
  }
  return false;
}

}  // namespace

Competition fitDaysToRules(const RuleSet& rules, const Competition& competition) {
  const int days = std::max(rules.structure.days, 0);
  Competition out = competition;
  out.days.clear();
  std::set<int> numbers;
  for (const auto& day : competition.days) {
    // With two days in the rules, day 3 stays if it holds a catch and goes if it does not. Days
    // within the rules stay whatever they hold.
    if (day.day > days && !holdsCatch(day)) continue;
    out.days.push_back(day);
    numbers.insert(day.day);
  }
  for (int number = 1; number <= days; ++number) {
    if (numbers.contains(number)) continue;
    CompetitionDay fresh;
    fresh.day = number;
    out.days.push_back(std::move(fresh));
  }
  // Missing days were appended behind the kept ones, so a kept day 3 can stand before a new day 2
  // until this sort.
  std::stable_sort(out.days.begin(), out.days.end(),
                   [](const CompetitionDay& a, const CompetitionDay& b) { return a.day < b.day; });
  return relayoutDays(rules, out);
}

DayLayoutRules dayLayoutRules(const RuleSet& rules) {
  const StructureRules& s = rules.structure;
  // The values are matched to the fields by position, so this list must follow the order of
  // declaration in DayLayoutRules. Swapping two int fields such as anglersPerTeam and
  // maxSubZoneSize would still compile.
  return DayLayoutRules{s.days,         s.zones,    s.anglersPerTeam, s.maxSubZoneSize,
                        s.shortSubZone, s.rotation, s.drawMethod()};
}

bool daysLaidOutOtherwise(const Competition& before, const Competition& after) {
  // Only the days of before are compared, matched by day number: a day that exists only in after
  // makes no difference, nor does a change in the order of the days.
  for (const auto& day : before.days) {
    const auto same = std::find_if(after.days.begin(), after.days.end(),
                                   [&](const CompetitionDay& d) { return d.day == day.day; });
    if (same == after.days.end() || !(same->subZones == day.subZones)) return true;
  }
  return false;
}

}  // namespace kelvora
