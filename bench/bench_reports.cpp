// The largest report: all results (team results and merit list) of a 60-team, 4-day
// competition, laid out and written to PDF bytes. The results are computed once, outside the
// timing, as the results tab hands them to the report.
#include "gui_bench_main.h"
#include "core/scoring/competition_results.h"
#include "support/scoring_fixtures.h"
#include "ui/reports/report_common.h"
#include "ui/reports/reports.h"
#include "ui/reports/results_reports.h"
#include "ui/texts/translate.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace kelvora {
namespace {

struct StressReport {
  CompetitionRecord record;
  CompetitionResults results;
  ReportTranslate t;
  QDateTime printedAt{QDate(2026, 3, 6), QTime(9, 5)};
};

const StressReport& stressReport() {
  static const StressReport report = [] {
    const test::Field field = test::stressField();
    StressReport r;
    r.record = test::fieldRecord(field);
    r.record.name = "SA Bank Angling Championship 2026";
    r.record.competition.level = "SA Kampioenskappe";  // with the Halvard Cup column
    r.results = computeResults(r.record.rules, r.record.competition);
    r.t = reportTranslate(Translate(Language::en));
    return r;
  }();
  return report;
}

// Both tables laid out into pages, nothing written.
void BM_AllResultsLayOut(benchmark::State& state) {
  const StressReport& r = stressReport();
  size_t pages = 0;
  for (auto _ : state) {
    ReportDocument doc(reportHeading(r.record, r.t), r.t, r.printedAt);
    doc.header(QStringLiteral("Team results"));
    teamResultsTable(doc, r.record, r.results, r.t);
    doc.newPage();
    doc.header(QStringLiteral("Merit list"));
    meritListTable(doc, r.record, r.results, r.t);
    pages = doc.pages().size();
    benchmark::DoNotOptimize(pages);
  }
  state.counters["pages"] = double(pages);
}
BENCHMARK(BM_AllResultsLayOut)->Unit(benchmark::kMillisecond);

// The report as the PDF button makes it: laid out, footers added, written to bytes.
void BM_AllResultsPdf(benchmark::State& state) {
  const StressReport& r = stressReport();
  qsizetype bytes = 0;
  for (auto _ : state) {
    bytes = allResultsPdf(r.record, r.results, r.t, r.printedAt).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["kB"] = double(bytes) / 1024;
  state.counters["anglers"] = double(r.results.anglers.size());
  state.counters["teams"] = double(r.results.teams.size());
}
BENCHMARK(BM_AllResultsPdf)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvora

KELVORA_GUI_BENCHMARK_MAIN()
