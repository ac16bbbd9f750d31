// The draw report read back from the PDF: a page per day, a table per zone, every kind of slot.
#include "ui/reports/draw_report_fixtures.h"
#include "ui/reports/reports.h"

#include <gtest/gtest.h>

namespace kelvora {
namespace {

using test::inOrder;
using test::lineWith;

TEST(DrawReport, PrintsTheZonesOfADayInZoneOrderWithEveryKindOfSlot) {
  const QStringList pages = test::layoutPages(drawPdf(test::cardRecord(), test::englishTexts(), test::printedAt(), {1}));
  ASSERT_EQ(pages.size(), 1);
  const QString& page = pages[0];
  // Day 1 stores zone B before zone A and draws nothing in zone C.
  EXPECT_TRUE(inOrder(page, {QStringLiteral("Draw \u00b7 Day 1"), QStringLiteral("Vaal Dam Open 2026"),
                             QStringLiteral("Zone A"), QStringLiteral("A1"), QStringLiteral("A2"),
                             QStringLiteral("A3"), QStringLiteral("A4"), QStringLiteral("Zone B"),
                             QStringLiteral("B1"), QStringLiteral("B2"), QStringLiteral("Page 1 of 1")}))
      << page.toStdString();
  EXPECT_FALSE(page.contains(QStringLiteral("Zone C")));
  EXPECT_EQ(lineWith(page, QStringLiteral("A1 ")), "A1 1 Gauteng A Jan Botha");
  EXPECT_EQ(lineWith(page, QStringLiteral("Empty peg")), "A3 2 Empty peg");
  // An angler who left the competition is named by his id, without a team.
  EXPECT_EQ(lineWith(page, QStringLiteral("A4")), "A4 2 gone");
  EXPECT_EQ(lineWith(page, QStringLiteral("Filler")), "x 2 Filler (repeats peg A2)");
  EXPECT_TRUE(inOrder(page, {QStringLiteral("Peg"), QStringLiteral("Sub-"), QStringLiteral("Team"),
                             QStringLiteral("Angler")}));
}

TEST(DrawReport, GivesEveryListedDayItsPageInTheGivenOrderEvenWithoutADraw) {
  const QStringList pages = test::layoutPages(drawPdf(test::cardRecord(), test::englishTexts(), test::printedAt(), {2, 1, 9}));
  ASSERT_EQ(pages.size(), 3);
  EXPECT_TRUE(pages[0].contains(QStringLiteral("Draw \u00b7 Day 2")));
  EXPECT_FALSE(pages[0].contains(QStringLiteral("Zone")));
  EXPECT_TRUE(pages[1].contains(QStringLiteral("Draw \u00b7 Day 1")));
  EXPECT_TRUE(pages[1].contains(QStringLiteral("Zone A")));
  // No such day: the page carries its header and nothing else.
  EXPECT_TRUE(pages[2].contains(QStringLiteral("Draw \u00b7 Day 9")));
  EXPECT_FALSE(pages[2].contains(QStringLiteral("Zone")));
  EXPECT_TRUE(pages[2].contains(QStringLiteral("Page 3 of 3")));
}

TEST(DrawReport, SpeaksTheReportLanguage) {
  const QStringList pages = test::layoutPages(drawPdf(test::cardRecord(), test::afrikaansTexts(), test::printedAt(), {1}));
  ASSERT_EQ(pages.size(), 1);
  EXPECT_TRUE(inOrder(pages[0], {QStringLiteral("Trekking \u00b7 Dag 1"), QStringLiteral("Sone A"),
                                 QStringLiteral("Pen"), QStringLiteral("Span"), QStringLiteral("Hengelaar")}));
  EXPECT_EQ(lineWith(pages[0], QStringLiteral("Vuller")), "x 2 Vuller (herhaal pen A2)");
  EXPECT_EQ(lineWith(pages[0], QStringLiteral("A3")), "A3 2 Le\u00eb pen");
}

TEST(DrawReport, AZoneThatDoesNotFitBelowTheLastStartsWholeOnTheNextPage) {
  CompetitionRecord record = test::cardRecord();
  CompetitionDay& day = record.competition.days[0];
  day.subZones.clear();
  // Zone A fills most of a page; zone B would fit a fresh page but not the rest of this one.
  for (const char* zone : {"A", "B"}) {
    std::vector<Slot> slots;
    for (int peg = 1; peg <= 40; ++peg) slots.push_back(test::emptySlot(zone + std::to_string(peg)));
    day.subZones.push_back(test::makeSubZone(zone, 1, slots));
  }
  const QStringList pages = test::layoutPages(drawPdf(record, test::englishTexts(), test::printedAt(), {1}));
  ASSERT_EQ(pages.size(), 2);
  EXPECT_TRUE(pages[0].contains(QStringLiteral("A40")));
  EXPECT_FALSE(pages[0].contains(QStringLiteral("Zone B")));
  EXPECT_TRUE(inOrder(pages[1], {QStringLiteral("Zone B"), QStringLiteral("Peg"), QStringLiteral("B1 "),
                                 QStringLiteral("B40")}));
  // Pages after the first carry no page header.
  EXPECT_FALSE(pages[1].contains(QStringLiteral("Draw \u00b7 Day 1")));
}

}  // namespace
}  // namespace kelvora
