// The national ranking list of a section: each angler's placings at the national championships
// of the last few years turned into one point out of 100.
#pragma once

#include "core/model/competition.h"
#include "core/model/rule_set.h"
#include "core/scoring/competition_results.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kelvora {

// How many years the list looks back (the ranking year included) and how many of them count.
struct RankingWindow {
  int years = 1;
  int best = 1;

  bool operator==(const RankingWindow&) const = default;
};

// The weight with which a championship of another section counts in a section's list; a pair
// not listed counts 0.
struct SectionCrossWeight {
  std::string_view list;
  std::string_view championship;
  double weight;
};
inline constexpr SectionCrossWeight kSectionCrossWeights[] = {
    {"seniors", "juniors", 0.7},   {"masters", "seniors", 1},   {"ladyMasters", "ladies", 1},
    {"ladies", "youngLadies", 0.7}, {"ladies", "juniors", 0.7},
};

struct RankingSource {
  std::string competition;  // the record's name
  std::string year;         // four digits
  double percent = 0;       // unweighted
  double weight = 0;

  bool operator==(const RankingSource&) const = default;
};

struct RankingEntry {
  std::string key;  // "#" and the federation number, else the name trimmed and in lower case
  std::string name;
  std::optional<std::int64_t> affiliationNo;
  std::vector<std::optional<double>> years;  // per window year, the ranking year first
  std::vector<bool> filled;                  // per window year: filled for a cancelled year
  double points = 0;                         // 2 decimals
  double position = 0;
  std::vector<RankingSource> sources;  // in the order met
  std::optional<bool> firstTime;       // true when the first-timer rule was applied

  bool operator==(const RankingEntry&) const = default;
};

// Each angler's percentage at one championship from his sub-zone placings (0 to 100,
// unrounded); anglers without a counted day, or with averaged points, have none.
std::unordered_map<std::string, double> rankingPercentages(const RuleSet& rules,
                                                           const CompetitionResults& results,
                                                           const Competition& competition);

RankingWindow rankingWindowFor(std::optional<std::string_view> section,
                               std::optional<std::string_view> division);

// Section factor (1 for the list's own section, else the cross weight, else 0) times division
// factor (1 for division A or none, else 0.9).
double rankingWeight(const Competition& championship, std::string_view section);

// The list of a section for a year, best first. A record whose results cannot be computed is
// left out.
std::vector<RankingEntry> nationalRankingList(const std::vector<CompetitionRecord>& records,
                                              std::string_view section,
                                              std::optional<std::string_view> division, int year);

}  // namespace kelvora
