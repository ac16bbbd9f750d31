// Lookups of one competition day and of the competition's anglers and teams, built once per
// computation so that scoring a slot never scans the record's maps.
#pragma once

#include "core/model/competition.h"
#include "core/model/competition_day.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace kelvora {

using AnglersById = std::unordered_map<std::string_view, const Angler*>;

// The competition's anglers by id; of two with the same id the later wins.
AnglersById indexAnglers(const Competition& competition);

struct DayIndex {
  const CompetitionDay* day = nullptr;
  std::unordered_map<std::string_view, const Catch*> catches;
  std::unordered_map<std::string_view, double> anglerPenalties;
  std::unordered_map<std::string_view, std::string_view> takeovers;
  std::unordered_set<std::string_view> disqualified;
  std::unordered_map<std::string_view, std::string_view> anglerOnPeg;  // label to angler; later wins

  const Catch* catchOf(std::string_view anglerId) const;
  bool isDisqualified(std::string_view anglerId) const;
  double anglerPenalty(std::string_view anglerId) const;  // 0 when none was entered
};

// The index views the day; it must outlive neither the day nor its strings.
DayIndex indexDay(const CompetitionDay& day);

}  // namespace kelvora
