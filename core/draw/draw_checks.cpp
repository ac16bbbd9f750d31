/*
 * Checks draws against the rules and competitions for what stands in the way of a draw. For a bank
 * draw, checkBankDraw goes through the days and zones once, carrying the used pegs and the outside
 * counts from day to day, and reports what it finds to a FindingSink. drawIssues and
 * drawIssueCount share that pass, so the number used to compare draws rests on the same rules as
 * the listed issues. drawProblems needs no draw at all, and standardPenaltyFor reads the laid-out
 * sub-zones of a single day.
 */
#include "core/draw/draw_checks.h"

#include "core/draw/draw_search.h"
#include "core/draw/feeder_draw.h"
#include "core/draw/peg_layout.h"
#include "core/model/rule_validation.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace kelvora {

// Each zone appears once, at its first place. Were a zone walked twice, checkBankDraw would find
// every team in it on a used peg within the same day.
std::vector<std::string> drawnZones(const RuleSet& rules) {
  std::vector<std::string> zones;
  for (const auto& zone : rules.structure.zones)
    if (std::find(zones.begin(), zones.end(), zone) == zones.end()) zones.push_back(zone);
  return zones;
}

bool isSmallField(int teams, const RuleSet& rules) {
  return rules.structure.drawMethod() != DrawMethod::Feeder && teams <= 7;
}

// The outside pegs, two per zone and day, divided by the teams and rounded up. For 10 teams, 2
// days and 4 zones that is 2 * 2 * 4 = 16 pegs, and (16 + 9) / 10 gives 2. The result is at least
// 1, and negative days or zones count as 0.
int fairOutsideShare(int teams, int days, int zones) {
  const std::int64_t pegs = 2 * std::int64_t{std::max(days, 0)} * std::max(zones, 0);
  const std::int64_t share = std::max(teams, 1);
  const std::int64_t fair = (pegs + share - 1) / share;
  return static_cast<int>(std::clamp<std::int64_t>(fair, 1, INT32_MAX));
}

namespace {

// Outside pegs per team, remembering the order in which the teams were first counted.
class OutsideTally {
 public:
  void count(const std::string& team) {
    // The map holds each team's index in m_counts. Reporting from the vector keeps the issues in
    // the order of first counting, which an unordered_map would not give.
    const auto [at, added] = m_index.try_emplace(team, m_counts.size());
    if (added) m_counts.emplace_back(team, 0);
    ++m_counts[at->second].second;
  }
  const std::vector<std::pair<std::string, int>>& counts() const { return m_counts; }

