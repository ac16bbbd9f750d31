/*
 * Writes the trophy list to PDF and reads it back through the poppler tools, either as layout
 * lines or as text runs with their bold state. Places and totals are mostly set by hand in a
 * PlacedField, so what shows is the list's own work: whom it takes in, how it orders them and
 * which tables it drops. The English and Afrikaans cases share the record from prizeGiving, while
 * the large field goes through computeResults. Ordinals, which the printed rows carry as places,
 * are also checked on their own.
 */
#include "ui/reports/trophy_list.h"

#include "support/scoring_fixtures.h"
#include "ui/reports/report_common.h"
#include "ui/reports/report_fixtures.h"
#include "ui/reports/reports.h"
#include "ui/reports/trophy_fixtures.h"

#include <gtest/gtest.h>

namespace kelvora {
namespace {

using test::english;
using test::afrikaans;

// English goes by the last digit, except that 11 to 13, also as the end of 111 and 112, take "th".
// Afrikaans takes "ste" for 1, 8 and everything from 20 up, so 101 and 112 differ from 1 and 12
// only by their size, and "de" for the rest.
TEST(Ordinals, FollowEachLanguagesEndings) {
  struct Case {
    // A place is a double because a shared or averaged place can be a fraction. In English a
    // fraction takes "th" whatever its digits (21.5th, not 21.5st); in Afrikaans the whole part
    // decides, so 2.5 follows 2 (de) and 21.5 follows 21 (ste).
    double place;
    const char* en;
    const char* af;
  };
  const Case cases[] = {
      {1, "1st", "1ste"},       {2, "2nd", "2de"},       {3, "3rd", "3de"},       {4, "4th", "4de"},
      {7, "7th", "7de"},        {8, "8th", "8ste"},      {9, "9th", "9de"},       {11, "11th", "11de"},
      {12, "12th", "12de"},     {13, "13th", "13de"},    {19, "19th", "19de"},    {20, "20th", "20ste"},
      {21, "21st", "21ste"},    {22, "22nd", "22ste"},   {23, "23rd", "23ste"},   {101, "101st", "101ste"},
      {111, "111th", "111ste"}, {112, "112th", "112ste"}, {2.5, "2.5th", "2.5de"}, {21.5, "21.5th", "21.5ste"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ordinals(c.place, QStringLiteral("en")), QString::fromUtf8(c.en)) << c.place;
    EXPECT_EQ(ordinals(c.place, QStringLiteral("af")), QString::fromUtf8(c.af)) << c.place;
  }
}

Official official(std::string role, std::string name) {
  Official made;
  made.role = std::move(role);
  made.name = std::move(name);
  return made;
}

// Five teams and their anglers over two days, with heavy fish, officials and two anglers who
// take part in no list: a reserve who never fished and a PoC angler with averaged points.
test::PlacedField prizeGiving() {
  // Two days, to match the two {points, fish, kg} entries given to each angler who fished; the
  // daily winners are read from those entries.
  test::PlacedField f(2);
  Competition& c = f.record.competition;
  c.venue = "Vaal Dam";
  c.organisers = std::vector<std::string>{"Gauteng Angling", "Free State Angling"};
  // The two chiefs stand apart on purpose: the list has to gather officials by role and join the
  // names on one row, "Piet Botha, Sipho Dlamini".
  c.officials = std::vector<Official>{official("chief", "Piet Botha"), official("zone", "Anna Smit"),
                                      official("chief", "Sipho Dlamini"), official("computer", "Lee Venter")};
  // Teams are entered out of place order, so the list has to sort them. Their fish add up to 79
  // and the anglers' to 68 without a7, so the expected "Total fish 68" shows that the total comes
  // from the anglers.
  f.team("T1", "Gauteng A", 3, 70, 14, 7.5);
  f.team("T2", "Free State", 1, 95, 29, 19.25);
  f.team("T3", "Natal Inland", 5, 40, 25, 8);
  f.team("T4", "Boland", 2, 80, 9, 11);
  f.team("T5", "Border", 4, 50, 2, 1);
  // Each angler's totals are the sums of his days, here 10 + 20 points, 7 + 5 fish and 3.5 + 3 kg.
  // Nothing computes this, so change the totals and the days together.
  f.angler("a1", "Jan Kruger", "T1", 4, 30, 12, 6.5, {{10, 7, 3.5}, {20, 5, 3}});
  f.angler("a2", "Piet Smit", "T2", 1, 50, 20, 9.25, {{30, 12, 5}, {20, 8, 4.25}});
  f.angler("a3", "Koos Venter", "T3", 3, 40, 25, 8, {{15, 10, 3}, {25, 15, 5}});
  f.angler("a4", "Sarel Botha", "T4", 2, 45, 9, 11, {{20, 4, 6}, {25, 5, 5}});
  f.angler("a5", "Willem du Toit", "T5", 5, 20, 2, 1, {{5, 1, 0.5}, {15, 1, 0.5}});
  // angler() returns a reference into the results vector, which the next call may move. The flag
  // is therefore set in the same statement and the reference is not kept.
  f.angler("a6", "Reserve Ruan", "T1", 0, 0, 0, 0).fished = false;
  // With 30 fish, 20 kg and 40 points on day 1, this angler would head both individual lists and
  // the first day if averaged results were let in. Leaving him out also keeps the totals at 68
  // fish and 35.750 kg.
  f.angler("a7", "Poc Pieter", "T2", 2, 60, 30, 20, {{40, 15, 10}, {20, 15, 10}}).averaged = true;
  HeavyFish carp;
  carp.id = "h1";
  carp.anglerId = "a1";
  carp.species = "Karp";
  carp.weightKg = 5.2;
  HeavyFish barbel;
  barbel.id = "h2";
  // No angler has this id, so the row falls back to printing the id itself and has no team:
  // "Barbel gone 7.125 kg".
  barbel.anglerId = "gone";
  barbel.species = "Baber";
  barbel.weightKg = 7.125;
  c.heavyFish = std::vector<HeavyFish>{carp, barbel};
  return f;
}

// The individual lists rank afresh by weight or by fish: Koos Venter, third overall, is first for
// most fish with 25. Team awards start at the last place and stop at fourth, and the champion
// tables run from third up to the winner. On day 2 Koos and Sarel both have 25 points and 5 kg,
// and Koos is expected first with 15 fish against 5; Piet takes third from Jan, also on 20 points,
// with more fish and weight.
TEST(TrophyList, PrintsDetailsAwardsChampionsAndDailyWinnersInOrder) {
  const test::PlacedField f = prizeGiving();
  const QStringList lines = test::layoutLines(trophyListPdf(f.record, f.results, english(), test::printedAt()));
  // Whole lines are compared, and each search starts after the line found before it. The
  // "organisers" line is the rest of a label too long for its column, so a change to the column
  // widths can break this expectation.
  test::expectLinesInOrder(
      lines, {QStringLiteral("Trophy list"),
              QStringLiteral("Vaal Open 2026 Club rules"),
              QStringLiteral("Venue Vaal Dam"),
              QStringLiteral("Provincial helpers and Gauteng Angling, Free State Angling"),
              QStringLiteral("organisers"),
              QStringLiteral("Chief official Piet Botha, Sipho Dlamini"),
              QStringLiteral("Zone official Anna Smit"),
              QStringLiteral("Computer Lee Venter"),
              QStringLiteral("Total fish 68"),
              QStringLiteral("Total weight 35.750 kg"),
              QStringLiteral("Heaviest fish per species"),
              QStringLiteral("Carp Jan Kruger Gauteng A 5.200 kg"),
              QStringLiteral("Barbel gone 7.125 kg"),
              QStringLiteral("Individual: heaviest bag"),
              QStringLiteral("1st Sarel Botha Boland 11.000 kg 9"),
              QStringLiteral("2nd Piet Smit Free State 9.250 kg 20"),
              QStringLiteral("3rd Koos Venter Natal Inland 8.000 kg 25"),
              QStringLiteral("Individual: most fish"),
              QStringLiteral("1st Koos Venter Natal Inland 25 8.000 kg"),
              QStringLiteral("2nd Piet Smit Free State 20 9.250 kg"),
              QStringLiteral("3rd Jan Kruger Gauteng A 12 6.500 kg"),
              QStringLiteral("Team awards"),
              QStringLiteral("5th Natal Inland 40 25 8.000 kg"),
              QStringLiteral("4th Border 50 2 1.000 kg"),
              QStringLiteral("Champion team"),
              QStringLiteral("3rd Gauteng A 70 14 7.500 kg"),
              QStringLiteral("2nd Boland 80 9 11.000 kg"),
              QStringLiteral("1st Free State 95 29 19.250 kg"),
              QStringLiteral("Champion angler"),
              QStringLiteral("3rd Koos Venter Natal Inland 40 25 8.000 kg"),
              QStringLiteral("2nd Sarel Botha Boland 45 9 11.000 kg"),
              QStringLiteral("Victor Ludorum Piet Smit Free State 50 20 9.250 kg"),
              QStringLiteral("Daily winners"),
              QStringLiteral("1 3rd Koos Venter Natal Inland 15 10 3.000 kg"),
              QStringLiteral("1 2nd Sarel Botha Boland 20 4 6.000 kg"),
              QStringLiteral("1 1st Piet Smit Free State 30 12 5.000 kg"),
              QStringLiteral("2 3rd Piet Smit Free State 20 8 4.250 kg"),
              QStringLiteral("2 2nd Sarel Botha Boland 25 5 5.000 kg"),
              QStringLiteral("2 1st Koos Venter Natal Inland 25 15 5.000 kg")});
  // Rows without a value are left out; the reserve and the PoC angler are in no list.
  const QString all = lines.join(u'\n');
  // Lines between the expected ones do not fail the ordered check, so unwanted rows need a search
  // of their own, made over the joined text to find a name inside any row.
  for (const char* absent : {"Dates", "Control", "Reserve Ruan", "Poc Pieter"}) {
    EXPECT_FALSE(all.contains(QString::fromUtf8(absent))) << absent;
  }
}

// The species are stored under their Afrikaans names, which print unchanged here and are
// translated in the English list (Karp becomes Carp). Weights keep the decimal point in both
// languages.
TEST(TrophyList, PrintsInAfrikaansWithAfrikaansOrdinalsAndSpecies) {
  const test::PlacedField f = prizeGiving();
  const QStringList lines = test::layoutLines(trophyListPdf(f.record, f.results, afrikaans(), test::printedAt()));
  test::expectLinesInOrder(lines, {QStringLiteral("Trofeelys"),
                                   QStringLiteral("Lokaal Vaal Dam"),
                                   QStringLiteral("Totale vis 68"),
                                   QStringLiteral("Swaarste vis per spesie"),
                                   QStringLiteral("Karp Jan Kruger Gauteng A 5.200 kg"),
                                   QStringLiteral("Baber gone 7.125 kg"),
                                   QStringLiteral("1ste Sarel Botha Boland 11.000 kg 9"),
                                   QStringLiteral("2de Piet Smit Free State 9.250 kg 20"),
                                   QStringLiteral("Spantoekennings"),
                                   QStringLiteral("5de Natal Inland 40 25 8.000 kg"),
                                   QStringLiteral("Kampioenspan"),
                                   QStringLiteral("Kampioenhengelaar"),
                                   QStringLiteral("3de Koos Venter Natal Inland 40 25 8.000 kg"),
                                   QStringLiteral("Victor Ludorum Piet Smit Free State 50 20 9.250 kg"),
                                   QStringLiteral("Daaglikse wenners")});
}

TEST(TrophyList, SharedPlacesPrintTheSamePlaceAndOnlyTheLastRowIsBold) {
  // Three teams: no team-awards table, every team a champion; two anglers share first place and a
  // third has the averaged place 2.5.
  test::PlacedField f;
  // Two teams share first place, so no team is second and the next is third. Both ties are
  // expected in order of entry, T1 before T2 and a1 before a2, which puts Free State and Piet Smit
  // in the last rows.
  f.team("T1", "Gauteng A", 1, 60, 10, 5);
  f.team("T2", "Free State", 1, 60, 12, 4);
  f.team("T3", "Boland", 3, 30, 2, 1);
  f.angler("a1", "Jan Kruger", "T1", 1, 20, 5, 2, {{20, 5, 2}});
  f.angler("a2", "Piet Smit", "T2", 1, 20, 6, 2.5, {{20, 6, 2.5}});
  f.angler("a3", "Koos Venter", "T3", 2.5, 10, 1, 0.5, {{10, 1, 0.5}});
  const QByteArray pdf = trophyListPdf(f.record, f.results, english(), test::printedAt());
  const QStringList lines = test::layoutLines(pdf);
  EXPECT_FALSE(lines.contains(QStringLiteral("Team awards")));
  test::expectLinesInOrder(lines, {QStringLiteral("Champion team"),
                                   QStringLiteral("3rd Boland 30 2 1.000 kg"),
                                   QStringLiteral("1st Gauteng A 60 10 5.000 kg"),
                                   QStringLiteral("1st Free State 60 12 4.000 kg"),
                                   QStringLiteral("Champion angler"),
                                   QStringLiteral("2.5th Koos Venter Boland 10 1 0.500 kg"),
                                   QStringLiteral("Victor Ludorum Jan Kruger Gauteng A 20 5 2.000 kg"),
                                   QStringLiteral("Victor Ludorum Piet Smit Free State 20 6 2.500 kg")});

  // Bold: only the last row of each champion table (Free State's team row, Piet Smit's row).
  int boldVictor = 0;
  int plainVictor = 0;
  QStringList bold;
  for (const test::PrintedRun& run : test::printedRuns(pdf)) {
    // The conditional picks which of the two counters is incremented. Both winners print the same
    // label, so only counting tells the bold one from the plain one.
    if (run.text == QStringLiteral("Victor Ludorum")) ++(run.bold ? boldVictor : plainVictor);
    if (run.bold) bold << run.text;
  }
  EXPECT_EQ(boldVictor, 1);
  EXPECT_EQ(plainVictor, 1);
  EXPECT_TRUE(bold.contains(QStringLiteral("Piet Smit")));
  EXPECT_TRUE(bold.contains(QStringLiteral("Free State")));
  // "Free State" also stands in Piet Smit's row, so it is this weight, found only in the team's
  // results, that shows the team row to be bold.
  EXPECT_TRUE(bold.contains(QStringLiteral("4.000 kg")));
  // The search covers the whole report, so these texts may not be bold in the individual or daily
  // tables either.
  for (const char* plain : {"Gauteng A", "Jan Kruger", "Boland", "Koos Venter", "2.5th", "5.000 kg"}) {
    EXPECT_FALSE(bold.contains(QString::fromUtf8(plain))) << plain;
  }
}

TEST(TrophyList, WithoutCatchesKeepsTheAlwaysPrintedTablesAsHeadsAlone) {
  test::PlacedField f;
  // One decimal instead of the fixture's three, so the empty total must print as 0.0 kg and not
  // 0.000 kg.
  f.record.rules.catchRules.weightDecimals = 1;
  const QStringList lines = test::layoutLines(trophyListPdf(f.record, f.results, english(), test::printedAt()));
  test::expectLinesInOrder(lines, {QStringLiteral("Total fish 0"), QStringLiteral("Total weight 0.0 kg"),
                                   QStringLiteral("Individual: heaviest bag"), QStringLiteral("Individual: most fish"),
                                   QStringLiteral("Champion team"), QStringLiteral("Champion angler"),
                                   QStringLiteral("Daily winners")});
  const QString all = lines.join(u'\n');
  for (const char* absent : {"Venue", "Provincial", "Chief official", "Heaviest fish per species", "Team awards"}) {
    EXPECT_FALSE(all.contains(QString::fromUtf8(absent))) << absent;
  }
  // Only the heaviest-bag table puts weight before fish without a points column, so its head
  // should appear exactly once even with no rows below it.
  EXPECT_EQ(lines.count(QStringLiteral("Place Angler Team (kg) Fish")), 1) << all.toStdString();
}

TEST(TrophyList, ALargeFieldRunsOnFromTheLastTeamToTheWinner) {
  const test::Field field = test::stressField();
  const CompetitionRecord record = test::fieldRecord(field);
  const CompetitionResults results = computeResults(record.rules, record.competition);
  const QByteArray pdf = trophyListPdf(record, results, english(), test::printedAt());
  // pdftotext ends each page with a form feed, so the raw text is split there; layoutLines would
  // lose the page breaks, as it trims them away with the other white space.
  const QStringList pages = test::popplerOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout")}, pdf)
                                .split(u'\f', Qt::SkipEmptyParts);
  // An assertion rather than an expectation, because pages[1] is read below.
  ASSERT_GE(pages.size(), 2);
  // The team awards run from the 60th place; the table carries on over the page with its title.
  const QStringList lines = test::layoutLines(pdf);
  // indexOf with a regular expression must match the whole line, so "4th .*" below does not stop
  // at a 54th or 44th place.
  const qsizetype last = lines.indexOf(QRegularExpression(QStringLiteral("60th .*")));
  const qsizetype fourth = lines.indexOf(QRegularExpression(QStringLiteral("4th .*")));
  const qsizetype champions = lines.indexOf(QStringLiteral("Champion team"));
  // A missing line gives -1, which would pass as the smaller side of the next comparison, so this
  // one is checked by itself. If either of the others were missing, its own comparison would fail.
  EXPECT_GE(last, 0);
  EXPECT_LT(last, fourth);
  EXPECT_LT(fourth, champions);
  EXPECT_TRUE(pages[1].contains(QStringLiteral("Team awards")));
}

}  // namespace
}  // namespace kelvora
