// Making a draw, as the draw screen does when the official presses the button: the whole search
// runs in one call on the user's thread, so it must stay well under 50 ms on the largest field.
#include "core/draw/bank_draw.h"
#include "core/draw/draw_checks.h"
#include "core/model/built_in_rule_sets.h"

#include <benchmark/benchmark.h>

#include <string>

namespace kelvora {
namespace {

Competition teamsOnly(int teams, int days) {
  Competition competition;
  competition.name = "Bench";
  for (int t = 1; t <= teams; ++t) {
    Team team;
    team.id = "team-" + std::to_string(t);
    team.name = "Team " + std::to_string(t);
    competition.teams.push_back(team);
  }
  for (int d = 1; d <= days; ++d) {
    CompetitionDay day;
    day.day = d;
    competition.days.push_back(day);
  }
  return competition;
}

RuleSet bankRules(int days) {
  RuleSet rules = *findBuiltInRuleSet(kBankRuleSetId);  // zones A-F, rotation 0, 2, 4
  rules.structure.days = days;
  rules.structure.rotation.resize(static_cast<std::size_t>(days));
  for (int d = 0; d < days; ++d) rules.structure.rotation[static_cast<std::size_t>(d)] = d;
  return rules;
}

// One seeded source across the iterations, so the figure is the mean over many different draws.
void drawWithDefaultSource(benchmark::State& state, const RuleSet& rules, int teams) {
  const Competition competition = teamsOnly(teams, rules.structure.days);
  const RandomSource random = defaultRandomSource();
  for (auto _ : state) benchmark::DoNotOptimize(makeDraw(rules, competition, random));
}

// A premier field: 8 teams, 3 days, 6 zones.
void premierDraw(benchmark::State& state) {
  drawWithDefaultSource(state, *findBuiltInRuleSet(kBankRuleSetId), 8);
}
BENCHMARK(premierDraw)->Unit(benchmark::kMillisecond);

// 24 teams over 4 days and 6 zones: the fair share of 2 outside pegs divides exactly, so few
// attempts come out clean.
void tightDraw(benchmark::State& state) { drawWithDefaultSource(state, bankRules(4), 24); }
BENCHMARK(tightDraw)->Unit(benchmark::kMillisecond);

// The worst case: a source that always gives 0 makes every shuffle alike, so every order that
// breaks a rule takes all 201 shuffles and all 20 attempts run.
void forcedWorstDraw(benchmark::State& state) {
  const RuleSet rules = bankRules(4);
  const Competition competition = teamsOnly(40, 4);
  const RandomSource zero = [] { return 0.0; };
  for (auto _ : state) benchmark::DoNotOptimize(makeDraw(rules, competition, zero));
}
BENCHMARK(forcedWorstDraw)->Unit(benchmark::kMillisecond);

// The feeder draw of 20 teams over the built-in feeder rules (6 sectors, 2 days).
void feederDraw(benchmark::State& state) {
  drawWithDefaultSource(state, *findBuiltInRuleSet(kFeederRuleSetId), 20);
}
BENCHMARK(feederDraw)->Unit(benchmark::kMillisecond);

// The forced worst case of the feeder draw: no day-1 candidate is clean, so every sector after
// the first takes all 200 candidates.
void forcedWorstFeederDraw(benchmark::State& state) {
  const RuleSet& rules = *findBuiltInRuleSet(kFeederRuleSetId);
  const Competition competition = teamsOnly(20, rules.structure.days);
  const RandomSource zero = [] { return 0.0; };
  for (auto _ : state) benchmark::DoNotOptimize(makeDraw(rules, competition, zero));
}
BENCHMARK(forcedWorstFeederDraw)->Unit(benchmark::kMillisecond);

// The check the draw screen runs after every hand swap, on a 40-team draw.
void drawIssuesLargeField(benchmark::State& state) {
  const RuleSet rules = bankRules(4);
  const Competition competition = teamsOnly(40, 4);
  const DrawOrder draw = makeDraw(rules, competition, defaultRandomSource());
  std::vector<std::string> teamIds;
  for (const auto& team : competition.teams) teamIds.push_back(team.id);
  for (auto _ : state) benchmark::DoNotOptimize(drawIssues(rules, draw, teamIds));
}
BENCHMARK(drawIssuesLargeField)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kelvora
