// One keystroke on the score card of the stress field (60 teams, 4 days, catch groups, takeovers
// and PoC substitutions), without widgets: the typed weight set through the catch operations, the
// results computed again, and the merge of the save that follows a pause in typing. The first two
// run on every keystroke and must fit in a 16 ms frame together; the merge runs on the window's
// thread at every save.
#include "core/scoring/catch_arithmetic.h"
#include "core/scoring/competition_results.h"
#include "data/sync/edit_merge.h"
#include "save_steps.h"
#include "support/scoring_fixtures.h"

#include <benchmark/benchmark.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace kelvora {
namespace {

struct Keystrokes {
  Keystrokes() : field(test::stressField()), base(test::fieldRecord(field)), edited(base) {
    const CompetitionDay& day = base.competition.days.at(1);
    if (day.catches.empty() || !hasCatchGroups(base.rules))
      throw std::runtime_error("the stress field has no catch in columns on day 2");
    anglerId = day.catches.begin()->first;
    columnId = base.rules.catchRules.groups.front().id;
  }

  // The scorer types the next weight into the first column of one angler's day-2 catch.
  void type() {
    weightKg = weightKg > 9 ? 0.5 : weightKg + 0.25;
    CompetitionDay& day = edited.competition.days[1];
    day.catches.set(anglerId, setGroupCatch(edited.rules, day.catches.find(anglerId), columnId,
                                            CatchChange{std::nullopt, weightKg}));
  }

  test::Field field;
  CompetitionRecord base;    // as the screen last loaded or saved it, and as stored
  CompetitionRecord edited;  // the screen's copy
  std::string anglerId;
  std::string columnId;
  double weightKg = 0.5;
};

void BM_KeystrokeEditAndResults(benchmark::State& state) {
  Keystrokes k;
  for (auto _ : state) {
    k.type();
    CompetitionResults results = computeResults(k.edited.rules, k.edited.competition);
    benchmark::DoNotOptimize(results);
  }
}
BENCHMARK(BM_KeystrokeEditAndResults)->Unit(benchmark::kMillisecond);

// commitEdit's compare-and-apply work for the edit; the stored copy is the base, as it is unless a
// sync arrived meanwhile. Reading the stored copy and writing the record are the store's.
void BM_KeystrokeSaveMerge(benchmark::State& state) {
  Keystrokes k;
  k.type();
  const std::optional<CompetitionRecord> stored = k.base;
  EditMerger merger;
  for (auto _ : state) {
    EditChanges edit = merger.changes(k.base, k.edited);
    benchmark::DoNotOptimize(merger.merge(edit, k.base, bench::handedOver(state, k.edited), stored));
  }
}
BENCHMARK(BM_KeystrokeSaveMerge)->Unit(benchmark::kMillisecond);

// The same save after save, as the screen goes on: each saved record is the next edit's base, the
// stored copy and the screen's own.
void BM_KeystrokeSaveMergeSavedBase(benchmark::State& state) {
  Keystrokes k;
  EditMerger merger;
  for (auto _ : state) {
    k.type();
    CompetitionRecord saved = bench::saveOverBase(state, merger, k.base, k.edited);
    benchmark::DoNotOptimize(saved);
    bench::takeSaved(state, k.base, k.edited, std::move(saved), [] {});
  }
}
BENCHMARK(BM_KeystrokeSaveMergeSavedBase)->Unit(benchmark::kMillisecond);

// The whole-record merge the day-by-day one stands in for.
void BM_KeystrokeSaveMergeWholeRecord(benchmark::State& state) {
  Keystrokes k;
  k.type();
  const std::optional<CompetitionRecord> stored = k.base;
  for (auto _ : state) {
    EditChanges edit = editChanges(k.base, k.edited);
    benchmark::DoNotOptimize(
        mergeEdit(std::move(edit.baseMap), edit.changes, k.base, k.edited, stored));
  }
}
BENCHMARK(BM_KeystrokeSaveMergeWholeRecord)->Unit(benchmark::kMillisecond);

// The keystroke that ends a pause: edit, results and the save's merge, all on the window's thread.
void BM_KeystrokeWithSave(benchmark::State& state) {
  Keystrokes k;
  const std::optional<CompetitionRecord> stored = k.base;
  EditMerger merger;
  for (auto _ : state) {
    k.type();
    CompetitionResults results = computeResults(k.edited.rules, k.edited.competition);
    benchmark::DoNotOptimize(results);
    EditChanges edit = merger.changes(k.base, k.edited);
    benchmark::DoNotOptimize(merger.merge(edit, k.base, bench::handedOver(state, k.edited), stored));
  }
}
BENCHMARK(BM_KeystrokeWithSave)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvora
