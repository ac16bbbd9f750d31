// Importing a scoring workbook: a full roster of 250 anglers on the three score cards, and score
// cards far longer than any real one, which must still import in time linear in their rows.
#include "data/workbook/workbook_import.h"
#include "support/xlsx_fixture.h"

#include <benchmark/benchmark.h>

namespace {

using namespace kelvora::test;

QString at(char16_t column, int row) { return QChar(column) + QString::number(row); }

// 250 anglers in 21 teams; each day's card holds `pegs` rows in zones A to F.
QByteArray scoringWorkbook(int pegs) {
  std::vector<XlsxCell> details, roster, stats, card;
  for (int t = 0; t < 21; ++t)
    details.push_back(text(at(u'B', 36 + 2 * t), QStringLiteral("Span %1").arg(t)));
  for (int i = 0; i < 250; ++i) {
    roster.push_back(number(at(u'I', 10 + i), 40000 + i));
    roster.push_back(text(at(u'J', 10 + i), QStringLiteral("Hengelaar %1").arg(i)));
    roster.push_back(text(at(u'N', 10 + i), QStringLiteral("Span %1").arg(i / 6 % 21)));
    roster.push_back(number(at(u'L', 10 + i), 1 + i % 5));
    stats.push_back(number(at(u'C', 8 + i), 40000 + i));
    stats.push_back(number(at(u'M', 8 + i), i % 7 == 0 ? 2 : 0));
  }
  const char16_t zones[] = u"ABCDEF";
  for (int p = 0; p < pegs; ++p) {
    const int row = 13 + p;
    const int perZone = (pegs + 5) / 6;
    card.push_back(text(at(u'B', row), QChar(zones[p / perZone]) + QString::number(p % perZone + 1)));
    card.push_back(number(at(u'E', row), 40000 + p));
    card.push_back(number(at(u'G', row), p % 4));
    card.push_back(number(at(u'H', row), p % 4 * 1.25));
    card.push_back(number(at(u'N', row), p % 9 + 1));
  }
  return buildXlsx({{QStringLiteral("Kompetisie Besonderhede"), details},
                    {QStringLiteral("Spanne & Pennommers"), roster},
                    {QStringLiteral("Span Statistieke & Strafpunte"), stats},
                    {QStringLiteral("Spanuitslae"), {}},
                    {QStringLiteral("Telkaart, Dag 1"), card},
                    {QStringLiteral("Telkaart, Dag 2"), card},
                    {QStringLiteral("Telkaart, Dag 3"), card}});
}

void importWorkbook(benchmark::State& state) {
  const QByteArray bytes = scoringWorkbook(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(kelvora::importTrevanWorkbook(bytes));
  state.counters["package KiB"] = static_cast<double>(bytes.size()) / 1024;
  state.SetItemsProcessed(state.iterations() * state.range(0) * 3);
}
// 250 pegs is a full championship; 20,000 and 80,000 show that longer cards grow linearly.
BENCHMARK(importWorkbook)->Arg(250)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond);

}  // namespace
