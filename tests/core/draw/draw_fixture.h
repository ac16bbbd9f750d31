// Small competitions for the draw tests: rules, teams and anglers built in a line each.
#pragma once

#include "core/model/competition.h"
#include "core/model/rule_set.h"

#include <optional>
#include <string>
#include <vector>

namespace kelvora::test {

inline RuleSet layoutRules(std::vector<std::string> zones, int anglersPerTeam, int days,
                           std::vector<int> rotation, int maxSubZoneSize = 7,
                           ShortSubZone shortSubZone = ShortSubZone::FillerRepeatsLastPeg) {
  RuleSet rules;
  rules.name = "Test";
  rules.structure.zones = std::move(zones);
  rules.structure.anglersPerTeam = anglersPerTeam;
  rules.structure.days = days;
  rules.structure.rotation = std::move(rotation);
  rules.structure.maxSubZoneSize = maxSubZoneSize;
  rules.structure.shortSubZone = shortSubZone;
  return rules;
}

inline Team team(const std::string& id) {
  Team t;
  t.id = id;
  t.name = id;
  return t;
}

// startZone none: a reserve (null).
inline Angler angler(const std::string& id, const std::string& teamId,
                     const std::optional<std::string>& startZone) {
  Angler a;
  a.id = id;
  a.name = id;
  a.teamId = teamId;
  a.startZone = startZone ? Nullable<std::string>(*startZone) : Nullable<std::string>::null();
  a.helperRating = nullptr;
  a.nominated = false;
  return a;
}

inline CompetitionDay emptyDay(int number) {
  CompetitionDay day;
  day.day = number;
  return day;
}

inline Catch fishCatch(double fish, double weightKg) {
  Catch c;
  c.fish = fish;
  c.weightKg = weightKg;
  return c;
}

inline Competition competitionWith(std::vector<Team> teams, std::vector<Angler> anglers, int days) {
  Competition competition;
  competition.name = "Test";
  competition.teams = std::move(teams);
  competition.anglers = std::move(anglers);
  for (int d = 1; d <= days; ++d) competition.days.push_back(emptyDay(d));
  return competition;
}

inline DrawOrder drawOrder(std::vector<DrawDay> days) { return DrawOrder{std::move(days)}; }

// "A1=a1 A2=- x@A2=>A1" : the day's slots, zone by zone, as one line of text; "-" marks an empty
// slot and a filler shows "=>" and its source peg. Sub-zones are separated by " | ".
inline std::string slotLine(const CompetitionDay& day) {
  std::string out;
  for (const auto& subZone : day.subZones) {
    if (!out.empty()) out += " | ";
    bool first = true;
    for (const auto& slot : subZone.slots) {
      if (!first) out += ' ';
      first = false;
      out += slot.peg;
      if (slot.kind == SlotKind::Angler) out.append("=").append(slot.anglerId.value_or("?"));
      if (slot.kind == SlotKind::Empty) out += "=-";
      if (slot.kind == SlotKind::Filler) out.append("=>").append(slot.sourcePeg.value_or("?"));
    }
  }
  return out;
}

}  // namespace kelvora::test
