// The team results and merit list reports, read back from the written PDF.
#include "ui/reports/results_reports.h"

#include "core/model/sections.h"
#include "core/scoring/competition_results.h"
#include "support/scoring_fixtures.h"
#include "ui/reports/report_common.h"
#include "ui/reports/report_fixtures.h"
#include "ui/reports/reports.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kelvora {
namespace {

using test::english;
using test::pdfLayoutText;

// Sets just the id that results refer to and the name that is printed; the other fields keep their
// defaults.
Team team(std::string id, std::string name) {
  Team t;
  t.id = std::move(id);
  t.name = std::move(name);
  return t;
}

// Without a number the angler's cell in the number column stays empty. Piet Nel is such a case, so
// his expected row goes straight from name to team.
Angler angler(std::string id, std::string name, std::string teamId, std::optional<std::int64_t> number = {}) {
  Angler a;
  a.id = std::move(id);
  a.name = std::move(name);
  a.teamId = std::move(teamId);
  a.affiliationNo = number;
  return a;
}

// Two days of a club competition: Gauteng A, Vrystaat and three anglers.
CompetitionRecord clubRecord() {
  // The values set here steer what is printed. Two weight decimals turn 6.125 into "6.13", the
  // bonus label "POC" appears in the note under the team table, and the level "Klub" keeps the cup
  // column away until a test changes it.
  CompetitionRecord record;
  record.name = "Vaal Dam Open 2026";
  record.rules.name = "TREVAN bank rules 2026";
  record.rules.catchRules.weightDecimals = 2;
  record.rules.team.bonus.label = "POC";
  Competition& c = record.competition;
  c.section = "seniors";
  c.division = "A";
  c.level = "Klub";
  c.teams = {team("t1", "Gauteng A"), team("t2", "Vrystaat")};
  c.anglers = {angler("a1", "Jan Botha", "t1", 4711), angler("a2", "Piet Nel", "t2"),
               angler("a3", "Sipho Dlamini", "t1"), angler("a4", "Koos Smit", "t2", 815)};
  // The days carry no more than their number, which is enough for the "Day 1" and "Day 2" columns;
  // the points come from the results.
  for (int day : {1, 2}) {
    CompetitionDay d;
    d.day = day;
    c.days.push_back(d);
  }
  return record;
}

// Each pair in `days` is points, then position, and the days are numbered from 1 in the order
// given: {{8, 2}, {6, 2}} prints as "8 (2)" and "6 (2)". The totals are stored as passed and not
// added up here, so a caller has to keep them in step, as in 8 + 6 = 14.
TeamResult teamResult(std::string id, double position, std::vector<std::pair<double, double>> days, double fish,
                      double weight, double points) {
  TeamResult r;
  r.teamId = std::move(id);
  int n = 0;
  for (const auto& [dayPoints, dayPosition] : days) {
    TeamDayResult d;
    d.day = ++n;
    d.points = dayPoints;
    d.position = dayPosition;
    r.days.push_back(d);
  }
  r.totalFish = fish;
  r.totalWeightKg = weight;
  r.totalPoints = points;
  r.position = position;
  return r;
}

// The peg sets this apart from a day off, which prints as "-". A penalty is passed as a positive
// number and printed with a minus: 10 points with a penalty of 2 read "10 (-2)". The points
// already include it, so it is not taken off again.
AnglerDayResult fishedDay(int day, double points, double penalty = 0) {
  AnglerDayResult d;
  d.day = day;
  d.peg = "A" + std::to_string(day);
  d.points = points;
  d.penalty = penalty;
  return d;
}

// Neither peg nor points are set; the merit list prints such a day as "-".
AnglerDayResult dayOff(int day) {
  AnglerDayResult d;
  d.day = day;
  return d;
}

// Like a day off it has no peg, but the averaged flag makes the list print the points with a star,
// as in "7.5*", instead of a dash.
AnglerDayResult averagedDay(int day, double points) {
  AnglerDayResult d = dayOff(day);
  d.points = points;
  d.averaged = true;
  return d;
}

// Marks the angler as fished; a test that needs someone who did not fish clears the flag
// afterwards. An empty `teamId` leaves the team cell blank.
AnglerResult anglerResult(std::string id, std::optional<std::string> teamId, double position,
                          std::vector<AnglerDayResult> days, double fish, double weight, double points) {
  AnglerResult r;
  r.anglerId = std::move(id);
  r.teamId = std::move(teamId);
  r.fished = true;
  r.days = std::move(days);
  r.totalFish = fish;
  r.totalWeightKg = weight;
  r.totalPoints = points;
  r.position = position;
  return r;
}

// Results in the competition's order (not by position), with a team and an angler the record
// does not know.
CompetitionResults clubResults() {
  CompetitionResults results;
  results.teams = {teamResult("t1", 2, {{8, 2}, {6, 2}}, 5, 3.5, 14),
                   teamResult("t2", 1, {{12, 1}, {11.5, 1}}, 9, 6.125, 23.5),
                   teamResult("gone", 3, {{3, 3}, {2, 3}}, 1, 0.4, 5)};
  // Averaging is flagged in two places: on the day, which gives "7.5*", and on the angler, which
  // gives "4*" and brings in the note. Both must be set for a complete row. The total is 7.5 + 9 =
  // 16.5.
  AnglerResult averaged = anglerResult("a4", "t2", 4, {averagedDay(1, 7.5), fishedDay(2, 9)}, 2, 1.25, 16.5);
  averaged.averaged = true;
  // Has two days and a place in the results but did not fish, so the merit list must leave this
  // angler out.
  AnglerResult idle = anglerResult("a3", "t1", 0, {dayOff(1), dayOff(2)}, 0, 0, 0);
  idle.fished = false;
  results.anglers = {anglerResult("a1", "t1", 2, {fishedDay(1, 10, 2), fishedDay(2, 8)}, 4, 2.5, 18),
                     anglerResult("a2", "t2", 1, {fishedDay(1, 12), fishedDay(2, 11)}, 6, 3.75, 23),
                     idle, averaged,
                     anglerResult("a9", std::nullopt, 3, {fishedDay(1, 9), dayOff(2)}, 1, 0.3, 9)};
  return results;
}

// The pieces appear in the text in this order.
void expectInOrder(const QString& text, const QStringList& pieces) {
  qsizetype at = 0;
  for (const QString& piece : pieces) {
    const qsizetype found = text.indexOf(piece, at);
    EXPECT_GE(found, 0) << piece.toStdString() << " missing or out of order in\n" << text.toStdString();
    // Moving past the piece makes a text that is listed twice appear twice. After a miss the
    // position stays, so the later pieces are still searched.
    if (found >= 0) at = found + piece.size();
  }
}

// The table line that starts with the cells given, cell after cell, and nothing more.
void expectRow(const QString& text, const QStringList& cells) {
  // Cells such as "12 (1)" and "4*" hold characters with a meaning in a regular expression, so
  // they are escaped first.
  QStringList escaped;
  for (const QString& cell : cells) escaped << QRegularExpression::escape(cell);
  // The multiline option ties ^ and $ to single lines, so a row with an extra cell at either end
  // does not match. An empty cell leaves only spaces in the layout and has to be left out of the
  // list.
  const QRegularExpression row(QStringLiteral("^\\s*") + escaped.join(QStringLiteral("\\s+")) + QStringLiteral("\\s*$"),
                               QRegularExpression::MultilineOption);
  EXPECT_TRUE(row.match(text).hasMatch()) << "no row " << cells.join(u'|').toStdString() << " in\n"
                                          << text.toStdString();
}

TEST(TeamResultsReport, ListsTeamsByPositionWithDayPlacesTotalsAndTheBonusNote) {
  CompetitionResults results = clubResults();
  // The row for Gauteng A below must still read "8 (2)", and the check for "(-" at the end makes
  // sure that no penalty is shown.
  results.teams[0].days[0].penalty = 3;  // in the day points; never printed per day
  const QString text = pdfLayoutText(teamResultsPdf(clubRecord(), results, english(), test::printedAt()));
  // The expected label comes from the same function the rest of the program uses, and the check
  // that it is not empty keeps the search below from passing on nothing.
  const QString label = QString::fromStdString(sectionLabel(clubRecord().competition, "en"));
  ASSERT_FALSE(label.isEmpty());
  expectInOrder(text, {QStringLiteral("Team results"), label, QStringLiteral("Vaal Dam Open 2026"),
                       QStringLiteral("TREVAN bank rules 2026")});
  // A two-line head prints its first line above the others.
  expectInOrder(text, {QStringLiteral("Weight"), QStringLiteral("Pos."), QStringLiteral("Team"),
                       QStringLiteral("Day 1"), QStringLiteral("Day 2"), QStringLiteral("Fish"),
                       QStringLiteral("(kg)"), QStringLiteral("Points")});
  // Day points with the day's place; the weight to the rule set's decimals; an unknown team by id.
  expectRow(text, {QStringLiteral("1"), QStringLiteral("Vrystaat"), QStringLiteral("12 (1)"),
                   QStringLiteral("11.5 (1)"), QStringLiteral("9"), QStringLiteral("6.13"), QStringLiteral("23.5")});
  expectRow(text, {QStringLiteral("2"), QStringLiteral("Gauteng A"), QStringLiteral("8 (2)"), QStringLiteral("6 (2)"),
                   QStringLiteral("5"), QStringLiteral("3.50"), QStringLiteral("14")});
  expectRow(text, {QStringLiteral("3"), QStringLiteral("gone"), QStringLiteral("3 (3)"), QStringLiteral("2 (3)"),
                   QStringLiteral("1"), QStringLiteral("0.40"), QStringLiteral("5")});
  // The results hold Gauteng A before Vrystaat, so this order can only come from sorting by
  // position.
  expectInOrder(text, {QStringLiteral("Vrystaat"), QStringLiteral("Gauteng A"), QStringLiteral("gone"),
                       QStringLiteral("Day points with day position in brackets; includes POC bonus and penalties."),
                       QStringLiteral("Page 1 of 1")});
  // At club level there is no cup column.
  EXPECT_FALSE(text.contains(QStringLiteral("Halvard Cup")));
  EXPECT_FALSE(text.contains(QStringLiteral("(-")));
}

TEST(TeamResultsReport, NationalChampionshipAddsTheCupColumnWithADashForASecondTeam) {
  CompetitionRecord record = clubRecord();
  // This level is what brings in the cup column; the club record with "Klub" has none.
  record.competition.level = "SA Kampioenskappe";
  record.competition.teams = {team("t1", "Gauteng A"), team("t2", "Vrystaat"), team("t3", "Gauteng B")};
  CompetitionResults results = clubResults();
  // Gauteng B comes second, between the two teams that earn cup points, so the test can tell a
  // place that is held from one that is passed on.
  results.teams = {teamResult("t1", 1, {{12, 1}, {12, 1}}, 9, 6, 24), teamResult("t2", 3, {{8, 3}, {6, 3}}, 5, 3.5, 14),
                   teamResult("t3", 2, {{10, 2}, {9, 2}}, 7, 4, 19)};
  const QString text = pdfLayoutText(teamResultsPdf(record, results, english(), test::printedAt()));
  EXPECT_TRUE(text.contains(QStringLiteral("Halvard"))) << text.toStdString();
  expectRow(text, {QStringLiteral("1"), QStringLiteral("Gauteng A"), QStringLiteral("12 (1)"), QStringLiteral("12 (1)"),
                   QStringLiteral("9"), QStringLiteral("6.00"), QStringLiteral("24"), QStringLiteral("10")});
  // The dash stands for no cup points, as Gauteng A already counts for the same side.
  expectRow(text, {QStringLiteral("2"), QStringLiteral("Gauteng B"), QStringLiteral("10 (2)"), QStringLiteral("9 (2)"),
                   QStringLiteral("7"), QStringLiteral("4.00"), QStringLiteral("19"), QStringLiteral("-")});
  // Gauteng B holds its place: Vrystaat earns the points of place 3.
  expectRow(text, {QStringLiteral("3"), QStringLiteral("Vrystaat"), QStringLiteral("8 (3)"), QStringLiteral("6 (3)"),
                   QStringLiteral("5"), QStringLiteral("3.50"), QStringLiteral("14"), QStringLiteral("7")});
}

TEST(MeritListReport, ListsAnglersWhoFishedWithPenaltiesAveragedDaysAndTheNoteOnce) {
  const QString text = pdfLayoutText(individualPdf(clubRecord(), clubResults(), english(), test::printedAt()));
  // Each call searches from the top of the text again, so the heads below are checked on their own
  // and not as following the competition name.
  expectInOrder(text, {QStringLiteral("Merit list"), QStringLiteral("Vaal Dam Open 2026")});
  expectInOrder(text, {QStringLiteral("TREVAN"), QStringLiteral("Weight"), QStringLiteral("Pos."),
                       QStringLiteral("Angler"), QStringLiteral("no."), QStringLiteral("Team"), QStringLiteral("Day 1"),
                       QStringLiteral("Day 2"), QStringLiteral("Fish"), QStringLiteral("(kg)"),
                       QStringLiteral("Points")});
  // Position 1 comes first although Jan Botha leads the results, which shows that the list is
  // sorted.
  expectRow(text, {QStringLiteral("1"), QStringLiteral("Piet Nel"), QStringLiteral("Vrystaat"), QStringLiteral("12"),
                   QStringLiteral("11"), QStringLiteral("6"), QStringLiteral("3.75"), QStringLiteral("23")});
  expectRow(text, {QStringLiteral("2"), QStringLiteral("Jan Botha"), QStringLiteral("4711"), QStringLiteral("Gauteng A"),
                   QStringLiteral("10 (-2)"), QStringLiteral("8"), QStringLiteral("4"), QStringLiteral("2.50"),
                   QStringLiteral("18")});
  // An angler the record lacks: his id, no number, no team, "-" for the day without a peg.
  expectRow(text, {QStringLiteral("3"), QStringLiteral("a9"), QStringLiteral("9"), QStringLiteral("-"),
                   QStringLiteral("1"), QStringLiteral("0.30"), QStringLiteral("9")});
  // The star appears twice: after the place, because the angler has averaged points, and after the
  // one day that was averaged. The day he fished stays plain.
  expectRow(text, {QStringLiteral("4*"), QStringLiteral("Koos Smit"), QStringLiteral("815"), QStringLiteral("Vrystaat"),
                   QStringLiteral("7.5*"), QStringLiteral("9"), QStringLiteral("2"), QStringLiteral("1.25"),
                   QStringLiteral("16.5")});
  EXPECT_FALSE(text.contains(QStringLiteral("Sipho"))) << "an angler who fished no day is listed";
  const QString note = QStringLiteral("* Average points for days not fished (PoC reserve)");
  expectInOrder(text, {QStringLiteral("Koos Smit"), note});
  // The note belongs to the list as a whole and must not be repeated for each averaged angler.
  EXPECT_EQ(text.count(note), 1);
}

TEST(MeritListReport, WithoutAveragedAnglersHasNoNote) {
  CompetitionResults results = clubResults();
  // Removes Koos Smit, the one averaged angler, and his averaged day with him, so no star may be
  // left anywhere on the page.
  std::erase_if(results.anglers, [](const AnglerResult& a) { return a.averaged; });
  const QString text = pdfLayoutText(individualPdf(clubRecord(), results, english(), test::printedAt()));
  EXPECT_TRUE(text.contains(QStringLiteral("Jan Botha")));
  EXPECT_FALSE(text.contains(QStringLiteral("Average points")));
  EXPECT_FALSE(text.contains(u'*'));
}

// With the small club record each part fits on one page, which gives "1 van 2" for the teams and
// "2 van 2" for the merit list. The bonus label comes from the record's rules and stays "POC" in
// Afrikaans too.
TEST(ResultsReports, AfrikaansReportsUseTheCatalogueTexts) {
  const ReportTranslate af = reportTranslate(Translate(Language::af));
  const QString text = pdfLayoutText(allResultsPdf(clubRecord(), clubResults(), af, test::printedAt()));
  expectInOrder(text, {QStringLiteral("Spanuitslae"), QStringLiteral("Span"), QStringLiteral("Dag 1"),
                       QStringLiteral("Dagpunte met dagposisie tussen hakies; sluit POC-bonus en strafpunte in."),
                       QStringLiteral("Bladsy 1 van 2"), QStringLiteral("Meriete lys"), QStringLiteral("VELDRA-"),
                       QStringLiteral("Hengelaar"), QStringLiteral("Gemiddelde punte"), QStringLiteral("Bladsy 2 van 2")});
}

// A 60-team, 4-day championship: the team table runs over a page, the merit list starts on a
// new page under its own header.
TEST(AllResultsReport, TeamResultsFirstThenTheMeritListFromANewPage) {
  const test::Field field = test::stressField();
  CompetitionRecord record = test::fieldRecord(field);
  record.name = "Stress Open";
  // Real scoring produces these results, unlike the hand-made ones above, so positions and totals
  // agree with the record.
  const CompetitionResults results = computeResults(record.rules, record.competition);
  const QByteArray pdf = allResultsPdf(record, results, english(), test::printedAt());

  const QString info = test::popplerOutput(QStringLiteral("pdfinfo"), {}, pdf);
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595(\\.\\d+)? x 842(\\.\\d+)? pts \\(A4\\)"))))
      << info.toStdString();
  const QRegularExpression pagesLine(QStringLiteral("Pages:\\s+(\\d+)"));
  const int pageCount = pagesLine.match(info).captured(1).toInt();

  const QStringList pages = test::popplerOutput(QStringLiteral("pdftotext"), {}, pdf).split(u'\f');
  // The form feed after the last page can add an empty piece, so there may be more pieces than
  // pages. The loops below therefore run to pageCount and not to the size of the list.
  ASSERT_GE(pages.size(), pageCount);
  // Gives the first page, counted from 0, that holds the text, or -1 when none does.
  const auto pageOf = [&](const QString& piece) {
    for (int i = 0; i < pageCount; ++i) {
      if (pages[i].contains(piece)) return i;
    }
    return -1;
  };
  // The note is printed under the team table, so its page is the one where the team part ends. An
  // index of 1 or more proves that the table ran past the first page.
  const int teamNote = pageOf(QStringLiteral("Day points with day position in brackets"));
  const int merit = pageOf(QStringLiteral("Merit list"));
  EXPECT_EQ(pageOf(QStringLiteral("Team results")), 0);
  EXPECT_GE(teamNote, 1) << "60 teams fit on one page";
  EXPECT_EQ(merit, teamNote + 1);
  EXPECT_TRUE(pages[merit].contains(QStringLiteral("Stress Open")));
  EXPECT_TRUE(pages[1].contains(QStringLiteral("Pos."))) << "the continued table repeats its heads";
  for (int i = 0; i < pageCount; ++i) {
    EXPECT_TRUE(pages[i].contains(QStringLiteral("Page %1 of %2").arg(i + 1).arg(pageCount)));
  }
  // Every angler who fished is listed once.
  int fished = 0;
  for (const AnglerResult& a : results.anglers) fished += a.fished ? 1 : 0;
  // Guards the fixture: a much smaller field might not fill enough pages to test the breaks.
  EXPECT_GT(fished, 700);
  // Looks up names by angler id, so the text searched for comes from the record and not from the
  // results, which hold ids.
  const RecordIndex index(record);
  const QString all = pages.join(u'\f');
  for (const AnglerResult& a : results.anglers) {
    if (a.fished) {
      EXPECT_TRUE(all.contains(index.anglerName(a.anglerId))) << a.anglerId;
    }
  }
}

// On the laid-out page: the bonus note lies just under the table, and the next thing follows it.
TEST(TeamResultsTable, NoteSitsFourMillimetresUnderTheTable) {
  // Works on the document before it is written, where positions can be compared exactly instead of
  // being read from a PDF.
  ReportDocument doc(reportHeading(clubRecord(), english()), english(), test::printedAt());
  doc.header(QStringLiteral("Team results"));
  teamResultsTable(doc, clubRecord(), clubResults(), english());
  // Taken right after the call, so it is the position at which the next block of the report would
  // start.
  const double after = doc.y();
  const QString note = QStringLiteral("Day points with day position in brackets; includes POC bonus and penalties.");
  const PageText* placed = test::findText(doc, 0, note);
  ASSERT_NE(placed, nullptr);
  EXPECT_DOUBLE_EQ(placed->x, 12);
  EXPECT_NEAR(placed->font.sizePt, 7.5, 1e-9);
  EXPECT_EQ(placed->colour, grey(110));
  // The lowest rectangle on the page is the bottom of the table's last row. This holds because the
  // note below it is text and draws no rectangle.
  double tableEnd = 0;
  for (const PageItem& item : doc.pages()[0].items) {
    if (const auto* r = std::get_if<PageRect>(&item)) tableEnd = std::max(tableEnd, r->rect.bottom());
  }
  EXPECT_NEAR(placed->y, tableEnd + 4, 1e-6);
  // The note lies 4 mm under the table and the next block starts 5 mm below the note, so 4 + 5 =
  // 9.
  EXPECT_NEAR(after, tableEnd + 9, 1e-6);
}

}  // namespace
}  // namespace kelvora
