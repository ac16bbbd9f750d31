// Draws and draw findings as one line of text each, so table tests can state them in full.
#pragma once

#include "core/draw/draw_fixture.h"
#include "core/draw/draw_issue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kelvora::test {

// "A:T2,T3,T1 B:T2,T3,T1 / A:..." : day after day, zone lists in the order the day holds them.
inline std::string drawText(const DrawOrder& order) {
  std::string out;
  for (const auto& day : order.days) {
    if (&day != &order.days.front()) out += " / ";
    bool firstZone = true;
    for (const auto& [zone, teams] : day) {
      if (!firstZone) out += ' ';
      firstZone = false;
      out.append(zone).append(":");
      for (std::size_t i = 0; i < teams.size(); ++i) out.append(i ? "," : "").append(teams[i]);
    }
  }
  return out;
}

// "repeatPeg T2 2 A1; outsidePeg T1 3/2; lastAndFirst T3 1 A>B; notSamePeg T1 1; ..."
inline std::string issuesText(const std::vector<DrawIssue>& issues) {
  std::string out;
  for (const auto& issue : issues) {
    if (!out.empty()) out += "; ";
    out.append(kDrawIssueKindNames[static_cast<int>(issue.kind)]).append(" ").append(issue.team);
    switch (issue.kind) {
      case DrawIssueKind::RepeatPeg:
        out.append(" ").append(std::to_string(issue.day)).append(" ").append(issue.peg);
        break;
      case DrawIssueKind::OutsidePeg:
        out.append(" ").append(std::to_string(issue.times)).append("/");
        out.append(std::to_string(issue.limit));
        break;
      case DrawIssueKind::LastAndFirst:
        out.append(" ").append(std::to_string(issue.day)).append(" ").append(issue.zone);
        out.append(">").append(issue.next);
        break;
      case DrawIssueKind::FeederEnds:
        out.append(" ").append(std::to_string(issue.day)).append(" ").append(issue.zone);
        break;
      case DrawIssueKind::NotSamePeg:
      case DrawIssueKind::FeederFifths:
        out.append(" ").append(std::to_string(issue.day));
        break;
    }
  }
  return out;
}

// Teams T1 to Tn, in that order, without anglers.
inline std::vector<Team> numberedTeams(int count) {
  std::vector<Team> teams;
  for (int i = 1; i <= count; ++i) teams.push_back(team("T" + std::to_string(i)));
  return teams;
}

inline std::vector<std::string> teamIdsOf(const Competition& competition) {
  std::vector<std::string> ids;
  for (const auto& t : competition.teams) ids.push_back(t.id);
  return ids;
}

inline RuleSet feederRules(std::vector<std::string> zones, int days, std::vector<int> rotation,
                           int maxSubZoneSize = 8) {
  RuleSet rules = layoutRules(std::move(zones), 0, days, std::move(rotation), maxSubZoneSize);
  rules.structure.draw = DrawMethod::Feeder;
  rules.structure.anglersPerTeam = static_cast<int>(rules.structure.zones.size());
  return rules;
}

// Every zone of the rule set on every day of the rule set lists every team once.
inline void expectFullDraw(const DrawOrder& draw, const RuleSet& rules,
                           const std::vector<std::string>& teamIds) {
  ASSERT_EQ(draw.days.size(), static_cast<std::size_t>(std::max(rules.structure.days, 0)));
  std::vector<std::string> zones;
  for (const auto& zone : rules.structure.zones)
    if (std::find(zones.begin(), zones.end(), zone) == zones.end()) zones.push_back(zone);
  std::vector<std::string> sorted = teamIds;
  std::sort(sorted.begin(), sorted.end());
  for (const auto& day : draw.days) {
    ASSERT_EQ(day.size(), zones.size());
    for (const auto& zone : zones) {
      ASSERT_TRUE(day.contains(zone)) << "zone " << zone;
      std::vector<std::string> drawn = *day.find(zone);
      std::sort(drawn.begin(), drawn.end());
      EXPECT_EQ(drawn, sorted) << "zone " << zone;
    }
  }
}

}  // namespace kelvora::test
