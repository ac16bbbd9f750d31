// Score cards, blank and filled, read back from the PDF; their columns; the species rules.
#include "core/scoring/competition_results.h"
#include "ui/reports/draw_report_fixtures.h"
#include "ui/reports/reports.h"
#include "ui/reports/score_card_columns.h"

#include <gtest/gtest.h>

#include <numeric>

namespace kelvora {
namespace {

using test::inOrder;
using test::lineWith;

// Takes the rules by value, so the caller's copy keeps its own columns. Columns 0 and 1 stay as
// they came, a count of 1 cuts the list down to the first, and a higher count appends new ones.
RuleSet withColumns(RuleSet rules, int count) {
  rules.catchRules.groups.resize(size_t(count));
  // Starts at 2 because the first two columns already have their ids and names. A count of 4 fills
  // in g2 and g3: the ids differ, while the names may repeat.
  for (int i = 2; i < count; ++i) {
    rules.catchRules.groups[size_t(i)].id = "g" + std::to_string(i);
    rules.catchRules.groups[size_t(i)].name = "Karp";
  }
  return rules;
}

// Gives only rating 2 a handicap, a fifth. One such entry is enough to bring the helper and
// adjusted-points columns onto the cards.
RuleSet withHelper(RuleSet rules) {
  rules.handicaps.helperRating.set("2", 0.2);
  return rules;
}

// Scores the record with its own rules before laying out the cards, so the tests below check
// scoring and printing together. The result has one string per page.
QStringList cards(const CompetitionRecord& record, int day, bool blank,
                  const ReportTranslate& t = test::englishTexts()) {
  return test::layoutPages(scoreCardsPdf(record, computeResults(record.rules, record.competition), t, test::printedAt(), day, blank));
}

TEST(ScoreCardLayout, TheAnglerColumnTakesTheRestAndKeepsRoomForANameWhenColumnsCrowd) {
  struct Case {
    int columns;
    bool helper;
    bool blank;
    double angler;
    double team;
  };
  // Fixed widths as asked while they leave the angler 30 mm; past that the team column gives up
  // to 10 mm and the catch and points columns share the rest of the shortfall; peg and number
  // columns never give way.
  const Case cases[] = {
      {1, false, true, 73, 27},  {1, false, false, 67, 34}, {1, true, false, 44, 34},
      {2, true, true, 47, 26},   {2, true, false, 33, 26},  {3, false, true, 33, 26},
      {3, true, false, 30, 16},  {4, true, false, 30, 16},  {8, true, true, 30, 16},
  };
  // In the three most crowded cases the angler stands at 30 mm and the team at 16. With 10 for the
  // peg and 13 for the number, that leaves 117 of the 186 mm for everything else, whether there
  // are three catch columns or eight.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.columns << " columns, helper " << c.helper << ", blank " << c.blank);
    RuleSet rules = withColumns(test::cardRules(), c.columns);
    if (c.helper) rules = withHelper(rules);
    const ScoreCardLayout layout = scoreCardLayout(rules, c.blank);
    double total = 0;
    for (const ScoreCardColumn& column : layout.columns) {
      EXPECT_GT(column.width, 0);
      total += column.width;
      if (column.kind == CardColumn::Angler) {
        EXPECT_NEAR(column.width, c.angler, 1e-9);
      }
      if (column.kind == CardColumn::Team) {
        EXPECT_NEAR(column.width, c.team, 1e-9);
      }
      if (column.kind == CardColumn::Peg || column.kind == CardColumn::Number) {
        // Compared exactly, because these two widths are fixed. The others come from sharing out
        // what is left and need a tolerance.
        EXPECT_EQ(column.width, column.kind == CardColumn::Peg ? 10 : 13);
      }
    }
    // The widths must fill the line exactly in every case, so a change to one fixed width has to
    // show up in the angler, team or catch widths expected above.
    EXPECT_NEAR(total, 186, 1e-9);
    // A single catch column gets no group head, so the list is empty for one column and has one
    // entry per column from two upwards.
    EXPECT_EQ(layout.groups.size(), c.columns >= 2 ? size_t(c.columns) : 0);
  }
}

TEST(SpeciesRuleLines, ListBagLimitsThenSpeciesRulesInTheReportLanguage) {
  // Whole lists are compared, so an extra line, a missing one or a different order fails as well
  // as a wrong text.
  const CompetitionRecord record = test::cardRecord();
  // Barbel is weighed without a minimum length, Other species has no bag limit: neither gives a line.
  EXPECT_EQ(speciesRuleLines(record, test::englishTexts()),
            (QStringList{QStringLiteral("Yellowfish: at most 10 fish; with more, the whole net isn't weighed"),
                         QStringLiteral("Carp: min. 300 mm"),
                         QStringLiteral("Eel: release immediately, do not weigh")}));
  EXPECT_EQ(speciesRuleLines(record, test::afrikaansTexts()),
            (QStringList{QStringLiteral("Geelvis: hoogstens 10 vis; met meer word die hele net nie geweeg nie"),
                         QStringLiteral("Karp: min. 300 mm"), QStringLiteral("Paling: dadelik vrylaat, nie weeg nie")}));
  RuleSet plain = test::cardRules();
  // Takes away both sources of lines, the only bag limit and the species list, which must leave an
  // empty list and not a blank line.
  plain.catchRules.groups[0].maxFish.reset();
  plain.catchRules.species.clear();
  EXPECT_TRUE(speciesRuleLines(test::cardRecord(plain), test::englishTexts()).isEmpty());
}

TEST(ScoreCards, FilledCardsShowTheCatchAndPointsAsScoredAPagePerZone) {
  // Points in these rows fit ten per fish plus ten per kilogram: peg A2 has 4 fish and 3.125 kg,
  // so 40 + 31.25 = 71.25. The figure after them is the zone points, counted within the sub-zone,
  // where more is better, and then comes any penalty.
  const QStringList pages = cards(test::cardRecord(), 1, false);
  ASSERT_EQ(pages.size(), 2);
  const QString& a = pages[0];
  EXPECT_TRUE(inOrder(a, {QStringLiteral("Score cards \u00b7 Day 1 \u00b7 Zone A"), QStringLiteral("Sub-zone 1"),
                          QStringLiteral("Yellowfish"), QStringLiteral("Other species"), QStringLiteral("A1 "),
                          QStringLiteral("A2 "), QStringLiteral("Sub-zone 2"), QStringLiteral("A3 "),
                          QStringLiteral("A4 "), QStringLiteral("Filler")}))
      << a.toStdString();
  EXPECT_FALSE(a.contains(QStringLiteral("Species rules")));
  // His reserve's catch counts with his own: 3 + 0 yellowfish, 1 + 2 other; 60 + 42.5 points.
  EXPECT_EQ(lineWith(a, QStringLiteral("A1 ")),
            "A1 Jan Botha + Koos Reserwe 4711 Gauteng A 3 2.500 3 1.750 102.5 2");
  EXPECT_EQ(lineWith(a, QStringLiteral("A2 ")), "A2 Piet Nel Vrystaat 4 3.125 0 0.000 71.25 1 2");
  // An empty peg prints its label and no figures, unlike A4 below, which is taken but caught
  // nothing and so prints zeros.
  EXPECT_EQ(lineWith(a, QStringLiteral("A3 ")), "A3 Empty peg");
  // The filler scores what the peg it repeats caught, and beats the empty peg and the blank.
  EXPECT_EQ(lineWith(a, QStringLiteral("Filler")), "x Filler (repeats peg A2) 4 3.125 0 0.000 71.25 3");
  // Only the start of the row is compared, which leaves the zone points at its end open.
  EXPECT_TRUE(lineWith(a, QStringLiteral("A4 ")).starts_with("A4 gone 0 0.000 0 0.000 0 "));

  const QString& b = pages[1];
  EXPECT_TRUE(b.contains(QStringLiteral("Score cards \u00b7 Day 1 \u00b7 Zone B")));
  // Disqualified: the weighed catch is shown, the result scores nothing, the penalty says DQ.
  const std::string dq = lineWith(b, QStringLiteral("B1 "));
  EXPECT_TRUE(dq.starts_with("B1 Anna Smit Gauteng A 5 4.000 0 0.000 0 ")) << dq;
  EXPECT_TRUE(dq.ends_with(" DQ")) << dq;
}

TEST(ScoreCards, BlankCardsCarryTheSpeciesRulesUnderEveryZoneHeaderAndNoFigures) {
  // The same record as for the filled cards, so whatever differs here comes from the blank flag
  // alone.
  const QStringList pages = cards(test::cardRecord(), 1, true);
  ASSERT_EQ(pages.size(), 2);
  for (const QString& page : pages) {
    // The title stops at the word Zone so that one list of texts fits both pages.
    EXPECT_TRUE(inOrder(page, {QStringLiteral("Blank score cards \u00b7 Day 1 \u00b7 Zone"), QStringLiteral("Species rules: Yellowfish: at most 10 fish"),
                               QStringLiteral("Eel: release immediately"), QStringLiteral("Sub-zone 1"),
                               QStringLiteral("Sig-")}))
        << page.toStdString();
    EXPECT_FALSE(page.contains(QStringLiteral("Catch")));
  }
  // Full equality shows that the row ends after the team: the names, number and reserve are
  // printed, the catch and points cells stay empty.
  EXPECT_EQ(lineWith(pages[0], QStringLiteral("A1 ")), "A1 Jan Botha + Koos Reserwe 4711 Gauteng A");
  EXPECT_EQ(lineWith(pages[0], QStringLiteral("A2 ")), "A2 Piet Nel Vrystaat");
  EXPECT_EQ(lineWith(pages[0], QStringLiteral("Filler")), "x Filler (repeats peg A2)");
  // The disqualification printed on the filled card must not appear on a blank one.
  EXPECT_EQ(lineWith(pages[1], QStringLiteral("B1 ")), "B1 Anna Smit Gauteng A");
}

TEST(ScoreCards, OneScoreCardColumnWithHelperRatingsPrintsOneCatchPairAndTheHandicap) {
  RuleSet rules = withHelper(withColumns(test::cardRules(), 1));
  const QStringList pages = cards(test::cardRecord(rules), 1, false);
  ASSERT_EQ(pages.size(), 2);
  // With a single column its name is left out, and the head says only Catch.
  EXPECT_FALSE(pages[0].contains(QStringLiteral("Yellowfish")));
  EXPECT_TRUE(inOrder(pages[0], {QStringLiteral("Hel-"), QStringLiteral("Catch"), QStringLiteral("Adj."),
                                 QStringLiteral("Zone"), QStringLiteral("Pen.")}));
  // Helper rating 2 adds a fifth: 102.5 catch points adjust to 123.
  EXPECT_EQ(lineWith(pages[0], QStringLiteral("A1 ")),
            "A1 Jan Botha + Koos Reserwe 4711 Gauteng A 2 6 4.250 102.5 123 2");

  // The same single column without helper ratings: the helper and adjusted columns must both go,
  // since there is nothing to adjust by.
  const QStringList plain = cards(test::cardRecord(withColumns(test::cardRules(), 1)), 1, false);
  EXPECT_FALSE(plain[0].contains(QStringLiteral("Hel-")));
  EXPECT_FALSE(plain[0].contains(QStringLiteral("Adj.")));
}

TEST(ScoreCards, ADayWithoutADrawSaysSoOnOnePage) {
  for (const bool blank : {true, false}) {
    for (const int day : {2, 9}) {
      // The title repeats the day number asked for, and blank and filled cards give the same
      // notice instead of an empty document.
      const QStringList pages = cards(test::cardRecord(), day, blank);
      ASSERT_EQ(pages.size(), 1);
      EXPECT_TRUE(inOrder(pages[0], {QStringLiteral("Score cards \u00b7 Day ") + QString::number(day),
                                     QStringLiteral("There is no draw for this day yet.")}))
          << pages[0].toStdString();
    }
  }
  const QStringList af = cards(test::cardRecord(), 2, true, test::afrikaansTexts());
  EXPECT_TRUE(inOrder(af[0], {QStringLiteral("Telkaarte \u00b7 Dag 2"),
                              QStringLiteral("Daar is nog geen trekking vir hierdie dag nie.")}));
}

TEST(ScoreCards, ManyScoreCardColumnsStillPrintEveryFigure) {
  // Four columns with helper ratings on filled cards ask for more than the page is wide.
  RuleSet rules = withHelper(withColumns(test::cardRules(), 4));
  const QStringList pages = cards(test::cardRecord(rules), 1, false);
  ASSERT_EQ(pages.size(), 2);
  const std::string a1 = lineWith(pages[0], QStringLiteral("A1 "));
  EXPECT_NE(a1.find("4711"), std::string::npos) << a1;
  // Columns g2 and g3 have no catch stored, so each prints 0 0.000 between the two real columns
  // and the points. Searching for parts of the row leaves the angler and team names, whose columns
  // are at their narrowest here, out of the check.
  EXPECT_NE(a1.find("3 2.500 3 1.750 0 0.000 0 0.000 102.5 123 2"), std::string::npos) << a1;
}

}  // namespace
}  // namespace kelvora
