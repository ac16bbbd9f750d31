// Writes whole reports and reads them back the way a user's PDF tools see them.
#include "ui/reports/report_document.h"
#include "ui/reports/report_fixtures.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace kelvora {
namespace {

QByteArray threePageReport() {
  ReportDocument doc(test::sampleHeading(), test::reportTexts(), test::printedAt());
  doc.header(QStringLiteral("Team results \u2013 all days"));
  doc.note(QStringLiteral("Day points with day position in brackets; includes PoC bonus and penalties."));
  std::vector<TableRow> rows;
  for (int i = 1; i <= 70; ++i) {
    rows.push_back({QString::number(i), QStringLiteral("Team %1 \u00eatjie").arg(i), QStringLiteral("%1 (2)").arg(i)});
  }
  TableOptions options;
  options.columnStyles[0] = CellStyle{.width = 10, .halign = HAlign::Right, .bold = true};
  doc.table({QStringLiteral("Pos."), QStringLiteral("Team"), QStringLiteral("Day 1")}, rows, options,
            QStringLiteral("Zone A"));
  doc.newPage();
  doc.header(QStringLiteral("Merit list"));
  doc.keyValues({{QStringLiteral("Venue"), QStringLiteral("Vaal Dam")}});
  return doc.finish();
}

TEST(ReportPdf, IsA4WithBothFontsEmbeddedAndTheFirstHeadingAsTitle) {
  const QByteArray pdf = threePageReport();
  ASSERT_TRUE(pdf.startsWith("%PDF-"));
  const QString info = test::popplerOutput(QStringLiteral("pdfinfo"), {}, pdf);
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n")))) << info.toStdString();
  // A4 is 210 x 297 mm, about 595 x 842 points. The pattern allows decimals after 842, but a
  // height given as 841.89 would not match.
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595(\\.\\d+)? x 842(\\.\\d+)? pts \\(A4\\)"))))
      << info.toStdString();
  // The document title keeps the en dash of the first heading, while the same heading on the page
  // is read back with a plain hyphen in the next test.
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral(
      "Title:\\s+Team results \u2013 all days \u00b7 SA Bank Angling Championship 2026\n"))))
      << info.toStdString();
  // Passes for an empty author line as well as for no author line.
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Author:\\s*\\n"))) ||
              !info.contains(QStringLiteral("Author:")));

  const QString fonts = test::popplerOutput(QStringLiteral("pdffonts"), {}, pdf);
  // The space after each name keeps "LiberationSans " from matching the row of the bold face, so
  // both faces need a row of their own.
  for (const QString& face : {QStringLiteral("LiberationSans "), QStringLiteral("LiberationSans-Bold ")}) {
    const QRegularExpression row(QRegularExpression::escape(face) + QStringLiteral(".*\\byes\\b"));
    EXPECT_TRUE(fonts.contains(row)) << face.toStdString() << "\n" << fonts.toStdString();
  }
}

TEST(ReportPdf, TextReadsBackInPageOrder) {
  const QString text = test::popplerOutput(QStringLiteral("pdftotext"), {}, threePageReport());
  // pdftotext ends each page with a form feed, so three pages can split into four pieces, the last
  // one empty.
  const QStringList pages = text.split(u'\f');
  ASSERT_GE(pages.size(), 3);
  const QStringList inOrder = {QStringLiteral("Team results - all days"),
                               QStringLiteral("Masters A \u00b7 Premier"),
                               QStringLiteral("SA Bank Angling Championship 2026"),
                               QStringLiteral("Zone A"),
                               QStringLiteral("Team 1 \u00eatjie"),
                               QStringLiteral("Team 2 \u00eatjie"),
                               QStringLiteral("Kelvora \u00b7 06 Mar 2026, 09:05"),
                               QStringLiteral("Page 1 of 3")};
  qsizetype at = 0;
  for (const QString& piece : inOrder) {
    const qsizetype found = pages[0].indexOf(piece, at);
    EXPECT_GE(found, 0) << piece.toStdString() << " missing or out of order";
    // A missing piece leaves `at` where it was, so the pieces after it are still checked.
    if (found >= 0) at = found;
  }
  // The continued table repeats its title and heads; the last page holds the second report.
  EXPECT_TRUE(pages[1].contains(QStringLiteral("Zone A")));
  EXPECT_TRUE(pages[1].contains(QStringLiteral("Team 70 \u00eatjie")));
  EXPECT_TRUE(pages[1].contains(QStringLiteral("Page 2 of 3")));
  // Only the table's title and heads return on a continued page; the heading drawn by header()
  // does not.
  EXPECT_FALSE(pages[1].contains(QStringLiteral("Team results")));
  EXPECT_TRUE(pages[2].contains(QStringLiteral("Merit list")));
  EXPECT_TRUE(pages[2].contains(QStringLiteral("Vaal Dam")));
  EXPECT_TRUE(pages[2].contains(QStringLiteral("Page 3 of 3")));
}

// Only the readable parts of each name are looked for, so the test leaves open what is drawn in
// place of the emoji, the Chinese character or the lone surrogate. "Smit" stands after the broken
// half, which shows that the text does not stop there.
TEST(ReportPdf, CharactersOutsideTheFontOrBrokenStillWriteTheRest) {
  ReportDocument doc(test::sampleHeading(), test::reportTexts(), test::printedAt());
  const QString lone = QString(QChar(0xD83D));  // half a surrogate pair, as a damaged name may hold
  doc.table({QStringLiteral("Angler")},
            {{QStringLiteral("Sipho \U0001F3A3 Dlamini")},
             {QStringLiteral("Lee \u674E")},
             {QStringLiteral("Anna") + lone + QStringLiteral(" Smit")}});
  const QString text = test::popplerOutput(QStringLiteral("pdftotext"), {}, doc.finish());
  for (const char* name : {"Sipho", "Dlamini", "Lee", "Smit"}) {
    EXPECT_TRUE(text.contains(QString::fromUtf8(name))) << name;
  }
}

}  // namespace
}  // namespace kelvora
