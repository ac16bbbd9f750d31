// The results tab on the stress field (60 teams of 12 over 4 days, PoC substitutions) as a
// keystroke elsewhere on the screen reaches it: the record and its results shown again, the
// tables compared row by row and updated in place. It runs on every keystroke beside the results
// computation, so both together must fit in a 16 ms frame.
#include "gui_bench_main.h"

#include "core/scoring/competition_results.h"
#include "data/host/key_value_storage.h"
#include "data/store/local_record_store.h"
#include "support/scoring_fixtures.h"
#include "ui/app/app_services.h"
#include "ui/screens/results/results_tab.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace kelvora {
namespace {

struct ShownTab {
  ShownTab() : record(test::fieldRecord(test::stressField())) {
    AppServices::Options options;
    options.store = std::make_unique<LocalRecordStore>(storage);
    services = std::make_unique<AppServices>(nullptr, storage, std::move(options));
    tab = std::make_unique<ResultsTab>(*services, CompetitionTabActions{});
    tab->resize(1024, 700);
    tab->show();
    results = computeResults(record.rules, record.competition);
    show();
    QApplication::processEvents();
  }

  // One typed weight: a catch changes, the results follow and the tab shows both.
  void typeAndShow() {
    CompetitionDay& day = record.competition.days[1];
    const std::string anglerId = day.catches.begin()->first;
    Catch caught = *day.catches.find(anglerId);
    caught.weightKg = caught.weightKg > 9 ? 0.5 : caught.weightKg + 0.25;
    day.catches.set(anglerId, caught);
    results = computeResults(record.rules, record.competition);
    show();
  }

  void show() {
    CompetitionView view;
    view.record = &record;
    view.results = &results;
    tab->showRecord(view);
  }

  MemoryKeyValueStorage storage;
  std::unique_ptr<AppServices> services;
  CompetitionRecord record;
  CompetitionResults results;
  std::unique_ptr<ResultsTab> tab;
};

void showAfterKeystroke(benchmark::State& state, ResultsTab::View view) {
  ShownTab shown;
  shown.tab->chooseView(view);
  for (auto _ : state) {
    shown.typeAndShow();
    QApplication::processEvents();  // the repaint the change asks for
  }
}

// The part of each case that is the results computation itself.
void BM_ResultsOnlyKeystroke(benchmark::State& state) {
  ShownTab shown;
  for (auto _ : state) {
    shown.results = computeResults(shown.record.rules, shown.record.competition);
    benchmark::DoNotOptimize(shown.results);
  }
}
BENCHMARK(BM_ResultsOnlyKeystroke)->Unit(benchmark::kMillisecond);

void BM_ResultsTabTeamsKeystroke(benchmark::State& state) { showAfterKeystroke(state, ResultsTab::View::teams); }
BENCHMARK(BM_ResultsTabTeamsKeystroke)->Unit(benchmark::kMillisecond);

void BM_ResultsTabIndividualKeystroke(benchmark::State& state) {
  showAfterKeystroke(state, ResultsTab::View::individual);
}
BENCHMARK(BM_ResultsTabIndividualKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvora

KELVORA_WIDGETS_BENCHMARK_MAIN()