 private:
  std::unordered_map<std::string, std::size_t> m_index;
  std::vector<std::pair<std::string, int>> m_counts;
};

int positionIn(const std::vector<std::string>& list, const std::string& team) {
  const auto it = std::find(list.begin(), list.end(), team);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// A small field's teams must stand on one peg number in every zone of the day that has a list.
void checkSamePeg(const std::vector<const std::vector<std::string>*>& lists,
                  const std::vector<std::string>& teamIds, int day, FindingSink& sink) {
  for (const auto& team : teamIds) {
    bool same = true;
    // A team missing from every list has position -1 throughout and passes, while one missing from
    // only some lists is reported. The loop ends at the first difference, so a team gives at most
    // one issue a day.
    for (std::size_t z = 1; z < lists.size() && same; ++z)
      same = positionIn(*lists[z], team) == positionIn(*lists[0], team);
    if (!same) sink.add([&] { return DrawIssue::notSamePeg(team, day); });
  }
}

// Which (zone, position, team) the days checked so far have used; teams numbered as first met.
class UsedPegs {
 public:
  // Marks the peg used and tells whether it was used before.
  bool use(std::size_t zone, std::size_t position, const std::string& team) {
    // A new team gets the number of teams met before it, and a known one keeps its own, so the set
    // can compare small keys instead of strings.
    const std::size_t number = m_teams.try_emplace(team, m_teams.size()).first->second;
    return !m_used.insert({zone, position, number}).second;
  }

 private:
  struct Peg {
    std::size_t zone, position, team;
    bool operator==(const Peg&) const = default;
  };
  struct PegHash {
    std::size_t operator()(const Peg& peg) const {
      std::size_t hash = peg.zone;
      for (const std::size_t part : {peg.position, peg.team}) hash = hash * 1000003u ^ part;
      return std::hash<std::size_t>{}(hash);
    }
  };
  std::unordered_map<std::string, std::size_t> m_teams;
  std::unordered_set<Peg, PegHash> m_used;
};

void checkBankDraw(const RuleSet& rules, const DrawOrder& drawOrder,
                   const std::vector<std::string>& teamIds, FindingSink& sink) {
  const std::vector<std::string> zones = drawnZones(rules);
  // A draw with more days than the rules is judged by its own length, so both the repeat rule and
  // the outside share allow for every day that was drawn.
  const int days = std::max(rules.structure.days, static_cast<int>(drawOrder.days.size()));
  const int teams = static_cast<int>(teamIds.size());
  const bool small = isSmallField(teams, rules);
  // With fewer teams than days a team cannot avoid sitting on a peg again.
  const bool repeatsCount = teams >= days;

  UsedPegs used;
  OutsideTally outside;
  for (std::size_t d = 0; d < drawOrder.days.size(); ++d) {
    const int day = static_cast<int>(d + 1);
    const DrawDay& entry = drawOrder.days[d];
    std::vector<const std::vector<std::string>*> lists;
    std::unordered_set<std::string> outsideToday;
    for (std::size_t z = 0; z < zones.size(); ++z) {
      const std::vector<std::string>* list = entry.find(zones[z]);
      if (!list) continue;
      lists.push_back(list);
      for (std::size_t p = 0; p < list->size(); ++p) {
        const std::string& team = (*list)[p];
        // use() also marks the peg, so it must stand before repeatsCount in the condition.
        // Positions start at 0 and labels at 1: position 2 in zone B is reported as B3.
        if (!team.empty() && used.use(z, p, team) && repeatsCount)
          sink.add(
              [&] { return DrawIssue::repeatPeg(team, day, zones[z] + std::to_string(p + 1)); });
      }
      // front() and back() below need at least one element.
      if (list->empty()) continue;
      const auto countOutside = [&](const std::string& team) {
        // In a small field a team keeps its peg in every zone, so its outside peg counts once a
        // day through outsideToday; in a larger field each zone counts. The limit below uses one
        // zone or all of them to match.
        if (!team.empty() && (!small || outsideToday.insert(team).second)) outside.count(team);
      };
      countOutside(list->front());
      if (list->back() != list->front()) countOutside(list->back());  // both ends count once
      if (z + 1 < zones.size() && list->size() > 1 && !list->back().empty()) {
        const std::vector<std::string>* next = entry.find(zones[z + 1]);
        if (next && !next->empty() && next->front() == list->back())
          sink.add(
              [&] { return DrawIssue::lastAndFirst(list->back(), day, zones[z], zones[z + 1]); });
      }
    }
    if (small) checkSamePeg(lists, teamIds, day, sink);
  }
  if (teams > 0) {
    // In a small field of 6 teams over 4 days the pegs are 2 * 4 * 1 = 8, so the limit is 2 and a
    // team with three outside days is reported.
    const int limit = fairOutsideShare(teams, days, small ? 1 : static_cast<int>(zones.size()));
    for (const auto& entry : outside.counts())
      if (entry.second > limit)
        sink.add([&] { return DrawIssue::outsidePeg(entry.first, entry.second, limit); });
  }
}

}  // namespace

std::vector<DrawIssue> drawIssues(const RuleSet& rules, const DrawOrder& drawOrder,
                                  const std::vector<std::string>& teamIds) {
  if (rules.structure.drawMethod() == DrawMethod::Feeder)
    return feederDrawIssues(rules, drawOrder, teamIds);
  std::vector<DrawIssue> out;
  FindingSink sink(&out);
  checkBankDraw(rules, drawOrder, teamIds, sink);
  return out;
}

std::size_t drawIssueCount(const RuleSet& rules, const DrawOrder& drawOrder,
                           const std::vector<std::string>& teamIds) {
  if (rules.structure.drawMethod() == DrawMethod::Feeder)
    return feederDrawIssueCount(rules, drawOrder, teamIds);
  // No vector is given, so only the count is wanted. The checks pass lambdas to add, which leaves
  // it to the sink whether an issue and its strings are built.
  FindingSink sink(nullptr);
  checkBankDraw(rules, drawOrder, teamIds, sink);
  return sink.count();
}

std::vector<std::string> drawProblems(const RuleSet& rules, const Competition& competition) {
  std::vector<std::string> problems;
  if (rotationRepeatsZone(rules)) problems.emplace_back("zoneRepeats");
  if (competition.teams.size() < 2) problems.emplace_back("tooFewTeams");
  const int perPeg = anglersPerPeg(rules);
  const std::vector<std::string> zones = drawnZones(rules);
  for (const auto& team : competition.teams) {
    for (const auto& zone : zones) {
      const auto starters = std::count_if(competition.anglers.begin(), competition.anglers.end(),
                                          [&](const Angler& angler) {
                                            return angler.teamId && *angler.teamId == team.id &&
                                                   angler.startZone && *angler.startZone == zone;
                                          });
      // Up to perPeg anglers of a team can share its peg, so only more starters than that are a
      // problem. The text joins its parts with colons, for example duplicateZone:Reds:B:1.
      if (starters <= perPeg) continue;
      std::string problem = "duplicateZone:";
      problem.append(team.name).append(":").append(zone).append(":");
      problem.append(std::to_string(perPeg));
      problems.push_back(std::move(problem));
    }
  }
  return problems;
}

double standardPenaltyFor(const RuleSet& rules, const CompetitionDay& day,
                          const std::string& zone) {
  const StandardPenalty& penalty = rules.individual.standardPenalty;
  if (!penalty.teamsInZone) return penalty.points;
  // Takes the sub-zone of this zone with the most distinct non-filler peg numbers: sub-zones of 9
  // and 8 pegs give 9 points. A zone that is not laid out that day gives 0.
  std::size_t most = 0;
  for (const auto& subZone : day.subZones) {
    if (subZone.zone != zone) continue;
    std::set<int> pegs;  // the two sides of a peg count once
    for (const auto& slot : subZone.slots)
      if (slot.kind != SlotKind::Filler) pegs.insert(pegNumber(zone, slot.peg));
    most = std::max(most, pegs.size());
  }
  return static_cast<double>(most);
}

}  // namespace kelvora
