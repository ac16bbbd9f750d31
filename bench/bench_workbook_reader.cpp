// Opening a workbook and reading a sheet: a scoring workbook's size, and a sheet far larger.
#include "data/workbook/cell_readers.h"
#include "support/xlsx_fixture.h"

#include <benchmark/benchmark.h>

namespace {

using namespace kelvora::test;

// rows x 12 columns: numbers, shared and inline texts, formulas with cached results.
QByteArray scoreCardWorkbook(int rows) {
  XlsxSheet sheet{QStringLiteral("Telkaart, Dag 1"), {}};
  for (int row = 13; row < 13 + rows; ++row) {
    const QString r = QString::number(row);
    sheet.cells.push_back(text(u'B' + r, QStringLiteral("A%1").arg(row % 40)));
    sheet.cells.push_back(inlineText(u'C' + r, QStringLiteral("Span %1").arg(row % 12)));
    sheet.cells.push_back(number(u'E' + r, 40000 + row));
    for (const char16_t column : {u'G', u'H', u'I', u'J'})
      sheet.cells.push_back(number(QChar(column) + r, row % 7 * 0.125));
    sheet.cells.push_back(formula(u'K' + r, u'G' + r + u'+' + u'I' + r, 3.0));
    sheet.cells.push_back(formula(u'L' + r, u'H' + r + u'+' + u'J' + r, 1.5));
    sheet.cells.push_back(formula(u'N' + r, QStringLiteral("RANK(L1,L:L)"), 2.0));
    sheet.cells.push_back(formatted(u'P' + r, 45000, 14));
  }
  return buildXlsx({sheet});
}

void readScoreCard(benchmark::State& state) {
  const QByteArray bytes = scoreCardWorkbook(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const auto workbook = kelvora::Workbook::open(bytes);
    const auto sheet = workbook.sheet(QStringLiteral("Telkaart, Dag 1"));
    double sum = 0;
    for (int row = 13; row <= sheet->lastRow(); ++row)
      sum += kelvora::cellNumber(*sheet, u'H' + QString::number(row));
    benchmark::DoNotOptimize(sum);
  }
  state.counters["package KiB"] = static_cast<double>(bytes.size()) / 1024;
  state.SetItemsProcessed(state.iterations() * state.range(0) * 12);
}
// 300 rows is a scoring workbook's score card; 50,000 rows shows how it grows.
BENCHMARK(readScoreCard)->Arg(300)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace
