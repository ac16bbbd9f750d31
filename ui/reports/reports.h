// The report functions: each builds one A4 PDF of a record and returns the file's bytes. Every
// page's footer prints `printedAt`, the run's clock read when the report was asked for.
// reportExports() offers them by name to the PDF button.
#pragma once

#include "core/model/competition.h"
#include "core/scoring/competition_results.h"
#include "ui/reports/report_text.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

namespace kelvora {

// Results (team results, merit list, both).
QByteArray teamResultsPdf(const CompetitionRecord& record, const CompetitionResults& results, const ReportTranslate& t,
                          const QDateTime& printedAt);
QByteArray individualPdf(const CompetitionRecord& record, const CompetitionResults& results, const ReportTranslate& t,
                         const QDateTime& printedAt);
QByteArray allResultsPdf(const CompetitionRecord& record, const CompetitionResults& results, const ReportTranslate& t,
                         const QDateTime& printedAt);

// Draw and score cards; days and day are day numbers.
QByteArray drawPdf(const CompetitionRecord& record, const ReportTranslate& t, const QDateTime& printedAt,
                   const std::vector<int>& days);
QStringList speciesRuleLines(const CompetitionRecord& record, const ReportTranslate& t);
QByteArray scoreCardsPdf(const CompetitionRecord& record, const CompetitionResults& results, const ReportTranslate& t,
                         const QDateTime& printedAt, int day, bool blank);

// Prize giving and summaries.
QByteArray trophyListPdf(const CompetitionRecord& record, const CompetitionResults& results, const ReportTranslate& t,
                         const QDateTime& printedAt);
QByteArray medalsPdf(const CompetitionRecord& record, const CompetitionResults& results, const ReportTranslate& t,
                     const QDateTime& printedAt);
QByteArray catchSummaryPdf(const CompetitionRecord& record, const CompetitionResults& results, const ReportTranslate& t,
                           const QDateTime& printedAt);
QByteArray teamStatsPdf(const CompetitionRecord& record, const CompetitionResults& results, const ReportTranslate& t,
                        const QDateTime& printedAt);

// Selection trials and the record catch certificate; sessions are numbered 0 to 3.
QByteArray trialsDrawPdf(const CompetitionRecord& record, const ReportTranslate& t, const QDateTime& printedAt);
QByteArray trialsScoreCardsPdf(const CompetitionRecord& record, const ReportTranslate& t, const QDateTime& printedAt,
                               const std::vector<int>& sessions);
QByteArray recordCertificatePdf(const CompetitionRecord& record, const std::string& heavyFishId, const ReportTranslate& t,
                                const QDateTime& printedAt);

using ResultsReport =
    std::function<QByteArray(const CompetitionRecord&, const CompetitionResults&, const ReportTranslate&, const QDateTime&)>;

// The report functions by name, as the screens' PDF buttons call them.
struct ReportExports {
  ResultsReport allResultsPdf;
  ResultsReport catchSummaryPdf;
  std::function<QByteArray(const CompetitionRecord&, const ReportTranslate&, const QDateTime&, const std::vector<int>&)> drawPdf;
  ResultsReport individualPdf;
  ResultsReport medalsPdf;
  std::function<QByteArray(const CompetitionRecord&, const std::string&, const ReportTranslate&, const QDateTime&)>
      recordCertificatePdf;
  std::function<QByteArray(const CompetitionRecord&, const CompetitionResults&, const ReportTranslate&, const QDateTime&,
                           int, bool)>
      scoreCardsPdf;
  std::function<QStringList(const CompetitionRecord&, const ReportTranslate&)> speciesRuleLines;
  ResultsReport teamResultsPdf;
  ResultsReport teamStatsPdf;
  std::function<QByteArray(const CompetitionRecord&, const ReportTranslate&, const QDateTime&)> trialsDrawPdf;
  std::function<QByteArray(const CompetitionRecord&, const ReportTranslate&, const QDateTime&, const std::vector<int>&)>
      trialsScoreCardsPdf;
  ResultsReport trophyListPdf;
};

// The report functions, made ready (fonts loaded) on the first call.
const ReportExports& reportExports();

}  // namespace kelvora
