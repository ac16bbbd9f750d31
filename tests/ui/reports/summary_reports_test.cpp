// The catch summary and team statistics reports, read back from the written PDF.
#include "ui/reports/summary_reports.h"

#include "core/scoring/competition_results.h"
#include "support/scoring_builders.h"
#include "support/scoring_fixtures.h"
#include "ui/reports/report_common.h"
#include "ui/reports/report_fixtures.h"
#include "ui/reports/reports.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace kelvora {
namespace {

using test::english;
using test::afrikaans;

using test::anglerSlot;
using test::makeAngler;
using test::makeCatch;
using test::makeDay;
using test::makeGroupedCatch;
using test::makeReserve;
using test::makeSubZone;
using test::makeTeam;

// Wraps the builders below, which take an id, a team and a category but no name. The angler is
// passed and returned by value, so calls can stand inside a list.
Angler named(Angler angler, std::string name) {
  angler.name = std::move(name);
  return angler;
}

// Two teams of two with a reserve each, listed out of team order. Day 1: Anna (helper rating 1,
// 10% handicap) typed per column, Bea's catch stored without columns, Ben over the yellowfish limit
// and penalised, Gauteng penalised. Day 2: reserve Ari fishes the whole day for Ben, a PoC angler,
// so both are PoC-averaged; reserve Bru takes over from Bea during the day; Vaal gets the bonus.
// Days 3 and later have no draw.
CompetitionRecord summaryRecord(int days = 3) {
  CompetitionRecord record;
  record.name = "Vaal Open";
  record.rules = test::bankRules();
  // The key is the rating as text, while the angler below holds it as the number 1.0; the two must
  // agree for the 10% to apply.
  record.rules.handicaps.helperRating.set("1", 0.1);
  Competition& c = record.competition;
  c.teams = {makeTeam("t1"), makeTeam("t2")};
  c.teams[0].name = "Gauteng";
  c.teams[1].name = "Vaal";
  Angler anna = named(makeAngler("a1", "t1", "A"), "Anna");
  anna.helperRating = 1.0;
  Angler ben = named(makeAngler("a2", "t1", "B"), "Ben");
  ben.affiliationNo = 4711;
  ben.poc = true;
  // Bea of the second team stands first, so a report that kept list order instead of grouping by
  // team would fail the row checks.
  c.anglers = {named(makeAngler("b1", "t2", "A"), "Bea"), anna, ben,
               named(makeAngler("b2", "t2", "B"), "Bob"), named(makeReserve("ar", "t1"), "Ari"),
               named(makeReserve("br", "t2"), "Bru")};

  CompetitionDay one = makeDay(1, {makeSubZone("A", 1, {anglerSlot("A1", "a1"), anglerSlot("A2", "b1")}),
                                   makeSubZone("B", 1, {anglerSlot("B1", "a2"), anglerSlot("B2", "b2")})});
  one.catches.set("a1", makeGroupedCatch({{"yellowfish", 2, 1.5}, {"other", 1, 0.25}}));
  // Stored as 3 fish and 2 kg with no column named, which the report has to place in one of its
  // columns.
  one.catches.set("b1", makeCatch(3, 2));
  // The 11 yellowfish are over the bag limit, so the 4.2 kg is lost as well. What remains is 3
  // fish and 1.35 kg of other species, worth 30 + 13.5 = 43.5 points.
  one.catches.set("a2", makeGroupedCatch({{"yellowfish", 11, 4.2}, {"other", 3, 1.35}}));
  one.anglerPenalties.set("a2", 1);
  one.teamPenalties.set("t1", 1);
  one.teamBonus = {{"t1", false}, {"t2", false}};

  CompetitionDay two = makeDay(2, {makeSubZone("A", 1, {anglerSlot("A1", "b1"), anglerSlot("A2", "a1")}),
                                   makeSubZone("B", 1, {anglerSlot("B1", "b2"), anglerSlot("B2", "ar")})});
  // The substitutes and takeovers are optional and start out absent, so each must be created
  // before an entry is set.
  two.substitutes.emplace();
  // Maps the absent angler to the reserve, whose own id also stands in the slot at B2. In a
  // takeover the slot keeps the first angler, as b1 does at A1.
  two.substitutes->set("a2", "ar");
  two.takeovers.emplace();
  two.takeovers->set("b1", "br");
  two.teamBonus = {{"t1", false}, {"t2", true}};
  // Bea's and Bru's catches are stored apart and must be added up: 4 + 1 = 5 fish and 3 + 0.5 =
  // 3.5 kg, so 50 + 35 = 85 points.
  two.catches.set("b1", makeGroupedCatch({{"yellowfish", 4, 3}, {"other", 0, 0}}));
  two.catches.set("br", makeGroupedCatch({{"yellowfish", 1, 0.5}, {"other", 0, 0}}));
  two.catches.set("b2", makeGroupedCatch({{"yellowfish", 0, 0}, {"other", 2, 1}}));
  two.catches.set("ar", makeGroupedCatch({{"yellowfish", 1, 0.1}, {"other", 0, 0}}));

  c.days = {one, two};
  // Adds bare days without sub-zones up to the number asked for. The two drawn days are there
  // whatever is passed, so 2 is the smallest count that means what it says.
  for (int d = 3; d <= days; ++d) c.days.push_back(makeDay(d));
  return record;
}

// The pages of the PDF as pdftotext -layout lays them out, runs of spaces made one.
QStringList layoutPages(const QByteArray& pdf) {
  // pdftotext ends each page with a form feed, which is what the split relies on.
  const QString text = test::popplerOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout")}, pdf);
  QStringList pages = text.split(u'\f');
  // The form feed after the last page leaves an empty piece behind. Without dropping it, the page
  // counts in the tests would be one too high.
  if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
  // Matches spaces and tabs but not line breaks, so columns close up while the rows stay apart. It
  // is static so that the pattern is compiled once.
  static const QRegularExpression spaces(QStringLiteral("[ \\t]+"));
  for (QString& page : pages) {
    QStringList lines = page.split(u'\n');
    for (QString& line : lines) line = line.replace(spaces, QStringLiteral(" ")).trimmed();
    page = lines.join(u'\n');
  }
  return pages;
}

// The line of the page that starts with `start`, or empty.
QString lineStarting(const QString& page, const QString& start) {
  // The first match wins. Callers end the text with a space where a bare label could also begin a
  // longer one, such as 1 and 10.
  for (const QString& line : page.split(u'\n')) {
    if (line.startsWith(start)) return line;
  }
  return {};
}

// The lines of the page that start with any of `starts`, in page order.
QStringList linesStarting(const QString& page, const QStringList& starts) {
  QStringList out;
  for (const QString& line : page.split(u'\n')) {
    for (const QString& start : starts) {
      // Adds the space itself, so callers pass bare labels and 1 doesn't pick up a line that
      // starts with 10.
      if (line.startsWith(start + u' ')) out << line;
    }
  }
  return out;
}

TEST(AnglersByTeam, OrdersByTheTeamListWithTheTeamlessLast) {
  CompetitionRecord record;
  // Team t2 is listed before t1, so sorting by team id would give the wrong order.
  record.competition.teams = {makeTeam("t2"), makeTeam("t1")};
  Angler loner = makeAngler("loner", "", "A");
  loner.teamId = nullptr;
  // Two kinds of teamless angler: one has no team at all, the other names a team, t9, that isn't
  // in the list. Both go last.
  record.competition.anglers = {makeAngler("a", "t1", "A"), loner,          makeAngler("c", "t2", "A"),
                                makeAngler("gone", "t9", "A"), makeAngler("e", "t1", "B"),
                                makeAngler("f", "t2", "B")};
  std::vector<std::string> ids;
  for (const Angler* angler : anglersByTeam(record)) ids.push_back(angler->id);
  // Within a team, and among the teamless, the order of the angler list is kept: c before f, a
  // before e, loner before gone.
  EXPECT_EQ(ids, (std::vector<std::string>{"c", "f", "a", "e", "loner", "gone"}));
}

TEST(HandicapPercent, PrintsAPercentageWithAtMostOneDecimal) {
  // No handicap and a handicap of 0 both give an empty text. The value is rounded after
  // multiplying by 100, so 0.1234 gives 12.3%, and 0.07, which comes out slightly above 7 in
  // floating point, still prints as 7%.
  const std::vector<std::pair<std::optional<double>, QString>> cases = {
      {std::nullopt, QString()}, {0.0, QString()},  {0.05, QStringLiteral("5%")},
      {0.1, QStringLiteral("10%")}, {0.125, QStringLiteral("12.5%")}, {0.07, QStringLiteral("7%")},
      {-0.05, QStringLiteral("-5%")}, {0.1234, QStringLiteral("12.3%")}};
  for (const auto& [fraction, text] : cases) {
    EXPECT_EQ(handicapPercent(fraction), text) << (fraction ? *fraction : -1);
  }
}

TEST(CatchSummaryPdf, PrintsEachDaysSlotsInTeamOrderThenTheTotals) {
  const CompetitionRecord record = summaryRecord();
  const CompetitionResults results = computeResults(record.rules, record.competition);
  const QStringList pages = layoutPages(catchSummaryPdf(record, results, english(), test::printedAt()));
  // One page for each of the three days, with or without a draw, and one for the totals.
  ASSERT_EQ(pages.size(), 4);

  EXPECT_TRUE(pages[0].contains(QStringLiteral("Catch summary \u00b7 Day 1")));
  EXPECT_TRUE(pages[0].contains(QStringLiteral("Yellowfish Other species")));
  // Anna's row shows the handicap at work: 3 fish and 1.75 kg make 47.5 points, 10% more is 52.25,
  // and that beats Bea's 50 for the 2 zone points. In Ben's row the last two figures are his zone
  // points, 2, and his penalty, 1.
  const QStringList names = {QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("B1"), QStringLiteral("B2")};
  // Anglers in team order, not list order; the yellowfish over the limit count nothing; a catch
  // stored without columns falls in the last one; a 0 penalty and a 0 handicap print nothing.
  EXPECT_EQ(linesStarting(pages[0], names),
            (QStringList{QStringLiteral("A1 Anna Gauteng 2 1.500 1 0.250 47.5 10% 52.25 2"),
                         QStringLiteral("B1 Ben 4711 Gauteng 0 0.000 3 1.350 43.5 43.5 2 1"),
                         QStringLiteral("A2 Bea Vaal 0 0.000 3 2.000 50 50 1"),
                         QStringLiteral("B2 Bob Vaal 0 0.000 0 0.000 0 0 0")}));

  // The substitute holds Ben's slot; the reserve who took over has no row, his fish are Bea's.
  EXPECT_TRUE(pages[1].contains(QStringLiteral("Catch summary \u00b7 Day 2")));
  // Bea's single row holds both catches of her peg. Anna caught nothing but still shows her 10%,
  // as the handicap belongs to the angler and not to the catch.
  EXPECT_EQ(linesStarting(pages[1], names),
            (QStringList{QStringLiteral("A2 Anna Gauteng 0 0.000 0 0.000 0 10% 0 0"),
                         QStringLiteral("B2 Ari Gauteng 1 0.100 0 0.000 11 11 1"),
                         QStringLiteral("A1 Bea Vaal 5 3.500 0 0.000 85 85 2"),
                         QStringLiteral("B1 Bob Vaal 0 0.000 2 1.000 30 30 2")}));
  EXPECT_FALSE(pages[1].contains(QStringLiteral("Bru")));

  EXPECT_TRUE(pages[2].contains(QStringLiteral("Catch summary \u00b7 Day 3")));
  EXPECT_TRUE(pages[2].contains(QStringLiteral("There is no draw for this day yet.")));

  EXPECT_TRUE(pages[3].contains(QStringLiteral("Catch summary \u00b7 Totals")));
  // Label 6 is asked for although five rows are expected, so a sixth row for the reserve without a
  // peg would fail. A dash means no row that day, while 0 / 0.000 is a day fished without a catch.
  // The order isn't by points alone: Anna with 2 stands above Ben with 3.
  EXPECT_EQ(linesStarting(pages[3], {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                     QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")}),
            (QStringList{QStringLiteral("1 Bea Vaal 3 / 2.000 5 / 3.500 - 8 5.500 3"),
                         QStringLiteral("2 Anna Gauteng 3 / 1.750 0 / 0.000 - 3 1.750 2"),
                         QStringLiteral("3 Bob Vaal 0 / 0.000 2 / 1.000 - 2 1.000 2"),
                         QStringLiteral("4 Ben Gauteng 3 / 1.350 - - 3 1.350 3"),
                         QStringLiteral("5 Ari Gauteng - 1 / 0.100 - 1 0.100 3")}));
  EXPECT_FALSE(pages[3].contains(QStringLiteral("Bru")));
}

TEST(CatchSummaryPdf, WithoutColumnsOrHandicapsPrintsOneCatchAndNoHandicapColumns) {
  CompetitionRecord record = summaryRecord(2);
  record.rules.catchRules.groups.clear();
  record.rules.handicaps.helperRating = {};
  // A category handicap of 0 is present but changes nothing, so it must not bring the handicap
  // columns back.
  record.rules.handicaps.category = {{"1", 0.0}};
  const CompetitionResults results = computeResults(record.rules, record.competition);
  const QStringList pages = layoutPages(catchSummaryPdf(record, results, english(), test::printedAt()));
  ASSERT_EQ(pages.size(), 3);
  EXPECT_FALSE(pages[0].contains(QStringLiteral("Yellowfish")));
  EXPECT_FALSE(pages[0].contains(QStringLiteral("Handi")));
  // Both columns are added into one pair, 2 + 1 fish and 1.5 + 0.25 kg. Without her 10% Anna stays
  // at 47.5, below Bea's 50, so she gets 1 zone point here instead of 2.
  EXPECT_EQ(lineStarting(pages[0], QStringLiteral("A1 ")), QStringLiteral("A1 Anna Gauteng 3 1.750 47.5 1"));
}

TEST(CatchSummaryPdf, PrintsSpeciesAndHeadsInTheReportLanguage) {
  const CompetitionRecord record = summaryRecord(2);
  // The results don't depend on the language; only the text table passed to the report does.
  const CompetitionResults results = computeResults(record.rules, record.competition);
  const QStringList pages = layoutPages(catchSummaryPdf(record, results, afrikaans(), test::printedAt()));
  ASSERT_EQ(pages.size(), 3);
  EXPECT_TRUE(pages[0].contains(QStringLiteral("Vangsopsomming \u00b7 Dag 1")));
  EXPECT_TRUE(pages[0].contains(QStringLiteral("Geelvis Ander spesies")));
  EXPECT_TRUE(pages[2].contains(QStringLiteral("Vangsopsomming \u00b7 Totale")));
  EXPECT_TRUE(pages[2].contains(QStringLiteral("vis / kg")));
}

TEST(SummaryReports, DayColumnsFollowTheNumberOfDays) {
  struct Case {
    int days;
    bool totalsDayColumns;
    bool detailedTeamStats;
  };
  // The two reports give up detail at different lengths. The totals page keeps its day columns up
  // to four days and drops them at five; the team statistics print fish and weight per day up to
  // three days and only the points from four.
  for (const Case& c : {Case{3, true, true}, Case{4, true, false}, Case{5, false, false}}) {
    const CompetitionRecord record = summaryRecord(c.days);
    const CompetitionResults results = computeResults(record.rules, record.competition);
    const QStringList summary = layoutPages(catchSummaryPdf(record, results, english(), test::printedAt()));
    ASSERT_EQ(summary.size(), c.days + 1);
    const QString totals = summary.last();
    EXPECT_EQ(totals.contains(QStringLiteral("Day 1")), c.totalsDayColumns) << c.days;
    EXPECT_EQ(totals.contains(QStringLiteral("fish / kg")), c.totalsDayColumns) << c.days;
    // Two days are drawn, so the row has one dash for each further day: one with three days, two
    // with four. With five days only the totals of 8 fish, 5.500 kg and 3 points are left.
    EXPECT_EQ(lineStarting(totals, QStringLiteral("1 ")),
              c.totalsDayColumns ? QStringLiteral("1 Bea Vaal 3 / 2.000 5 / 3.500") +
                                       QStringLiteral(" -").repeated(c.days - 2) + QStringLiteral(" 8 5.500 3")
                                 : QStringLiteral("1 Bea Vaal 8 5.500 3"))
        << c.days;

    // The pages are joined so that the searches don't depend on where the tables break.
    const QString stats = layoutPages(teamStatsPdf(record, results, english(), test::printedAt())).join(u'\n');
    EXPECT_TRUE(stats.contains(QStringLiteral("Day %1").arg(c.days))) << c.days;
    EXPECT_EQ(stats.contains(QStringLiteral("fish / kg")), c.detailedTeamStats) << c.days;
    // In the detailed form a day without a draw takes two dashes, for catch and points; in the
    // short form it takes one. The detailed text is written out for three days, so another
    // detailed case needs its own row.
    EXPECT_EQ(lineStarting(stats, QStringLiteral("Bea ")),
              c.detailedTeamStats ? QStringLiteral("Bea 3 / 2.000 1 5 / 3.500 2 - - 8 5.500 3 1")
                                  : QStringLiteral("Bea 1 2") + QStringLiteral(" -").repeated(c.days - 2) +
                                        QStringLiteral(" 8 5.500 3 1"))
        << c.days;
  }
}

TEST(TeamStatsPdf, PrintsEachTeamByPositionWithItsAnglersAndTotal) {
  const CompetitionRecord record = summaryRecord();
  const CompetitionResults results = computeResults(record.rules, record.competition);
  const QStringList pages = layoutPages(teamStatsPdf(record, results, english(), test::printedAt()));
  ASSERT_EQ(pages.size(), 1);
  const QString& page = pages[0];
  EXPECT_TRUE(page.contains(QStringLiteral("Team statistics")));
  // Vaal won on the bonus, so its table comes first though Gauteng is listed first.
  const qsizetype vaal = page.indexOf(QStringLiteral("\n1. Vaal\n"));
  const qsizetype gauteng = page.indexOf(QStringLiteral("\n2. Gauteng\n"));
  ASSERT_GE(vaal, 0);
  ASSERT_GT(gauteng, vaal);
  // Each row has a catch and points per day, then total fish, weight, points and position. Vaal's
  // day 2 is 2 + 2 from its anglers and 2 for the bonus, so 6, and 1 + 6 = 7 in total. On the day
  // without a draw a team row prints zeros where an angler's row prints dashes.
  const QStringList inOrder = {
      QStringLiteral("Bea 3 / 2.000 1 5 / 3.500 2 - - 8 5.500 3 1"),
      QStringLiteral("Bob 0 / 0.000 0 2 / 1.000 2 - - 2 1.000 2 3"),
      // A reserve who never fished: dashes and no position.
      QStringLiteral("Bru - - - - - - - - -"),
      // The team row: bonus and team penalty in its points, no brackets.
      QStringLiteral("Team 3 / 2.000 1 7 / 4.500 6 0 / 0.000 0 10 6.500 7 1"),
      QStringLiteral("Anna 3 / 1.750 2 0 / 0.000 0 - - 3 1.750 2 2"),
      // The angler penalty in brackets; the PoC-averaged days without a peg are dashes.
      QStringLiteral("4711 Ben 3 / 1.350 1 (-1) - - - - 3 1.350 3 4"),
      QStringLiteral("Ari - - 1 / 0.100 1 - - 1 0.100 3 5"),
      QStringLiteral("Team 6 / 3.100 3 1 / 0.100 1 0 / 0.000 0 7 3.200 4 2")};
  qsizetype at = vaal;
  for (const QString& line : inOrder) {
    // The search starts at the line break before the previous match, not after that row, because
    // neighbouring rows share a line break and skipping it would miss the next one.
    const qsizetype found = page.indexOf(u'\n' + line + u'\n', at);
    EXPECT_GE(found, at) << line.toStdString() << "\n" << page.toStdString();
    // The position moves only on a match, so one missing row is reported without making the later
    // searches fail too.
    if (found >= 0) at = found;
  }
  EXPECT_TRUE(page.contains(QStringLiteral("Team points include the POC bonus and team penalties. Angler points are "
                                           "after penalties (in brackets).")));
}

TEST(CatchSummaryPdf, WithoutDaysPrintsTheTotalsOnTheFirstPage) {
  CompetitionRecord record = summaryRecord();
  // With no day pages before them, the totals must start on page 1 and not leave an empty page in
  // front.
  record.competition.days.clear();
  const CompetitionResults results = computeResults(record.rules, record.competition);
  const QStringList pages = layoutPages(catchSummaryPdf(record, results, english(), test::printedAt()));
  ASSERT_EQ(pages.size(), 1);
  EXPECT_TRUE(pages[0].contains(QStringLiteral("Catch summary \u00b7 Totals")));
}

}  // namespace
}  // namespace kelvora
