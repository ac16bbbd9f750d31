/*
 * Calls the reports through the table that reportExports returns, with one scored competition as
 * input, and inspects the files with the poppler tools. The first test shows that each entry gives
 * a readable PDF stamped with the time passed in. The second reads the title stored in the file's
 * properties, in both languages.
 */
#include "ui/reports/reports.h"

#include "support/scoring_fixtures.h"
#include "ui/reports/report_common.h"
#include "ui/reports/report_fixtures.h"
#include "ui/texts/text_catalogue.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace kelvora {
namespace {

// Every report the buttons can ask for is wired to its function and gives a PDF file whose
// footer prints the time it was given.
TEST(ReportExports, OffersEveryReportByName) {
  const CompetitionRecord record = test::fieldRecord(test::premierField());
  // The record and the results must belong together, so the results are computed from this very
  // record and handed to each report that takes them.
  const CompetitionResults results = computeResults(record.rules, record.competition);
  const ReportTranslate t = reportTranslate(Translate(Language::en));
  const ReportExports& e = reportExports();
  const QDateTime at = test::printedAt();

  // The reports run while this list is being built. The fish id "none" matches no fish, yet the
  // certificate must still come out as a valid file with its footer.
  const std::vector<std::pair<const char*, QByteArray>> files = {
      {"allResultsPdf", e.allResultsPdf(record, results, t, at)},
      {"catchSummaryPdf", e.catchSummaryPdf(record, results, t, at)},
      {"drawPdf", e.drawPdf(record, t, at, {1})},
      {"individualPdf", e.individualPdf(record, results, t, at)},
      {"medalsPdf", e.medalsPdf(record, results, t, at)},
      {"recordCertificatePdf", e.recordCertificatePdf(record, "none", t, at)},
      {"scoreCardsPdf", e.scoreCardsPdf(record, results, t, at, 1, true)},
      {"teamResultsPdf", e.teamResultsPdf(record, results, t, at)},
      {"teamStatsPdf", e.teamStatsPdf(record, results, t, at)},
      {"trialsDrawPdf", e.trialsDrawPdf(record, t, at)},
      {"trialsScoreCardsPdf", e.trialsScoreCardsPdf(record, t, at, {0, 1, 2, 3})},
      {"trophyListPdf", e.trophyListPdf(record, results, t, at)},
  };
  for (const auto& [name, pdf] : files) {
    // Stops the test at the first entry that is not a PDF, as there would be no text to extract; a
    // missing time below only marks a failure and lets the loop go on.
    ASSERT_TRUE(pdf.startsWith("%PDF-")) << name;
    const QString text = test::popplerOutput(QStringLiteral("pdftotext"), {}, pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("06 Mar 2026, 09:05"))) << name;
  }
  // Not a report, so it is only checked for being set and is not called.
  EXPECT_TRUE(e.speciesRuleLines);
}

// What a PDF viewer shows as the document's name: the report's heading in the report's language.
TEST(ReportExports, CarryTheirHeadingAsTheDocumentTitle) {
  const CompetitionRecord record = test::fieldRecord(test::premierField());
  const CompetitionResults results = computeResults(record.rules, record.competition);
  const ReportExports& e = reportExports();
  const QDateTime at = test::printedAt();
  for (const Language lang : {Language::af, Language::en}) {
    const ReportTranslate t = reportTranslate(Translate(lang));
    // Pairs each report with the catalogue key of its heading, which need not resemble the
    // function's name: individualPdf carries meritList.
    const std::pair<TextKey, QByteArray> files[] = {
        {TextKey::teamResults, e.teamResultsPdf(record, results, t, at)},
        {TextKey::meritList, e.individualPdf(record, results, t, at)},
        {TextKey::trophyList, e.trophyListPdf(record, results, t, at)},
        {TextKey::teamStats, e.teamStatsPdf(record, results, t, at)},
    };
    for (const auto& [heading, pdf] : files) {
      // Taken from the catalogue, so rewording a heading there needs no change here. The
      // competition's name follows it untranslated.
      const QString expected = catalogueText(heading, lang) + QStringLiteral(" \u00b7 ") +
                               QString::fromStdString(record.name);
      const QString info = test::popplerOutput(QStringLiteral("pdfinfo"), {}, pdf);
      // The heading and name are escaped so that dots or brackets in them count as plain
      // characters. The newline at the end makes a title with anything after the name fail.
      EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+") +
                                                   QRegularExpression::escape(expected) + u'\n')))
          << expected.toStdString() << "\n"
          << info.toStdString();
    }
  }
}

}  // namespace
}  // namespace kelvora
