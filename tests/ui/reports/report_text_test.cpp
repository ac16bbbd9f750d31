/*
 * Checks the helpers that prepare text for a report: replacing characters, measuring, cutting,
 * wrapping, and choosing the footer time and language. They are called directly, without a
 * document. Cutting and wrapping depend on the measured width in mm, so most of their limits are
 * derived from textWidth() with the same font, and a change in the font metrics moves limit and
 * result together.
 */
#include "ui/reports/report_fixtures.h"
#include "ui/reports/report_fonts.h"
#include "ui/reports/report_text.h"

#include <gtest/gtest.h>

namespace kelvora {
namespace {

// Both texts must end in a null character, because QString::fromUtf16 is called without a length.
struct PrintableCase {
  const char16_t* in;
  const char16_t* out;
};

// Double curly quotes, the middle dot, the ellipsis and accented letters must come through
// unchanged.
TEST(PdfText, ReplacesDashesArrowsAndSingleQuotesOnly) {
  const PrintableCase cases[] = {
      {u"3\u20136 March", u"3-6 March"},
      {u"A \u2014 B", u"A - B"},
      {u"\u22125", u"-5"},
      {u"\u2192 Zone B", u"> Zone B"},
      {u"\u2018Vaal\u2019s\u2019", u"'Vaal's'"},
      {u"\u201cquoted\u201d \u00b7 Kelvora \u2026 \u00ea", u"\u201cquoted\u201d \u00b7 Kelvora \u2026 \u00ea"},
      {u"", u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pdfText(QString::fromUtf16(c.in)), QString::fromUtf16(c.out));
  }
}

TEST(TextWidth, UsesHelveticaCompatibleMetrics) {
  // Liberation Sans keeps Helvetica's advances: H is 722/1000 em, the space 278/1000.
  EXPECT_NEAR(textWidth(u"H", {false, 10}), 0.722 * 10 * kMmPerPt, 0.001);
  // Two H and one space make 1.722 em, which is 34.44 pt at size 20 before the change to mm.
  EXPECT_NEAR(textWidth(u"H H", {false, 20}), (0.722 * 2 + 0.278) * 20 * kMmPerPt, 0.002);
  EXPECT_GT(textWidth(u"Zone A", {true, 10}), textWidth(u"Zone A", {false, 10}));
}

TEST(FitText, KeepsWhatFitsAndCutsTheRestWithThreeStops) {
  const ReportFont font{true, 15};
  const QString title = QStringLiteral("Blank score cards \u2013 Day 2 \u00b7 Zone C");
  const double full = textWidth(pdfText(title), font);

  // The small extra width keeps rounding from cutting a title that just fits.
  EXPECT_EQ(fitText(title, full + 0.01, font), pdfText(title));

  const QString cut = fitText(title, full / 2, font);
  ASSERT_TRUE(cut.endsWith(QStringLiteral("...")));
  const QString kept = cut.chopped(3);
  EXPECT_TRUE(pdfText(title).startsWith(kept));
  EXPECT_FALSE(kept.endsWith(u' '));
  // The limit applies to the kept text plus one ellipsis character, although the result ends in
  // three separate stops.
  EXPECT_LE(textWidth(kept + u'\u2026', font), full / 2);
  // One letter more would not have fitted.
  const QString oneMore = pdfText(title).left(kept.size() + 1);
  EXPECT_GT(textWidth(oneMore + u'\u2026', font), full / 2);
}

// The first letter stays even when the width cannot hold it, so the result is wider than asked for
// but never just stops.
TEST(FitText, ALetterThatDoesNotFitIsKeptWithThreeStops) {
  EXPECT_EQ(fitText(QStringLiteral("W"), 0.5, {false, 10}), QStringLiteral("W..."));
  EXPECT_EQ(fitText(QStringLiteral("Wide"), 0.5, {false, 10}), QStringLiteral("W..."));
}

TEST(WrapText, BreaksAtSpacesAndLineBreaksAndSplitsOverlongWords) {
  const ReportFont font{false, 8};
  struct Case {
    QString text;
    double width;
    QStringList lines;
  };
  // An empty text gives one empty line, not an empty list, and "\r\n" counts as a single break.
  const Case cases[] = {
      {QStringLiteral("Weight\n(kg)"), 50, {QStringLiteral("Weight"), QStringLiteral("(kg)")}},
      {QStringLiteral("one two three"), textWidth(u"one two", font) + 0.01,
       {QStringLiteral("one two"), QStringLiteral("three")}},
      {QStringLiteral(""), 20, {QString()}},
      {QStringLiteral("a\r\nb"), 20, {QStringLiteral("a"), QStringLiteral("b")}},
  };
  for (const Case& c : cases) EXPECT_EQ(wrapText(c.text, c.width, font), c.lines) << c.text.toStdString();

  // A word a little too wide stays whole when the caller allows it some slack.
  const double trevan = textWidth(u"TREVAN", font);
  // The last argument is the slack in mm: a word 1 mm too wide stays whole within a slack of 2,
  // while one 3 mm too wide is split.
  EXPECT_EQ(wrapText(QStringLiteral("TREVAN no."), trevan - 1, font, 2),
            (QStringList{QStringLiteral("TREVAN"), QStringLiteral("no.")}));
  EXPECT_GT(wrapText(QStringLiteral("TREVAN"), trevan - 3, font, 2).size(), 1);

  const QString word = QStringLiteral("Vanderbijlparkhengelklub");
  const double width = textWidth(word, font) / 3;
  const QStringList pieces = wrapText(word, width, font);
  EXPECT_GE(pieces.size(), 3);
  // Splitting adds no hyphen and drops no letter, so the pieces join back into the word.
  EXPECT_EQ(pieces.join(QString()), word);
  for (const QString& piece : pieces) EXPECT_LE(textWidth(piece, font), width);
}

TEST(FooterTimestamp, IsDayMonthYearAndTwentyFourHourTime) {
  EXPECT_EQ(footerTimestamp(QDateTime(QDate(2026, 3, 6), QTime(9, 5))),
            QStringLiteral("06 Mar 2026, 09:05"));
  // Seconds are dropped, not rounded: 23:59:59 stays 23:59 on the same day. An invalid time gives
  // an empty text.
  EXPECT_EQ(footerTimestamp(QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59))),
            QStringLiteral("31 Dec 2025, 23:59"));
  EXPECT_EQ(footerTimestamp(QDateTime()), QString());
}

// Only "en" selects English; another code, or no translate function at all, falls back to
// Afrikaans.
TEST(ReportLanguage, FollowsTheLanguageCodeText) {
  EXPECT_EQ(reportLanguage(test::reportTexts(QStringLiteral("en"))), QStringLiteral("en"));
  EXPECT_EQ(reportLanguage(test::reportTexts(QStringLiteral("af"))), QStringLiteral("af"));
  EXPECT_EQ(reportLanguage(test::reportTexts(QStringLiteral("de"))), QStringLiteral("af"));
  EXPECT_EQ(reportLanguage(ReportTranslate()), QStringLiteral("af"));
}

}  // namespace
}  // namespace kelvora
