/*
 * Builds the team results and merit list tables and the three PDFs made from them. Each table
 * function sorts pointers to the results by position, turns every entry into a row of texts, then
 * sets column styles by index and hands all of it to the report document. Heads, rows and styles
 * must agree on the column order, which shifts with the number of competition days. The PDF
 * functions create the document, print a header, call the table functions and return the finished
 * bytes; the combined report runs both tables through one document.
 */
#include "ui/reports/results_reports.h"

#include "core/championships/champion_of_champions.h"
#include "ui/reports/report_common.h"
#include "ui/reports/reports.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace kelvora {

namespace {

constexpr double kTeamNoteSize = 7.5;

// Bold is assigned only when asked for; otherwise the style keeps what fixedColumn gave it.
CellStyle rightColumn(double width, bool bold = false) {
  CellStyle style = fixedColumn(width, HAlign::Right);
  if (bold) style.bold = true;
  return style;
}

// "Day 1", "Day 2" ... for the competition's days in list order.
QStringList dayHeads(const Competition& competition, const ReportTranslate& t) {
  const QString day = reportText(t, TextKey::day);
  QStringList heads;
  for (const CompetitionDay& d : competition.days) heads << day + u' ' + QString::number(d.day);
  return heads;
}

// The entries by position, best first; equal positions keep the results' order.
template <class Result, class Keep>
std::vector<const Result*> byPosition(const std::vector<Result>& list, Keep keep) {
  // The pointers refer into the caller's list, so that list must outlive the result and stay
  // unchanged while it is used.
  std::vector<const Result*> sorted;
  sorted.reserve(list.size());
  for (const Result& r : list) {
    if (keep(r)) sorted.push_back(&r);
  }
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Result* a, const Result* b) { return a->position < b->position; });
  return sorted;
}

// Points with the day's place in brackets: 12 points and second place give "12 (2)".
QString teamDayCell(const TeamDayResult& d) {
  return numberText(d.points) + QStringLiteral(" (") + numberText(d.position) + u')';
}

QString anglerDayCell(const AnglerDayResult& d) {
  // The averaged case is tested first, so an averaged day prints its points with a star whether or
  // not it has a peg. Only then does a missing peg give "-". A penalty follows the points in
  // brackets, as in "15 (-3)".
  if (d.averaged) return numberText(d.points) + u'*';
  if (!d.peg) return QStringLiteral("-");
  QString cell = numberText(d.points);
  if (d.penalty != 0) cell += QStringLiteral(" (-") + numberText(d.penalty) + u')';
  return cell;
}

// One cell per day of the competition: a result with fewer days leaves the rest empty.
template <class DayResult, class Cell>
void appendDays(TableRow& row, const std::vector<DayResult>& days, int dayCount, Cell cell) {
  // Days are matched by their place in the list, not by day number, so the result's days must be
  // in the order of the competition's days. Results beyond dayCount are not printed.
  for (int i = 0; i < dayCount; ++i) row.emplace_back(size_t(i) < days.size() ? cell(days[size_t(i)]) : QString());
}

}  // namespace

void teamResultsTable(ReportDocument& doc, const CompetitionRecord& record, const CompetitionResults& results,
                      const ReportTranslate& t) {
  const Competition& competition = record.competition;
  const RecordIndex index(record);
  const QStringList days = dayHeads(competition, t);
  const int dayCount = int(days.size());
  const bool cup = isNationalChampionship(competition);
  // Cup points are worked out only at a national championship; elsewhere the map stays empty and
  // is never read, as the cup column is left out too.
  const std::map<std::string, double> cupPoints =
      cup ? championTeamPoints(competition, results) : std::map<std::string, double>{};
  const int decimals = record.rules.catchRules.weightDecimals;

  QStringList heads{reportText(t, TextKey::position), reportText(t, TextKey::team)};
  heads << days << reportText(t, TextKey::fish) << reportText(t, TextKey::pdfWeight) << reportText(t, TextKey::points);
  if (cup) heads << reportText(t, TextKey::halvardCup);

  std::vector<TableRow> rows;
  rows.reserve(results.teams.size());
  for (const TeamResult* team : byPosition(results.teams, [](const TeamResult&) { return true; })) {
    TableRow row{numberText(team->position), index.teamName(std::string_view(team->teamId))};
    appendDays(row, team->days, dayCount, teamDayCell);
    row.emplace_back(numberText(team->totalFish));
    row.emplace_back(fixedText(team->totalWeightKg, decimals));
    row.emplace_back(numberText(team->totalPoints));
    if (cup) {
      const auto found = cupPoints.find(team->teamId);
      // A team that the cup points do not list still needs a cell, so that its row is as long as
      // the heads.
      row.emplace_back(found == cupPoints.end() ? QStringLiteral("-") : numberText(found->second));
    }
    rows.push_back(std::move(row));
  }

  TableOptions options;
  options.columnStyles[0] = rightColumn(10, true);
  // Day columns start at index 2, after position and team, and the totals move along with them:
  // with three days the days take 2 to 4, fish 5, weight 6, points 7 and the cup 8. The team
  // column gets no style of its own here.
  for (int i = 0; i < dayCount; ++i) options.columnStyles[2 + i] = rightColumn(17);
  options.columnStyles[dayCount + 2] = rightColumn(12);
  options.columnStyles[dayCount + 3] = rightColumn(18);
  options.columnStyles[dayCount + 4] = rightColumn(14, true);
  if (cup) options.columnStyles[dayCount + 5] = rightColumn(16);
  doc.table(heads, rows, options);

  // The note sits close under the table, on the page where the table ends.
  doc.setFont({false, kTeamNoteSize});
  doc.setTextColour(grey(110));
  const QString bonus = QString::fromStdString(record.rules.team.bonus.label);
  doc.text(doc.fit(reportText(t, TextKey::pdfTeamNote, {{QStringLiteral("bonus"), bonus}}), ReportDocument::kContentWidth),
           pageMargin, doc.y() - 1);
  // Moves the position past the note, so that whatever is written next does not land on it.
  doc.setY(doc.y() + 4);
}

