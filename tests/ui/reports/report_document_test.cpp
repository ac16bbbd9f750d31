/*
 * Checks where ReportDocument puts its texts and lines, reading the page items directly instead of
 * a finished PDF. The document keeps a current height y: header, note and keyValues print there
 * and move it down, and they start a new page when the content would pass 279. Content runs from x
 * 12 to 198, which gives the width of 186 used throughout. finish comes last, because the footer
 * needs the total number of pages.
 */
#include "ui/reports/report_document.h"
#include "ui/reports/report_fixtures.h"
#include "ui/reports/report_fonts.h"

#include <gtest/gtest.h>

namespace kelvora {
namespace {

ReportDocument makeDoc(ReportHeading heading = test::sampleHeading(),
                       const QString& lang = QStringLiteral("en")) {
  return ReportDocument(std::move(heading), test::reportTexts(lang), test::printedAt());
}

// Numbers the words, so that a lost, doubled or swapped word shows when printed lines are joined
// again.
QString words(int count) {
  QStringList out;
  for (int i = 0; i < count; ++i) out << QStringLiteral("word%1").arg(i);
  return out.join(u' ');
}

TEST(ReportHeader, PlacesTitleNamesLabelAndRule) {
  ReportDocument doc = makeDoc();
  EXPECT_DOUBLE_EQ(doc.y(), 12);
  doc.header(QStringLiteral("Team results"));
  EXPECT_DOUBLE_EQ(doc.y(), 30);

  const PageText* title = test::findText(doc, 0, QStringLiteral("Team results"));
  ASSERT_NE(title, nullptr);
  EXPECT_DOUBLE_EQ(title->x, 12);
  EXPECT_DOUBLE_EQ(title->y, 16);
  EXPECT_EQ(title->font, (ReportFont{true, 15}));
  EXPECT_EQ(title->colour, accentColour());

  const PageText* label = test::findText(doc, 0, QStringLiteral("Masters A \u00b7 Premier"));
  ASSERT_NE(label, nullptr);
  // Right-aligned: the start is worked out from the measured width, so the end at 198 is compared
  // with a tolerance.
  EXPECT_NEAR(label->x + label->width, 198, 1e-9);
  EXPECT_DOUBLE_EQ(label->y, 16);

  const PageText* name = test::findText(doc, 0, QStringLiteral("SA Bank Angling Championship 2026"));
  ASSERT_NE(name, nullptr);
  EXPECT_DOUBLE_EQ(name->y, 22);
  const PageText* rules = test::findText(doc, 0, QStringLiteral("TREVAN bank rules 2026"));
  ASSERT_NE(rules, nullptr);
  EXPECT_NEAR(rules->x + rules->width, 198, 1e-9);
  EXPECT_EQ(rules->font, (ReportFont{false, 7.5}));

  bool rule = false;
  for (const PageItem& item : doc.pages()[0].items) {
    if (const auto* l = std::get_if<PageLine>(&item)) {
      rule = l->x1 == 12 && l->x2 == 198 && l->y1 == 25 && l->y2 == 25 && l->width == 0.5;
    }
  }
  EXPECT_TRUE(rule);
}

TEST(ReportHeader, LongTitleStopsShortOfTheSectionLabel) {
  const QString title = words(30);
  ReportDocument withLabel = makeDoc();
  withLabel.header(title);
  const auto texts = withLabel.pages()[0].texts();
  // The label comes before the title in the page's items, and its width limits the room left for
  // the title.
  const PageText* label = texts[0];
  const PageText* printed = texts[1];
  EXPECT_TRUE(printed->text.endsWith(QStringLiteral("...")));
  // The dots are printed as three characters but the fit is measured with a single ellipsis, so
  // the test swaps them before measuring. The 4 is the gap kept between title and label.
  EXPECT_LE(textWidth(printed->text.chopped(3) + u'\u2026', printed->font), 186 - label->width - 4);

  // An empty third value means no label is printed. The title is then the first item and may use
  // the whole 186.
  ReportDocument noLabel = makeDoc({QStringLiteral("Club day"), QStringLiteral("Rules"), QString()});
  noLabel.header(title);
  const PageText* wide = noLabel.pages()[0].texts()[0];
  EXPECT_GT(wide->text.size(), printed->text.size());
  EXPECT_LE(textWidth(wide->text.chopped(3) + u'\u2026', wide->font), 186);
}

TEST(ReportNote, WrapsAcrossTheWidthAndAdvances) {
  ReportDocument doc = makeDoc();
  doc.header(QStringLiteral("Draw"));
  doc.note(words(60));
  const auto texts = doc.pages()[0].texts();
  // Skips the four texts of the header: title, label, competition name and rules name.
  std::vector<const PageText*> lines(texts.begin() + 4, texts.end());
  ASSERT_GE(lines.size(), 2u);
  for (const PageText* l : lines) {
    EXPECT_DOUBLE_EQ(l->x, 12);
    EXPECT_LE(l->width, 186);
    EXPECT_EQ(l->colour, grey(60));
  }
  EXPECT_DOUBLE_EQ(lines[0]->y, 30);
  EXPECT_NEAR(lines[1]->y - lines[0]->y, 7.5 * 1.15 * kMmPerPt, 1e-9);
  // Each line moves y by 3.3, slightly more than the distance between printed lines, and the note
  // ends with a gap of 2. Two lines would end at 30 + 6.6 + 2 = 38.6.
  EXPECT_NEAR(doc.y(), 30 + double(lines.size()) * 3.3 + 2, 1e-9);
}

TEST(ReportNote, ThatWouldReachPastTheBottomMovesWholeToANewPage) {
  ReportDocument doc = makeDoc();
  doc.header(QStringLiteral("Draw"));
  doc.setY(275);
  const qsizetype lines = wrapText(words(40), 186, {false, 7.5}).size();
  ASSERT_GE(lines, 2);  // 275 + 2 x 3.3 > 279
  doc.note(words(40));
  ASSERT_EQ(doc.pages().size(), 2u);
  // All lines are on the second page, so none stayed behind on the first.
  EXPECT_EQ(test::pageTexts(doc, 1).size(), lines);
  EXPECT_DOUBLE_EQ(doc.pages()[1].texts()[0]->y, 16);
  EXPECT_EQ(test::findText(doc, 1, QStringLiteral("Draw")), nullptr);
}

TEST(ReportNote, TallerThanAPageRunsOverPagesLosingNothing) {
  ReportDocument doc = makeDoc();
  const QString text = words(2500);
  // Neither header nor finish is called, so the pages hold nothing but the note and can be joined
  // back into the original text.
  doc.note(text);
  ASSERT_GE(doc.pages().size(), 2u);
  QStringList printed;
  for (int p = 0; p < int(doc.pages().size()); ++p) {
    printed << test::pageTexts(doc, p);
    EXPECT_LE(test::lowestReach(doc.pages()[size_t(p)]), 279);
  }
  // Wrapping drops the space at each line break, so joining with one space must restore the text
  // exactly, across page breaks too.
  EXPECT_EQ(printed.join(u' '), text);
}

TEST(ReportKeyValues, PrintsLabelsAndValuesSideBySide) {
  ReportDocument doc = makeDoc();
  doc.header(QStringLiteral("Trophy list"));
  doc.keyValues({{QStringLiteral("Venue"), QStringLiteral("Vaal Dam")},
                 {QStringLiteral("Officials"), words(40)}});
  const PageText* label = test::findText(doc, 0, QStringLiteral("Venue"));
  const PageText* value = test::findText(doc, 0, QStringLiteral("Vaal Dam"));
  ASSERT_TRUE(label && value);
  EXPECT_EQ(label->font, (ReportFont{true, 9}));
  EXPECT_DOUBLE_EQ(label->x, 12);
  EXPECT_DOUBLE_EQ(value->x, 54);
  EXPECT_DOUBLE_EQ(value->y, 30);
  const PageText* second = test::findText(doc, 0, QStringLiteral("Officials"));
  ASSERT_NE(second, nullptr);
  // A row takes 4.2 for each line of its value plus a gap of 0.8, so the second row starts at 35.
  EXPECT_NEAR(second->y, 30 + 4.2 + 0.8, 1e-9);
  // Values start at x 54 and reach to 198, which leaves 144 to wrap in. The closing 3 in the next
  // check is the gap after the last row.
  const int valueLines = int(wrapText(words(40), 144, {false, 9}).size());
  EXPECT_NEAR(doc.y(), second->y + valueLines * 4.2 + 0.8 + 3, 1e-9);
}

TEST(ReportKeyValues, RowThatWouldReachPastTheBottomMovesToANewPage) {
  ReportDocument doc = makeDoc();
  // One line needs 4.2, and 277 + 4.2 = 281.2 lies past the limit of 279.
  doc.setY(277);
  doc.keyValues({{QStringLiteral("Venue"), QStringLiteral("Vaal Dam")}});
  ASSERT_EQ(doc.pages().size(), 2u);
  EXPECT_DOUBLE_EQ(test::findText(doc, 1, QStringLiteral("Venue"))->y, 16);
}

TEST(ReportFooter, NumbersEveryPageAndStampsTheTime) {
  struct Case {
    QString lang;
    int extraPages;
    QString last;
  };
  const Case cases[] = {{QStringLiteral("en"), 0, QStringLiteral("Page 1 of 1")},
                        {QStringLiteral("en"), 2, QStringLiteral("Page 3 of 3")},
                        {QStringLiteral("af"), 1, QStringLiteral("Bladsy 2 van 2")}};
  for (const Case& c : cases) {
    ReportDocument doc = makeDoc(test::sampleHeading(), c.lang);
    doc.header(QStringLiteral("Draw"));
    for (int i = 0; i < c.extraPages; ++i) doc.newPage();
    // Must follow the last newPage, since every page states the total. The footer adds two texts
    // to each page, the time stamp and then the page number, which is why the checks count from
    // the end.
    doc.finish();
    const int last = int(doc.pages().size()) - 1;
    ASSERT_EQ(last, c.extraPages);
    for (int p = 0; p <= last; ++p) {
      const auto texts = doc.pages()[size_t(p)].texts();
      ASSERT_GE(texts.size(), 2u);
      const PageText* stamp = texts[texts.size() - 2];
      EXPECT_EQ(stamp->text, QStringLiteral("Kelvora \u00b7 06 Mar 2026, 09:05"));
      EXPECT_DOUBLE_EQ(stamp->x, 12);
      EXPECT_DOUBLE_EQ(stamp->y, 291);
      EXPECT_NEAR(texts.back()->x + texts.back()->width, 198, 1e-9);
      EXPECT_EQ(texts.back()->colour, grey(120));
    }
    EXPECT_EQ(doc.pages()[size_t(last)].texts().back()->text, c.last);
  }
}

TEST(ReportDocument, NewPageStartsBelowTheTopWithoutHeader) {
  ReportDocument doc = makeDoc();
  doc.header(QStringLiteral("Draw"));
  doc.newPage();
  // A later page starts at 16, not at the 12 of a new document, whose header still has to be
  // printed.
  EXPECT_DOUBLE_EQ(doc.y(), 16);
  EXPECT_EQ(doc.currentPage(), 1);
  EXPECT_TRUE(doc.pages()[1].items.empty());
}

}  // namespace
}  // namespace kelvora
