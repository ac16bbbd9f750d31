// Lookups built once per computation, so that scoring a slot never scans the record's maps and
// hashes an id at most once: the anglers and teams by id, and per day every angler's catch,
// penalty, disqualification and takeover by the angler's index.
#pragma once

#include "core/model/competition.h"
#include "core/model/competition_day.h"

#include <string_view>
#include <unordered_map>
#include <vector>

namespace kelvora {

struct CompetitionIndex {
  const std::vector<Angler>* anglers = nullptr;
  std::unordered_map<std::string_view, int> anglerById;  // of two anglers with one id, the later
  std::unordered_map<std::string_view, int> teamById;    // likewise
  std::vector<int> anglerTeam;  // per angler: the index of the team his teamId names, or -1

  int anglerIndex(std::string_view id) const;  // -1 when no angler has that id
  int teamIndex(std::string_view id) const;    // -1 when no team has that id
  const Angler& angler(int index) const { return (*anglers)[static_cast<std::size_t>(index)]; }
};

// The index views the lists; it must not outlive them.
CompetitionIndex indexCompetition(const std::vector<Angler>& anglers, const std::vector<Team>& teams);

struct DayIndex {
  const CompetitionDay* day = nullptr;
  const CompetitionIndex* competition = nullptr;
  std::vector<const Catch*> catches;        // by angler index
  std::vector<double> penalties;            // by angler index; 0 when none was entered
  std::vector<char> disqualified;           // by angler index
  std::vector<char> tookOver;               // by angler index: a reserve took over from him
  std::vector<const Catch*> takeoverCatch;  // by angler index: that reserve's catch, if any
  std::unordered_map<std::string_view, std::string_view> anglerOnPeg;  // filler sources only

  // By index when the angler is in the competition, else from the day's own maps.
  const Catch* catchOf(int index, std::string_view id) const;
  bool isDisqualified(int index, std::string_view id) const;
  // Whether a reserve took over, and his catch (null when none was entered).
  bool takeover(int index, std::string_view id, const Catch*& reserveCatch) const;
  double anglerPenalty(int index, std::string_view id) const;
};

// The index views the day; it must not outlive the day or the competition index.
DayIndex indexDay(const CompetitionDay& day, const CompetitionIndex& competition);

}  // namespace kelvora