void meritListTable(ReportDocument& doc, const CompetitionRecord& record, const CompetitionResults& results,
                    const ReportTranslate& t) {
  const RecordIndex index(record);
  const QStringList days = dayHeads(record.competition, t);
  const int dayCount = int(days.size());
  const int decimals = record.rules.catchRules.weightDecimals;

  QStringList heads{reportText(t, TextKey::position), reportText(t, TextKey::angler), reportText(t, TextKey::pdfNo),
                    reportText(t, TextKey::team)};
  heads << days << reportText(t, TextKey::fish) << reportText(t, TextKey::pdfWeight) << reportText(t, TextKey::points);

  std::vector<TableRow> rows;
  rows.reserve(results.anglers.size());
  bool anyAveraged = false;
  for (const AnglerResult* angler : byPosition(results.anglers, [](const AnglerResult& a) { return a.fished; })) {
    // Collected inside the loop, so only anglers who fished, and therefore appear in the list, can
    // bring up the note under the table.
    anyAveraged = anyAveraged || angler->averaged;
    TableRow row{numberText(angler->position) + (angler->averaged ? QStringLiteral("*") : QString()),
                 index.anglerName(angler->anglerId), index.affiliationNo(angler->anglerId),
                 index.teamName(angler->teamId)};
    appendDays(row, angler->days, dayCount, anglerDayCell);
    row.emplace_back(numberText(angler->totalFish));
    row.emplace_back(fixedText(angler->totalWeightKg, decimals));
    row.emplace_back(numberText(angler->totalPoints));
    rows.push_back(std::move(row));
  }

  TableOptions options;
  options.columnStyles[0] = rightColumn(10, true);
  options.columnStyles[2] = rightColumn(14);
  // Four columns come before the days here, against two in the team table: with two days the days
  // take 4 and 5, fish 6, weight 7 and points 8. Angler and team, at 1 and 3, get no style.
  for (int i = 0; i < dayCount; ++i) options.columnStyles[4 + i] = rightColumn(12);
  options.columnStyles[dayCount + 4] = rightColumn(11);
  options.columnStyles[dayCount + 5] = rightColumn(17);
  options.columnStyles[dayCount + 6] = rightColumn(13, true);
  doc.table(heads, rows, options);

  if (anyAveraged) doc.note(QStringLiteral("* ") + reportText(t, TextKey::averagedTitle));
}

QByteArray teamResultsPdf(const CompetitionRecord& record, const CompetitionResults& results, const ReportTranslate& t,
                          const QDateTime& printedAt) {
  ReportDocument doc(reportHeading(record, t), t, printedAt);
  doc.header(reportText(t, TextKey::teamResults));
  teamResultsTable(doc, record, results, t);
  return doc.finish();
}

QByteArray individualPdf(const CompetitionRecord& record, const CompetitionResults& results, const ReportTranslate& t,
                         const QDateTime& printedAt) {
  ReportDocument doc(reportHeading(record, t), t, printedAt);
  doc.header(reportText(t, TextKey::meritList));
  meritListTable(doc, record, results, t);
  return doc.finish();
}

QByteArray allResultsPdf(const CompetitionRecord& record, const CompetitionResults& results, const ReportTranslate& t,
                         const QDateTime& printedAt) {
  ReportDocument doc(reportHeading(record, t), t, printedAt);
  doc.header(reportText(t, TextKey::teamResults));
  teamResultsTable(doc, record, results, t);
  // The merit list starts on a page of its own, so the new page has to come before its header.
  doc.newPage();
  doc.header(reportText(t, TextKey::meritList));
  meritListTable(doc, record, results, t);
  return doc.finish();
}

}  // namespace kelvora
