// Laying out and writing the largest report: all results of a 60-team, 4-day competition,
// about 1,500 rows of 10 columns over some 40 pages.
#include "gui_bench_main.h"
#include "ui/reports/report_document.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace kelvora {
namespace {

constexpr int kRows = 1500;

// Cell values come from the row number alone, so every run lays out identical text. Row 17 gives
// "17*", number 100119 and "Team 18 Gauteng North"; row 60 wraps round to Team 1. The different
// moduli keep the columns from repeating in step.
std::vector<TableRow> resultRows() {
  std::vector<TableRow> rows;
  rows.reserve(kRows);
  for (int i = 1; i <= kRows; ++i) {
    rows.push_back({QString::number(i) + (i % 17 == 0 ? QStringLiteral("*") : QString()),
                    QStringLiteral("Angler %1 van der Merwe").arg(i),
                    QString::number(100000 + i * 7),
                    QStringLiteral("Team %1 Gauteng North").arg(i % 60 + 1),
                    QString::number(i % 23 + 1), QStringLiteral("%1 (-2)").arg(i % 19 + 1),
                    QString::number(i % 31 + 1), QString::number(i % 29 + 1),
                    QStringLiteral("%1.250").arg(i % 40), QString::number(i % 90 + 4)});
  }
  return rows;
}

TableOptions resultOptions() {
  TableOptions options;
  // One entry per column, in the order of resultHeads. A zero means that no style is set, which
  // leaves the angler and team names, columns 1 and 3, to the table's defaults.
  const double widths[] = {10, 0, 14, 0, 12, 12, 12, 12, 17, 13};
  for (int c = 0; c < 10; ++c) {
    if (widths[c] > 0) options.columnStyles[c] = CellStyle{.width = widths[c], .halign = HAlign::Right};
  }
  // Must follow the loop, which assigns a whole CellStyle and would wipe out a bold flag set
  // earlier. Both columns keep the width and right alignment given there.
  options.columnStyles[0].bold = true;
  options.columnStyles[9].bold = true;
  return options;
}

// Ten heads for the ten cells of each row; a column added here also needs a cell in resultRows and
// a width in resultOptions.
QStringList resultHeads() {
  return {QStringLiteral("Pos."),  QStringLiteral("Angler"), QStringLiteral("TREVAN\nno."),
          QStringLiteral("Team"),  QStringLiteral("Day 1"),  QStringLiteral("Day 2"),
          QStringLiteral("Day 3"), QStringLiteral("Day 4"),  QStringLiteral("Weight\n(kg)"),
          QStringLiteral("Points")};
}

// The fixed print time keeps the document the same from run to run.
ReportDocument layOut(const std::vector<TableRow>& rows, const TableOptions& options) {
  ReportDocument doc({QStringLiteral("SA Bank Angling Championship"), QStringLiteral("Bank rules"),
                      QStringLiteral("Seniors A \u00b7 Premier")},
                     [](const char*, const QVariantMap& p) {
                       // Answers every text key with the page line and ignores the key itself.
                       // With page 3 and pages 40 it gives "Page 3 of 40"; a value absent from the
                       // map becomes an empty string.
                       return QStringLiteral("Page %1 of %2")
                           .arg(p.value(QStringLiteral("page")).toString(),
                                p.value(QStringLiteral("pages")).toString());
                     },
                     QDateTime(QDate(2026, 3, 6), QTime(9, 5)));
  doc.header(QStringLiteral("Merit list"));
  doc.table(resultHeads(), rows, options);
  return doc;
}

void BM_LayOutLargeTable(benchmark::State& state) {
  const std::vector<TableRow> rows = resultRows();
  const TableOptions options = resultOptions();
  for (auto _ : state) {
    ReportDocument doc = layOut(rows, options);
    benchmark::DoNotOptimize(doc.pages().size());
  }
  // Lays the table out once more after the timed loop, so counting the pages adds nothing to the
  // measured time.
  state.counters["pages"] = double(layOut(rows, options).pages().size());
}
BENCHMARK(BM_LayOutLargeTable)->Unit(benchmark::kMillisecond);

// Each pass builds its own document and then finishes it, so the difference from
// BM_LayOutLargeTable is roughly the cost of writing the bytes.
void BM_LayOutAndWriteLargeTable(benchmark::State& state) {
  const std::vector<TableRow> rows = resultRows();
  const TableOptions options = resultOptions();
  // Declared outside the loop so that the last pass's size is still there for the counter.
  qsizetype bytes = 0;
  for (auto _ : state) {
    ReportDocument doc = layOut(rows, options);
    bytes = doc.finish().size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["kB"] = double(bytes) / 1024;
}
BENCHMARK(BM_LayOutAndWriteLargeTable)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvora

KELVORA_GUI_BENCHMARK_MAIN()
