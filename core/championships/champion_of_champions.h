// The Champion of Champions cup: which competitions are national championships, each team's cup
// points by place, and a year's table of the provinces.
#pragma once

#include "core/model/competition.h"
#include "core/scoring/competition_results.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

// Cup points by team place (index place - 1) with 10 teams or fewer, and with more.
inline constexpr double kChampionPoints10[] = {10, 8, 7, 6, 5, 4, 3, 2, 1, 0.5};
inline constexpr double kChampionPoints14[] = {10, 8, 7, 6, 5, 4.5, 4, 3.5, 3, 2.5, 2, 1.5, 1, 0.5};

struct ChampionEntry {
  std::string competition;  // the record's name
  std::string team;         // the team's name
  double position = 0;      // the team's place there
  double points = 0;
  double fish = 0;

  bool operator==(const ChampionEntry&) const = default;
};

struct ChampionStanding {
  std::string province;
  double points = 0;
  double fish = 0;
  double position = 0;
  std::vector<ChampionEntry> entries;  // in the order counted

  bool operator==(const ChampionStanding&) const = default;
};

// Not the games section, not a selection trial, and a level naming a national championship.
bool isNationalChampionship(const Competition& competition);

// The table's points of a whole place from 1; 0 for any other place or one beyond the table.
double championPlacingPoints(double place, int teamCount);

// Cup points by team id at a national championship that took place. A team absent from the map
// earns nothing at all: a province's second team, or any team of another kind of competition.
std::map<std::string, double> championTeamPoints(const Competition& competition,
                                                 const CompetitionResults& results);

// A year's table (four-digit year text), best first. Only the first championship of a section and
// division in the year counts; a cancelled one counts for nothing and takes no one's place.
// A record whose results cannot be computed is left out.
std::vector<ChampionStanding> championOfChampions(const std::vector<CompetitionRecord>& records,
                                                  std::string_view year);

}  // namespace kelvora
