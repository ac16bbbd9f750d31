/*
 * Turns the results of a competition into JSON, from the whole down through slots, anglers and
 * teams to their single days. Slots are grouped in an object under the day number, while anglers
 * and teams are plain lists in the order of the results. A missing id, peg or position is written
 * as null, but `groups` and `averaged` are left out when they do not apply, so a reader must allow
 * for both.
 */
#include "core/model/json.h"
#include "core/scoring/competition_results.h"

#include <string>

namespace kelvora {
namespace {

// Both arms are spelled out as Json because a conditional needs one common type.
template <class T>
Json orNull(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

// SharedId is not a std::optional, so the template above cannot take it.
Json orNull(const SharedId& id) { return id ? Json(*id) : Json(nullptr); }

// Keyed by column id, so a reader looks a column up by name rather than by place.
Json groupsJson(const ColumnList& groups) {
  Json out = Json::object();
  for (const ColumnView column : groups)
    out[column.id] = Json{{"fish", column.totals.fish}, {"weightKg", column.totals.weightKg}};
  return out;
}

Json toJson(const AnglerDayResult& day) {
  Json out{{"day", day.day},       {"peg", orNull(day.peg)},           {"fish", day.fish},
           {"weightKg", day.weightKg}, {"zonePoints", day.zonePoints}, {"penalty", day.penalty},
           {"points", day.points}};
  // Written only when true; a missing key means false.
  if (day.averaged) out["averaged"] = true;
  return out;
}

Json toJson(const AnglerResult& angler) {
  Json out{{"anglerId", angler.anglerId}, {"teamId", orNull(angler.teamId)},
           {"fished", angler.fished}};
  if (angler.averaged) out["averaged"] = true;
  Json days = Json::array();
  for (const AnglerDayResult& day : angler.days) days.push_back(toJson(day));
  out["days"] = std::move(days);
  out["totalFish"] = angler.totalFish;
  out["totalWeightKg"] = angler.totalWeightKg;
  out["totalPoints"] = angler.totalPoints;
  out["position"] = angler.position;
  return out;
}

// Carries two kinds of position: one within each day and one for the totals.
Json toJson(const TeamResult& team) {
  Json days = Json::array();
  for (const TeamDayResult& day : team.days)
    days.push_back(Json{{"day", day.day},
                        {"fish", day.fish},
                        {"weightKg", day.weightKg},
                        {"zonePoints", day.zonePoints},
                        {"bonus", day.bonus},
                        {"penalty", day.penalty},
                        {"points", day.points},
                        {"position", day.position}});
  return Json{{"teamId", team.teamId},         {"days", std::move(days)},
              {"totalFish", team.totalFish},   {"totalWeightKg", team.totalWeightKg},
              {"totalPoints", team.totalPoints}, {"position", team.position}};
}

}  // namespace

// The kind is written as a name looked up by the enum's numeric value, so kSlotKindNames must stay
// in the order of SlotKind.
Json toJson(const SlotResult& slot) {
  Json out{{"zone", slot.zone},
           {"subZone", slot.subZone},
           {"peg", slot.peg},
           {"kind", std::string(kSlotKindNames[static_cast<int>(slot.kind)])},
           {"anglerId", orNull(slot.anglerId)},
           {"teamId", orNull(slot.teamId)},
           {"fish", slot.fish},
           {"weightKg", slot.weightKg}};
  if (slot.groups) out["groups"] = groupsJson(*slot.groups);
  out["catchPoints"] = slot.catchPoints;
  out["handicap"] = slot.handicap;
  out["adjustedCatchPoints"] = slot.adjustedCatchPoints;
  out["position"] = orNull(slot.position);
  out["zonePoints"] = slot.zonePoints;
  return out;
}

// Day 2 is stored under the key "2". A day without slots still gets an empty list, and results
// computed without teams still carry `teams`, as an empty list.
Json toJson(const CompetitionResults& results) {
  Json slots = Json::object();
  for (const auto& [day, daySlots] : results.slots) {
    Json list = Json::array();
    for (const SlotResult& slot : daySlots) list.push_back(toJson(slot));
    slots[std::to_string(day)] = std::move(list);
  }
  Json anglers = Json::array();
  for (const AnglerResult& angler : results.anglers) anglers.push_back(toJson(angler));
  Json teams = Json::array();
  for (const TeamResult& team : results.teams) teams.push_back(toJson(team));
  return Json{{"slots", std::move(slots)}, {"anglers", std::move(anglers)},
              {"teams", std::move(teams)}};
}

}  // namespace kelvora
