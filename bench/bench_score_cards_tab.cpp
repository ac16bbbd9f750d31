// One keystroke in a weight field of the score-cards tab on the stress field (60 teams, 4 days,
// score-card columns, takeovers): the key event, the edit handed to the screen, the results
// computed again, the cards updated in place and repainted. The second figure adds the merge of
// the save that runs 400 ms after the last keystroke. Both must fit well inside a 16 ms frame.
#include "gui_bench_main.h"
#include "save_steps.h"
#include "support/scoring_fixtures.h"
#include "support/ui/services_harness.h"
#include "support/ui/tab_host.h"
#include "ui/screens/score_cards/score_cards_tab.h"
#include "ui/screens/score_cards/sub_zone_card.h"
#include "ui/widgets/number_input.h"

#include <QApplication>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace kelvora {
namespace {

struct TabAtWork {
  TabAtWork() : host(test::fieldRecord(test::stressField())), base(host.record) {
    tab = std::make_unique<ScoreCardsTab>(*services, host.actions());
    host.attach(tab.get());
    tab->resize(1024, 700);
    tab->show();
    QApplication::setActiveWindow(tab.get());
    tab->chooseDay(2);
    if (tab->cards().empty()) throw std::runtime_error("the stress field has no cards on day 2");
    card = tab->cards().front();
    const QList<QWidget*> fields = card->fields();
    if (fields.size() < 2) throw std::runtime_error("the first card has no weight field");
    weight = qobject_cast<NumberInput*>(fields[1]);
    weight->setFocus();
    QApplication::processEvents();
  }

  // A digit, then a backspace: every key is an edit of the record.
  void keystroke() {
    typed = !typed;
    QTest::keyClick(weight, typed ? Qt::Key_7 : Qt::Key_Backspace);
    card->repaint();
  }

  test::ServicesHarness services;
  test::TabHost host;
  CompetitionRecord base;
  std::unique_ptr<ScoreCardsTab> tab;
  SubZoneCard* card = nullptr;
  NumberInput* weight = nullptr;
  bool typed = false;
};

void BM_ScoreCardKeystroke(benchmark::State& state) {
  TabAtWork work;
  const int before = work.host.changes;
  for (auto _ : state) work.keystroke();
  if (work.host.changes == before) state.SkipWithError("no keystroke reached the record");
}
BENCHMARK(BM_ScoreCardKeystroke)->Unit(benchmark::kMillisecond);

// The keystroke that ends a pause: as above, then the save's compare-and-merge of the edit. Each
// saved record is the next save's base, the stored copy and the screen's own, as it is while the
// scorer goes on.
void BM_ScoreCardKeystrokeWithSave(benchmark::State& state) {
  TabAtWork work;
  EditMerger merger;
  for (auto _ : state) {
    work.keystroke();
    CompetitionRecord saved = bench::saveOverBase(state, merger, work.base, work.host.record);
    benchmark::DoNotOptimize(saved);
    bench::takeSaved(state, work.base, work.host.record, std::move(saved), [&] { work.host.show(); });
  }
}
BENCHMARK(BM_ScoreCardKeystrokeWithSave)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvora

KELVORA_WIDGETS_BENCHMARK_MAIN()
