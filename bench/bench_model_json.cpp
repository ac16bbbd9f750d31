// Reading and writing a large competition record: 40 teams of 12 anglers over 3 days, every
// angler with a catch in two score-card columns. Loading and saving a record happens on every
// open and every edit, so it must stay well under a frame.
#include "core/model/built_in_rule_sets.h"
#include "core/model/competition.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

kelvora::Json largeRecord() {
  using namespace kelvora;
  Competition competition = newCompetition("Premier", defaultRuleSet(), {});
  for (int t = 0; t < 40; ++t) {
    Team team;
    team.id = "team-" + std::to_string(t);
    team.name = "Team " + std::to_string(t);
    competition.teams.push_back(team);
    for (int a = 0; a < 12; ++a) {
      Angler angler;
      angler.id = std::to_string(100000 + t * 12 + a);  // federation numbers, as imported
      angler.name = "Angler " + angler.id;
      angler.teamId = team.id;
      angler.startZone = std::string(1, static_cast<char>('A' + a / 2));
      angler.helperRating = nullptr;
      angler.nominated = false;
      competition.anglers.push_back(angler);
    }
  }
  for (auto& day : competition.days) {
    for (const auto& angler : competition.anglers) {
      Catch k;
      k.fish = 3;
      k.weightKg = 2.345;
      GroupCatch yellowfish;
      yellowfish.fish = 2;
      yellowfish.weightKg = 1.5;
      GroupCatch other;
      other.fish = 1;
      other.weightKg = 0.845;
      k.groups = ObjectMap<GroupCatch>{{"yellowfish", yellowfish}, {"other", other}};
      day.catches.set(angler.id, k);
    }
  }
  return newRecord("Premier", defaultRuleSet(), competition, "id", "2025-04-05T09:30:00.000Z")
      .toJson();
}

void BM_ReadRecord(benchmark::State& state) {
  const kelvora::Json stored = largeRecord();
  for (auto _ : state) benchmark::DoNotOptimize(kelvora::CompetitionRecord::fromJson(stored));
}
BENCHMARK(BM_ReadRecord)->Unit(benchmark::kMillisecond);

void BM_WriteRecord(benchmark::State& state) {
  const auto record = kelvora::CompetitionRecord::fromJson(largeRecord());
  for (auto _ : state) benchmark::DoNotOptimize(kelvora::toJsonText(record.toJson()));
}
BENCHMARK(BM_WriteRecord)->Unit(benchmark::kMillisecond);

}  // namespace
