// Laying out a national championship's days, as the teams and draw screens do after every edit.
#include "core/draw/day_layout.h"
#include "core/draw/substitutes.h"

#include <benchmark/benchmark.h>

#include <string>

namespace kelvora {
namespace {

// teams teams of 12 anglers over zones A-F (two per peg), 3 days, a drawn order.
struct Championship {
  RuleSet rules;
  Competition competition;

  // Each step builds on the one before: zones must exist before anglers are assigned to them,
  // teams before the draw order names them, and teams, days and order before the layout is
  // computed.
  explicit Championship(int teams) {
    rules.structure.zones = {"A", "B", "C", "D", "E", "F"};
    rules.structure.anglersPerTeam = 12;
    rules.structure.days = 3;
    rules.structure.rotation = {0, 2, 4};
    rules.structure.maxSubZoneSize = 7;
    DrawDay day;
    for (int t = 0; t < teams; ++t) {
      Team team;
      team.id = "team-" + std::to_string(t);
      competition.teams.push_back(team);
      // Ids run from team-0-0 to team-0-13 within the first team. The last two get no start zone,
      // which makes them available to setSubstituteBench.
      for (int a = 0; a < 14; ++a) {  // 12 anglers and 2 reserves
        Angler angler;
        angler.id = team.id + "-" + std::to_string(a);
        angler.teamId = team.id;
        // Integer division pairs the anglers: 0 and 1 go to A, 10 and 11 to F. Angler 12 would
        // give index 6, past the six zones, so the bound must hold.
        if (a < 12) angler.startZone = rules.structure.zones[static_cast<std::size_t>(a / 2)];
        else angler.startZone = nullptr;
        competition.anglers.push_back(angler);
      }
    }
    for (const auto& zone : rules.structure.zones) {
      std::vector<std::string> order;
      for (const auto& team : competition.teams) order.push_back(team.id);
      day.set(zone, order);
    }
    for (int d = 1; d <= 3; ++d) {
      CompetitionDay entry;
      entry.day = d;
      competition.days.push_back(entry);
    }
    competition.drawOrder = DrawOrder{{day, day, day}};
    // Stores the laid-out result, so every benchmark starts from a competition that already has
    // its layout; drawOrderFromLayout reads its order back from there.
    competition = relayoutDays(rules, competition);
  }
};

// The championship is built before the timed loop and is const, so each pass lays out the same
// input and its result is dropped.
void relayoutDaysBench(benchmark::State& state) {
  const Championship champ(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(relayoutDays(champ.rules, champ.competition));
}
// The argument is the number of teams: 40 teams means 560 anglers, of whom 480 have a zone, 80 in
// each.
BENCHMARK(relayoutDaysBench)->Arg(8)->Arg(16)->Arg(40)->Unit(benchmark::kMicrosecond);

void drawOrderFromLayoutBench(benchmark::State& state) {
  const Championship champ(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(drawOrderFromLayout(champ.competition));
}
BENCHMARK(drawOrderFromLayoutBench)->Arg(16)->Arg(40)->Unit(benchmark::kMicrosecond);

// Replaces a zone A angler with the first reserve of the same team. Both ids exist at every team
// count, and since the result is not kept, each pass makes the substitution afresh.
void setSubstituteBench(benchmark::State& state) {
  const Championship champ(static_cast<int>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(setSubstitute(champ.rules, champ.competition, 2, "team-0-0",
                                           std::string("team-0-12")));
}
BENCHMARK(setSubstituteBench)->Arg(16)->Arg(40)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kelvora
