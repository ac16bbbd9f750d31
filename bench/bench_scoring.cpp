// computeResults on realistic fields: it runs on every keystroke of the score cards, so the
// largest field must fit well inside one 16 ms frame.
#include "core/scoring/competition_results.h"
#include "support/scoring_fixtures.h"

#include <benchmark/benchmark.h>

namespace kelvora {
namespace {

void scoreField(benchmark::State& state, const test::Field& field) {
  for (auto _ : state) {
    CompetitionResults results = computeResults(field.rules, field.competition);
    benchmark::DoNotOptimize(results);
  }
  const double slots = test::slotCount(field.competition);
  state.counters["slots"] = slots;
  state.counters["ns_per_slot"] = benchmark::Counter(
      slots * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ComputeResultsPremier(benchmark::State& state) { scoreField(state, test::premierField()); }
void BM_ComputeResultsLarge(benchmark::State& state) { scoreField(state, test::largeField()); }
void BM_ComputeResultsStress(benchmark::State& state) { scoreField(state, test::stressField()); }
void BM_ComputeResultsFeeder(benchmark::State& state) { scoreField(state, test::feederField()); }

BENCHMARK(BM_ComputeResultsPremier)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComputeResultsLarge)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComputeResultsStress)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComputeResultsFeeder)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kelvora
