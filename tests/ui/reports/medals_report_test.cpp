/*
 * Renders small made-up competitions with medalsPdf and compares the text read back from the PDF
 * with the expected lines. Most tests share medalField, which enters teams and anglers first and
 * gives the categories afterwards, since setCategory looks up anglers already in the record. The
 * limit on printed names needs far more anglers, so that test fills a field of its own.
 */
#include "support/scoring_fixtures.h"
#include "ui/reports/report_common.h"
#include "ui/reports/report_fixtures.h"
#include "ui/reports/reports.h"
#include "ui/reports/trophy_fixtures.h"

#include <gtest/gtest.h>

namespace kelvora {
namespace {

using test::english;

// Replaces the record's medal rules as a whole and names the categories through the keys of the
// handicap table. Those keys are why category 3 gets its heading in the report although no angler
// is in it.
void awardMedals(CompetitionRecord& record) {
  MedalRules medals;
  medals.enabled = true;
  record.rules.medals = medals;
  record.rules.handicaps.category = {{"1", 0.0}, {"2", 0.1}, {"3", 0.2}};
}

// Matches by id, so the angler must have been added before the call. An id that matches nobody
// changes nothing and raises no failure; it would show only as one more uncategorised angler in
// the report.
void setCategory(test::PlacedField& f, const std::string& anglerId, double category) {
  for (Angler& a : f.record.competition.anglers) {
    if (a.id == anglerId) a.category = category;
  }
}

// Gauteng A and B make one region; Border wins nothing; category 3 has nobody; Lee has no
// category and "ghost" is a result whose angler left the competition.
test::PlacedField medalField() {
  test::PlacedField f;
  awardMedals(f.record);
  f.team("T1", "Gauteng A", 1);
  f.team("T2", "Gauteng B", 2);
  f.team("T3", "Free State", 3, 0, 0, 0, "Free State");
  f.team("T4", "Border", 4);
  f.angler("a1", "Jan Kruger", "T1", 1, 50, 20, 9.25);
  f.angler("a2", "Piet Smit", "T3", 2, 45, 18, 8);
  // Placed fifth in the field but third within category 1, behind a1 and a2, so this result takes
  // the bronze. The medal follows the order inside the category, while the printed row still shows
  // the overall place, 5.
  f.angler("a3", "Koos Venter", "T2", 5, 30, 10, 4.5);
  f.angler("a4", "Sarel Botha", "T3", 3, 40, 15, 7);
  f.angler("a5", "Lee Venter", "T4", 4, 35, 12, 6);
  setCategory(f, "a1", 1);
  setCategory(f, "a2", 1);
  setCategory(f, "a3", 1);
  setCategory(f, "a4", 2);
  // A copy of a5's result under an id that no angler in the competition has. With no angler to
  // look up there is neither a name nor a category, so the report lists the bare id among the
  // uncategorised.
  AnglerResult ghost = f.results.anglers.back();
  ghost.anglerId = "ghost";
  f.results.anglers.push_back(ghost);
  return f;
}

TEST(MedalsReport, PrintsTheUncategorisedTheRegionsAndEachCategorysMedallists) {
  const test::PlacedField f = medalField();
  const QByteArray pdf = medalsPdf(f.record, f.results, english(), test::printedAt());
  const QStringList lines = test::layoutLines(pdf);
  // Free State and Gauteng both have two medals, one of them gold, so the silver decides that Free
  // State comes first. Gauteng adds up the gold of team A and the bronze of team B.
  test::expectLinesInOrder(lines, {QStringLiteral("Medals"),
                                   QStringLiteral("No category, so no medal: Lee Venter, ghost. Choose a category under Teams."),
                                   QStringLiteral("Medal count per region"),
                                   QStringLiteral("Pos. Region Gold Silver Bronze Total"),
                                   QStringLiteral("1 Free State 1 1 0 2"),
                                   QStringLiteral("2 Gauteng 1 0 1 2"),
                                   QStringLiteral("3 Border 0 0 0 0"),
                                   QStringLiteral("Category 1 (3 anglers)"),
                                   QStringLiteral("Gold Jan Kruger Gauteng A 1 50 20 9.250 kg"),
                                   QStringLiteral("Silver Piet Smit Free State 2 45 18 8.000 kg"),
                                   QStringLiteral("Bronze Koos Venter Gauteng B 5 30 10 4.500 kg"),
                                   QStringLiteral("Category 2 (1 anglers)"),
                                   QStringLiteral("Gold Sarel Botha Free State 3 40 15 7.000 kg"),
                                   QStringLiteral("Category 3 (0 anglers)"),
                                   QStringLiteral("Medal Angler"),
                                   QStringLiteral("No anglers in this category.")});
}

TEST(MedalsReport, InAfrikaansUsesTheCataloguesTexts) {
  const test::PlacedField f = medalField();
  const QStringList lines =
      test::layoutLines(medalsPdf(f.record, f.results, reportTranslate(Translate(Language::af)), test::printedAt()));
  test::expectLinesInOrder(lines, {QStringLiteral("Medaljes"), QStringLiteral("Medaljetelling per streek"),
                                   QStringLiteral("Pos. Streek Goud Silwer Brons Totaal"),
                                   QStringLiteral("Kategorie 1 (3 hengelaars)"),
                                   QStringLiteral("Goud Jan Kruger Gauteng A 1 50 20 9.250 kg"),
                                   QStringLiteral("Silwer Piet Smit Free State 2 45 18 8.000 kg"),
                                   QStringLiteral("Geen hengelaars in hierdie kategorie nie.")});
}

TEST(MedalsReport, WithoutMedalsInTheRulesPrintsTheHeaderAlone) {
  test::PlacedField f = medalField();
  // Only the flag is cleared. The categories, the anglers and their results stay in place, so the
  // missing sections below follow from the flag and not from an empty field.
  f.record.rules.medals->enabled = false;
  const QStringList lines = test::layoutLines(medalsPdf(f.record, f.results, english(), test::printedAt()));
  EXPECT_TRUE(lines.contains(QStringLiteral("Medals")));
  const QString all = lines.join(u'\n');
  for (const char* absent : {"No category", "Medal count", "Category", "Jan Kruger"}) {
    EXPECT_FALSE(all.contains(QString::fromUtf8(absent))) << absent;
  }
}

TEST(MedalsReport, NamesUpToTwentyUncategorisedAnglersAndCountsMore) {
  // Tests both sides of the limit: 20 names are still printed, 21 become a number. The field is
  // built anew in each pass, so the anglers of the first do not add to the second.
  for (const int count : {20, 21}) {
    test::PlacedField f;
    awardMedals(f.record);
    f.team("T1", "Gauteng A", 1);
    for (int i = 1; i <= count; ++i) {
      f.angler("a" + std::to_string(i), "Angler " + std::to_string(i), "T1", i, 0, 0, 0);
    }
    // The list of names wraps over several printed lines. Collapsing all whitespace to single
    // spaces lets the phrases below match across a line break.
    const QString text =
        test::popplerOutput(QStringLiteral("pdftotext"), {}, medalsPdf(f.record, f.results, english(), test::printedAt()))
            .simplified();
    if (count == 20) {
      EXPECT_TRUE(text.contains(QStringLiteral("No category, so no medal: Angler 1, Angler 2, Angler 3,")));
      EXPECT_TRUE(text.contains(QStringLiteral("Angler 19, Angler 20. Choose a category under Teams.")));
    } else {
      EXPECT_TRUE(text.contains(QStringLiteral("No category, so no medal: 21 anglers. Choose a category under Teams.")));
      // The comma ties the search to the list of names: "Angler 1," is found neither in "Angler
      // 11," nor in the count "21 anglers.".
      EXPECT_FALSE(text.contains(QStringLiteral("Angler 1,")));
    }
  }
}

}  // namespace
}  // namespace kelvora
