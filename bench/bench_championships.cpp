// The tables that span the stored competitions, as the championship panels and the trials tab
// compute them when they open: the national ranking list and a year's Champion of Champions
// table over a computer's worth of stored championships. The target: well under 100 ms for 200
// championships on one core, growing linearly with their number.
#include "core/championships/champion_of_champions.h"
#include "core/championships/ranking_list.h"
#include "support/scoring_fixtures.h"

#include <benchmark/benchmark.h>

#include <array>
#include <map>
#include <string>
#include <vector>

namespace kelvora {
namespace {

struct SectionPlan {
  const char* section;
  bool feeder;
  int pool;  // how many distinct anglers fish this section's championships over the years
};

// Championships of many sections, divisions and years; the anglers of a section recur from year
// to year, so the ranking list matches them across records as it does at the federation.
std::vector<CompetitionRecord> storedChampionships(int count, bool seniorsOnly) {
  static constexpr std::array<SectionPlan, 11> kPlans = {{{"seniors", false, 400},
                                                          {"ladies", false, 300},
                                                          {"masters", false, 300},
                                                          {"ladyMasters", false, 200},
                                                          {"veterans", false, 200},
                                                          {"juniors", false, 300},
                                                          {"youngLadies", false, 150},
                                                          {"u13", false, 150},
                                                          {"disabled", false, 150},
                                                          {"feeder", true, 250},
                                                          {"feederMasters", true, 150}}};
  static constexpr std::array<const char*, 3> kDivisions = {"A", "B", "C"};
  static constexpr std::array<const char*, 3> kLevels = {"SA Kampioenskappe", "Premier", "President"};
  const RuleSet bank = test::bankRules();
  const RuleSet feeder = test::feederRules();

  std::vector<CompetitionRecord> records;
  records.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const SectionPlan& plan = seniorsOnly ? kPlans[0] : kPlans[static_cast<std::size_t>(i) % kPlans.size()];
    const RuleSet& rules = plan.feeder ? feeder : bank;
    test::FieldShape shape;
    shape.teams = plan.feeder ? 10 : 8;
    shape.days = plan.feeder ? 2 : 3;
    shape.seed = static_cast<unsigned>(i + 1);
    CompetitionRecord record;
    record.id = "record-" + std::to_string(i);
    record.rules = rules;
    record.competition = test::generateCompetition(rules, shape);
    Competition& competition = record.competition;
    const int year = 2025 - (i / 3) % 6;
    competition.section = plan.section;
    competition.division = kDivisions[static_cast<std::size_t>(i / 11) % kDivisions.size()];
    competition.level = kLevels[static_cast<std::size_t>(i) % kLevels.size()];
    competition.dates = std::to_string(year) + "-0" + std::to_string(3 + i % 6) + "-1" +
                        std::to_string(i % 10);
    record.name = std::string(plan.section) + " " + *competition.division + " " + std::to_string(year);
    competition.name = record.name;
    const int base = static_cast<int>(std::hash<std::string>{}(plan.section) % 1000) * 10000;
    for (std::size_t a = 0; a < competition.anglers.size(); ++a)
      competition.anglers[a].affiliationNo =
          base + static_cast<int>((a * 7 + static_cast<std::size_t>(i) * 13) % static_cast<std::size_t>(plan.pool)) + 1;
    records.push_back(std::move(record));
  }
  return records;
}

const std::vector<CompetitionRecord>& records(int count, bool seniorsOnly) {
  static std::map<std::pair<int, bool>, std::vector<CompetitionRecord>> cache;
  auto& stored = cache[{count, seniorsOnly}];
  if (stored.empty()) stored = storedChampionships(count, seniorsOnly);
  return stored;
}

void nationalRankingListMixed(benchmark::State& state) {
  const auto& stored = records(static_cast<int>(state.range(0)), false);
  for (auto _ : state) benchmark::DoNotOptimize(nationalRankingList(stored, "seniors", "A", 2025));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(nationalRankingListMixed)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Complexity()->Unit(benchmark::kMillisecond);

// Every stored record is a seniors championship: each one is scored.
void nationalRankingListAllCount(benchmark::State& state) {
  const auto& stored = records(static_cast<int>(state.range(0)), true);
  for (auto _ : state) benchmark::DoNotOptimize(nationalRankingList(stored, "seniors", "A", 2025));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(nationalRankingListAllCount)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Complexity()->Unit(benchmark::kMillisecond);

void championOfChampionsMixed(benchmark::State& state) {
  const auto& stored = records(static_cast<int>(state.range(0)), false);
  for (auto _ : state) benchmark::DoNotOptimize(championOfChampions(stored, "2025"));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(championOfChampionsMixed)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Complexity()->Unit(benchmark::kMillisecond);

// The share of the scoring engine: every stored record's results and nothing else.
void scoringAlone(benchmark::State& state) {
  const auto& stored = records(static_cast<int>(state.range(0)), true);
  for (auto _ : state)
    for (const CompetitionRecord& record : stored)
      benchmark::DoNotOptimize(computeResults(record.rules, record.competition));
}
BENCHMARK(scoringAlone)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvora
