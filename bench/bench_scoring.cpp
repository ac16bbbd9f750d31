// computeResults on realistic fields: it runs on every keystroke of the score cards, so the
// largest field must fit well inside one 16 ms frame.
#include "core/scoring/competition_results.h"
#include "support/scoring_fixtures.h"

#include <benchmark/benchmark.h>

#include <chrono>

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

// The stress field's time over the large field's, with 3.5 times the slots: whether the cost per
// slot stays flat. Each iteration times a few runs of one field and then a few of the other,
// each after a first run that is not timed, so that both are measured warm as when run alone,
// while a machine whose speed drifts slows both alike.
void BM_ComputeResultsGrowth(benchmark::State& state) {
  const test::Field large = test::largeField();
  const test::Field stress = test::stressField();
  using Clock = std::chrono::steady_clock;
  constexpr int kRuns = 5;
  // Each run's time includes freeing its results, as the single-field runs do.
  const auto timed = [](const test::Field& field) {
    {
      CompetitionResults warm = computeResults(field.rules, field.competition);
      benchmark::DoNotOptimize(warm);
    }
    const Clock::time_point start = Clock::now();
    for (int run = 0; run < kRuns; ++run) {
      CompetitionResults results = computeResults(field.rules, field.competition);
      benchmark::DoNotOptimize(results);
    }
    return Clock::now() - start;
  };
  Clock::duration largeTime{};
  Clock::duration stressTime{};
  for (auto _ : state) {
    largeTime += timed(large);
    stressTime += timed(stress);
  }
  state.counters["growth"] = std::chrono::duration<double>(stressTime).count() /
                             std::chrono::duration<double>(largeTime).count();
  state.counters["slots"] =
      test::slotCount(stress.competition) / static_cast<double>(test::slotCount(large.competition));
}

BENCHMARK(BM_ComputeResultsPremier)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComputeResultsLarge)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComputeResultsStress)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComputeResultsFeeder)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComputeResultsGrowth)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kelvora
