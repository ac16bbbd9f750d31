// computeResults on realistic fields: it runs on every keystroke of the score cards, so the
// largest field must fit well inside one 16 ms frame.
#include "core/scoring/competition_results.h"
#include "support/scoring_fixtures.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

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

using Clock = std::chrono::steady_clock;

// The stress field's time over the large field's, with 3.5 times the slots: whether the cost per
// slot stays flat. Each iteration times a few runs of one field and then a few of the other, so
// that a machine whose speed drifts slows both alike. `timed` gives the time of those runs.
template <typename Timed>
void measureGrowth(benchmark::State& state, Timed timed) {
  const test::Field large = test::largeField();
  const test::Field stress = test::stressField();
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

constexpr int kRuns = 5;

// Warm: each batch comes after a first run that is not timed, as when a field runs alone. The
// large field then largely stays in the processor's caches and the stress field does not, so this
// also measures how much of each fits there.
void BM_ComputeResultsGrowth(benchmark::State& state) {
  measureGrowth(state, [](const test::Field& field) {
    {
      CompetitionResults warm = computeResults(field.rules, field.competition);
      benchmark::DoNotOptimize(warm);
    }
    const Clock::time_point start = Clock::now();
    for (int run = 0; run < kRuns; ++run) {
      // Each run's time includes freeing its results, as the single-field runs do.
      CompetitionResults results = computeResults(field.rules, field.competition);
      benchmark::DoNotOptimize(results);
    }
    return Clock::now() - start;
  });
}

// Cold: a buffer larger than the caches is read before each run, so that neither field is helped
// by what the run before left there. A keystroke's computation meets the caches so, after the
// window's own work in between.
void BM_ComputeResultsGrowthCold(benchmark::State& state) {
  std::vector<std::uint64_t> flush(std::size_t{8} << 20);  // 64 MB
  std::uint64_t sink = 0;
  measureGrowth(state, [&](const test::Field& field) {
    Clock::duration total{};
    for (int run = 0; run < kRuns; ++run) {
      for (std::size_t i = 0; i < flush.size(); i += 8) sink += flush[i]++;
      const Clock::time_point start = Clock::now();
      {
        CompetitionResults results = computeResults(field.rules, field.competition);
        benchmark::DoNotOptimize(results);
      }
      total += Clock::now() - start;
    }
    return total;
  });
  benchmark::DoNotOptimize(sink);
}

BENCHMARK(BM_ComputeResultsPremier)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComputeResultsLarge)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComputeResultsStress)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComputeResultsFeeder)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComputeResultsGrowth)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComputeResultsGrowthCold)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kelvora
