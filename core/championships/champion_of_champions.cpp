/*
 * Builds a year's cup table by province from stored competitions. championOfChampions picks the
 * year's national championships, puts them in order of their first day and takes one per section
 * and division. For each it computes the results and has championTeamPoints turn places into
 * points, then adds points and fish to the province of the team. Nothing is kept between calls.
 */
#include "core/championships/champion_of_champions.h"

#include "core/championships/championship_records.h"
#include "core/model/dates.h"
#include "core/model/sections.h"
#include "core/model/text_util.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <unordered_map>
#include <unordered_set>

namespace kelvora {
namespace {

// A province's second team: its name ends in white space and one capital letter B to Z.
bool namedAsSecondTeam(std::string_view name) {
  // "Province B" qualifies, while "Province A" and "ProvinceB" do not.
  name = trimText(name);
  if (name.size() < 2 || name.back() < 'B' || name.back() > 'Z') return false;
  return trailingWhiteSpaceLength(name.substr(0, name.size() - 1)) > 0;
}

// The championship a record belongs to in a year's table: its section and division.
std::string championshipKey(const Competition& competition) {
  // The separator keeps section "ab" with division "c" apart from "a" with "bc". A missing value
  // and an empty one give the same key.
  return competition.section.value_or("") + '\x1f' + competition.division.value_or("");
}

}  // namespace

bool isNationalChampionship(const Competition& competition) {
  if (competition.section && *competition.section == "games") return false;
  if (isTrials(competition)) return false;
  return levelNamesNationalChampionship(competition.level);
}

double championPlacingPoints(double place, int teamCount) {
  // A shared place such as 2.5 is not whole and earns 0, as does NaN.
  if (!std::isfinite(place) || place < 1 || place != std::floor(place)) return 0;
  const auto index = static_cast<std::size_t>(place) - 1;
  // Sixth place earns 4 among 10 teams and 4.5 among 11.
  if (teamCount > 10) return index < std::size(kChampionPoints14) ? kChampionPoints14[index] : 0;
  return index < std::size(kChampionPoints10) ? kChampionPoints10[index] : 0;
}

std::map<std::string, double> championTeamPoints(const Competition& competition,
                                                 const CompetitionResults& results) {
  std::map<std::string, double> points;
  // A championship that was called off awards nothing.
  if (!isNationalChampionship(competition) || competition.cancelled) return points;
  // Every entered team counts towards the choice of table, second teams included.
  const int teamCount = static_cast<int>(competition.teams.size());
  std::unordered_map<std::string, int> teamsPerProvince;
  for (const Team& team : competition.teams) ++teamsPerProvince[teamRegion(team)];

  for (const TeamResult& result : results.teams) {
    const Team* team = competition.findTeam(result.teamId);
    if (!team) continue;
    // The name matters only when the province has several teams here; a lone "Province B" earns
    // points. A skipped team keeps its place: if it came second, the third team still earns 7, not
    // 8.
    if (teamsPerProvince[teamRegion(*team)] > 1 && namedAsSecondTeam(team->name)) continue;
    points.emplace(team->id, championPlacingPoints(result.position, teamCount));
  }
  return points;
}

std::vector<ChampionStanding> championOfChampions(const std::vector<CompetitionRecord>& records,
                                                  std::string_view year) {
  struct Candidate {
    const CompetitionRecord* record;
    std::string firstDay;
  };
  std::vector<Candidate> candidates;
  for (const CompetitionRecord& record : records) {
    const Competition& competition = record.competition;
    if (!isNationalChampionship(competition) || competition.cancelled) continue;
    const auto range = parseDateRange(competition.dates);
    // The first day decides the year, so a championship running over New Year belongs to the year
    // it began in.
    if (!range || std::string_view(range->first).substr(0, 4) != year) continue;
    candidates.push_back({&record, range->first});
  }
  // Stable, so of two championships starting on the same day the one earlier in the records is
  // considered first.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.firstDay < b.firstDay; });

  std::vector<ChampionStanding> standings;
  std::unordered_map<std::string, std::size_t> standingOf;
  std::unordered_set<std::string> counted;
  for (const Candidate& candidate : candidates) {
    const Competition& competition = candidate.record->competition;
    const std::string key = championshipKey(competition);
    if (counted.contains(key)) continue;
    const auto results = resultsOrNothing(*candidate.record);
    if (!results) continue;
    // The key is marked only once results exist, so a record without them leaves the slot to a
    // later championship.
    counted.insert(key);

    const auto points = championTeamPoints(competition, *results);
    for (const TeamResult& result : results->teams) {
      const Team* team = competition.findTeam(result.teamId);
      const auto earned = points.find(result.teamId);
      // A team without a points entry adds no fish either.
      if (!team || earned == points.end()) continue;
      const std::string province = teamRegion(*team);
      // The map holds an index because push_back may move the standings and leave a pointer
      // dangling.
      const auto [at, added] = standingOf.try_emplace(province, standings.size());
      if (added) standings.push_back({province, 0, 0, 0, {}});
      ChampionStanding& standing = standings[at->second];
      standing.points += earned->second;
      standing.fish += result.totalFish;
      standing.entries.push_back(
          {candidate.record->name, team->name, result.position, earned->second, result.totalFish});
    }
  }

  // Provinces level on both points and fish stay in the order in which they first earned an entry.
  std::stable_sort(standings.begin(), standings.end(),
                   [](const ChampionStanding& a, const ChampionStanding& b) {
                     if (a.points != b.points) return a.points > b.points;
                     return a.fish > b.fish;
                   });
  for (std::size_t i = 0; i < standings.size(); ++i) {
    // Equal points and fish share the better place and the next one is skipped: two level leaders
    // are both 1 and the next province is 3.
    const bool sharesPlace = i > 0 && standings[i].points == standings[i - 1].points &&
                             standings[i].fish == standings[i - 1].fish;
    standings[i].position = sharesPlace ? standings[i - 1].position : static_cast<double>(i + 1);
  }
  return standings;
}

}  // namespace kelvora
