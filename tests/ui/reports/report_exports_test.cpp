#include "ui/reports/reports.h"

#include "support/scoring_fixtures.h"
#include "ui/reports/report_common.h"

#include <gtest/gtest.h>

namespace kelvora {
namespace {

// Every report the buttons can ask for is wired to its function and gives a PDF file.
TEST(ReportExports, OffersEveryReportByName) {
  const CompetitionRecord record = test::fieldRecord(test::premierField());
  const CompetitionResults results = computeResults(record.rules, record.competition);
  const ReportTranslate t = reportTranslate(Translate(Language::en));
  const ReportExports& e = reportExports();

  const std::vector<std::pair<const char*, QByteArray>> files = {
      {"allResultsPdf", e.allResultsPdf(record, results, t)},
      {"catchSummaryPdf", e.catchSummaryPdf(record, results, t)},
      {"drawPdf", e.drawPdf(record, t, {1})},
      {"individualPdf", e.individualPdf(record, results, t)},
      {"medalsPdf", e.medalsPdf(record, results, t)},
      {"recordCertificatePdf", e.recordCertificatePdf(record, "none", t)},
      {"scoreCardsPdf", e.scoreCardsPdf(record, results, t, 1, true)},
      {"teamResultsPdf", e.teamResultsPdf(record, results, t)},
      {"teamStatsPdf", e.teamStatsPdf(record, results, t)},
      {"trialsDrawPdf", e.trialsDrawPdf(record, t)},
      {"trialsScoreCardsPdf", e.trialsScoreCardsPdf(record, t, {0, 1, 2, 3})},
      {"trophyListPdf", e.trophyListPdf(record, results, t)},
  };
  for (const auto& [name, pdf] : files) EXPECT_TRUE(pdf.startsWith("%PDF-")) << name;
  EXPECT_TRUE(e.speciesRuleLines);
}

}  // namespace
}  // namespace kelvora
