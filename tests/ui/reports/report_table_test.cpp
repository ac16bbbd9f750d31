/*
 * Lays out tables in memory and compares the returned layout with the rectangles and texts placed
 * on the pages, without writing a PDF. The tests build a fresh document, may move its y position,
 * call table() and then read doc.pages(). Measures are in mm: a table spans x 12 to 198, which is
 * 186 wide, may reach down to 279 and starts at 16 on a page it continues on. Checks on a cell's
 * fill rely on its rectangle being placed before its text.
 */
#include "ui/reports/report_document.h"
#include "ui/reports/report_fixtures.h"
#include "ui/reports/report_fonts.h"

#include <gtest/gtest.h>

#include <numeric>

namespace kelvora {
namespace {

ReportDocument makeTableDoc() {
  return ReportDocument(test::sampleHeading(), test::reportTexts(), test::printedAt());
}

// The line break makes the last head two texts on the page, "Weight" and "(kg)", so a search for
// the whole head would find nothing.
QStringList heads() {
  return {QStringLiteral("Pos."), QStringLiteral("Team"), QStringLiteral("Weight\n(kg)")};
}

// Row i holds i, "Team i" and "i.250" and sits at index i - 1: rows[1] is "2", "Team 2", "2.250".
// The texts differ from row to row, so a search by text finds one cell.
std::vector<TableRow> teamRows(int count) {
  std::vector<TableRow> rows;
  for (int i = 1; i <= count; ++i) {
    rows.push_back({QString::number(i), QStringLiteral("Team %1").arg(i), QStringLiteral("%1.250").arg(i)});
  }
  return rows;
}

// The empty first cell puts no text on the page, so "Carp - all" directly follows the table title
// in the expected order. The dash is replaced here even though the cell is a record, because this
// row is used as a head.
TableRow carpGroupHead() {
  return {TableCell::record(QString(), {}, 2),
          TableCell::record(QStringLiteral("Carp \u2013 all"), CellStyle{.halign = HAlign::Center})};
}

// Rectangles drawn for the body cell in the given column whose text reads `text`.
const PageRect* cellRect(const ReportDocument& doc, int page, const QString& text) {
  // Items are walked in drawing order and the latest rectangle seen is taken as the background of
  // the text that follows. The first match wins, so `text` should occur once on the page. The
  // result is null when the text is absent.
  const PageRect* last = nullptr;
  for (const PageItem& item : doc.pages()[size_t(page)].items) {
    if (const auto* r = std::get_if<PageRect>(&item)) last = r;
    if (const auto* t = std::get_if<PageText>(&item); t && t->text == text) return last;
  }
  return nullptr;
}

// 120 rows need at least three pages, so the checks cover a first, a middle and a last page.
TEST(ReportTable, LongTableRepeatsEveryHeadRowOnEveryPageAndNeverSplitsARow) {
  ReportDocument doc = makeTableDoc();
  doc.header(QStringLiteral("Team results"));
  const TableLayout layout =
      doc.table(heads(), teamRows(120), {}, QStringLiteral("Zone A"), carpGroupHead());

  EXPECT_EQ(layout.firstPage, 0);
  EXPECT_GE(layout.lastPage, 2);
  ASSERT_EQ(layout.rowPages.size(), 120u);
  // Page numbers that never fall mean that no row is placed on an earlier page than the row before
  // it.
  EXPECT_TRUE(std::is_sorted(layout.rowPages.begin(), layout.rowPages.end()));
  EXPECT_EQ(layout.rowPages.front(), 0);
  EXPECT_EQ(layout.rowPages.back(), layout.lastPage);

  for (int p = 0; p <= layout.lastPage; ++p) {
    const ReportPage& page = doc.pages()[size_t(p)];
    // 279 is the lowest point table content may reach; the 1e-9 allows for rounding in the summed
    // row heights.
    EXPECT_LE(test::lowestReach(page), 279 + 1e-9) << "page " << p;
    const QStringList texts = test::pageTexts(doc, p);
    // On the first page the report header's texts come before the title, so its place is looked
    // up. On later pages it must be the first text, at index 0, with its rectangle starting at y
    // 16.
    const qsizetype at = texts.indexOf(QStringLiteral("Zone A"));
    ASSERT_GE(at, 0) << "page " << p;
    EXPECT_EQ(texts.mid(at, 5),
              (QStringList{QStringLiteral("Zone A"), QStringLiteral("Carp - all"), QStringLiteral("Pos."),
                           QStringLiteral("Team"), QStringLiteral("Weight")}));
    if (p > 0) {
      EXPECT_EQ(at, 0);
      EXPECT_EQ(std::get<PageRect>(page.items.front()).rect.top(), 16);
    }
  }
  // Each row's cells sit on the page the layout names for it.
  for (int row : {1, 60, 120}) {
    EXPECT_NE(test::findText(doc, layout.rowPages[size_t(row - 1)], QStringLiteral("Team %1").arg(row)),
              nullptr);
  }
  // The table leaves the document's position 5 mm below its last row, ready for what follows.
  EXPECT_DOUBLE_EQ(doc.y(), layout.endY + 5);
}

TEST(ReportTable, StartsOnANewPageWhenHeadAndFirstRowDoNotFit) {
  ReportDocument doc = makeTableDoc();
  doc.header(QStringLiteral("Draw"));
  // From y 270 only 9 mm are left above the 279 limit, too little for title, heads and one row.
  // All of it must move, so that no title or head is left behind without rows.
  doc.setY(270);
  const TableLayout layout = doc.table(heads(), teamRows(3), {}, QStringLiteral("Zone A"));
  EXPECT_EQ(layout.firstPage, 1);
  EXPECT_EQ(test::findText(doc, 0, QStringLiteral("Zone A")), nullptr);
  EXPECT_EQ(std::get<PageRect>(doc.pages()[1].items.front()).rect.top(), 16);
}

TEST(ReportTable, AvoidModeMovesATableThatDoesNotFitWhole) {
  struct Case {
    PageBreakMode mode;
    int rows;
    int firstPage;
  };
  // From y 200 there are 79 mm left. Thirty rows would have to be under 2.7 mm high to fit, so
  // Auto splits the table and Avoid moves it to page 1. Three rows fit, so Avoid leaves them in
  // place.
  const Case cases[] = {{PageBreakMode::Auto, 30, 0},
                        {PageBreakMode::Avoid, 30, 1},
                        {PageBreakMode::Avoid, 3, 0},
                        // Taller than any page: moving it would only leave this page empty.
                        {PageBreakMode::Avoid, 150, 0}};
  for (const Case& c : cases) {
    ReportDocument doc = makeTableDoc();
    doc.header(QStringLiteral("Draw"));
    doc.setY(200);
    TableOptions options;
    options.pageBreak = c.mode;
    EXPECT_EQ(doc.table(heads(), teamRows(c.rows), options).firstPage, c.firstPage) << c.rows;
  }
}

TEST(ReportTable, FixedColumnsKeepTheirWidthAndTheOthersShareTheRest) {
  ReportDocument doc = makeTableDoc();
  TableOptions options;
  options.columnStyles[0] = CellStyle{.width = 10};
  options.columnStyles[3] = CellStyle{.width = 17};
  std::vector<TableRow> rows = {{QStringLiteral("1"), QStringLiteral("Johannes van der Westhuizen"),
                                 QStringLiteral("Free State"), QStringLiteral("3")}};
  const TableLayout layout = doc.table({QStringLiteral("Pos."), QStringLiteral("Angler"),
                                        QStringLiteral("Team"), QStringLiteral("Points")},
                                       rows, options);
  ASSERT_EQ(layout.columnWidths.size(), 4u);
  EXPECT_DOUBLE_EQ(layout.columnWidths[0], 10);
  EXPECT_DOUBLE_EQ(layout.columnWidths[3], 17);
  // The fixed columns take 10 + 17 = 27 mm of the 186, which leaves 159 for the two free columns
  // together.
  EXPECT_NEAR(layout.columnWidths[1] + layout.columnWidths[2], 186 - 27, 1e-9);
  EXPECT_GT(layout.columnWidths[1], layout.columnWidths[2]);  // the longer names get more room
}

// The fixed widths add up to 197 mm, 11 more than the 186 available, before the free name column
// gets anything. They must therefore shrink until all 17 columns fit.
TEST(ReportTable, ManyFixedColumnsNeverLeaveAColumnWithoutWidth) {
  // Score cards with four catch columns and helper ratings ask for 197 mm of fixed columns.
  const std::vector<double> fixed = {10, 13, 26, 8, 8, 14, 8, 14, 8, 14, 8, 14, 15, 15, 11, 11};
  TableOptions options;
  for (size_t i = 0; i < fixed.size(); ++i) {
    // Column 1 is skipped and stays without a fixed width: fixed[0] goes to column 0, fixed[1] to
    // column 2, and fixed[15] to column 16.
    options.columnStyles[int(i) + (i == 0 ? 0 : 1)] = CellStyle{.width = fixed[i]};
  }
  QStringList columnHeads;
  TableRow row;
  for (size_t i = 0; i <= fixed.size(); ++i) {
    columnHeads << QStringLiteral("H%1").arg(i);
    row.push_back(QStringLiteral("Angler name %1").arg(i));
  }
  ReportDocument doc = makeTableDoc();
  const TableLayout layout = doc.table(columnHeads, {row}, options);
  const double total = std::accumulate(layout.columnWidths.begin(), layout.columnWidths.end(), 0.0);
  EXPECT_NEAR(total, 186, 1e-9);
  for (double w : layout.columnWidths) EXPECT_GT(w, 0);
  // The free column keeps at least 12 mm even though the fixed columns ask for more than the whole
  // table.
  EXPECT_GE(layout.columnWidths[1], 12);
  EXPECT_LE(test::lowestReach(doc.pages()[0]), 279);
  for (const PageItem& item : doc.pages()[0].items) {
    if (const auto* r = std::get_if<PageRect>(&item)) {
      EXPECT_LE(r->rect.right(), 198 + 1e-9);
    }
  }
}

TEST(ReportTable, AWordSlightlyWiderThanItsColumnStaysWholeInsideTheCell) {
  ReportDocument doc = makeTableDoc();
  TableOptions options;
  options.columnStyles[0] = CellStyle{.width = 13, .halign = HAlign::Right};
  doc.table({QStringLiteral("TREVAN\nno."), QStringLiteral("Angler")},
            {{QStringLiteral("12345"), QStringLiteral("Pieter Nel")}}, options);
  const PageText* head = test::findText(doc, 0, QStringLiteral("TREVAN"));
  ASSERT_NE(head, nullptr);
  // With 1.2 mm padding on both sides, a 13 mm column has 10.6 mm for text. "TREVAN" is wider than
  // that but narrower than the cell, so it may use the padding instead of being split.
  EXPECT_GT(head->width, 13 - 2.4);
  EXPECT_GE(head->x, 12);
  EXPECT_LE(head->x + head->width, 12 + 13);
  const PageText* number = test::findText(doc, 0, QStringLiteral("12345"));
  // A text that fits keeps its padding: right-aligned, it ends at 12 + 13 - 1.2 = 23.8 mm.
  EXPECT_NEAR(number->x + number->width, 12 + 13 - 1.2, 1e-9);
}

// Each layer sets something a later one overrides or adds to, so a change in the stacking order
// shows up as a wrong fill, font or position.
TEST(ReportTable, StylesStackFromTableToRowFillToColumnToCellToHook) {
  ReportDocument doc = makeTableDoc();
  TableOptions options;
  options.styles = CellStyle{.fontSize = 7.5};
  options.columnStyles[0] = CellStyle{.halign = HAlign::Right, .bold = true};
  options.columnStyles[2] = CellStyle{.fill = QColor(255, 0, 0)};
  // The hook also sees head cells, hence the check on the section before the text is compared.
  options.cellHook = [](CellHookData& cell) {
    if (cell.section == TableSection::Body && cell.text == QStringLiteral("Team 2")) {
      cell.style.bold = true;
    }
  };
  std::vector<TableRow> rows = teamRows(2);
  rows[1][2] = TableCell::record(QStringLiteral("2\u2013250"), CellStyle{.fill = QColor(0, 0, 255)});
  doc.table(heads(), rows, options);

  const PageText* head = test::findText(doc, 0, QStringLiteral("Pos."));
  ASSERT_NE(head, nullptr);
  EXPECT_LT(head->x, 12 + 2);  // column styles leave head cells left-aligned
  EXPECT_EQ(head->font, (ReportFont{true, 7.5}));
  EXPECT_EQ(head->colour, grey(255));
  EXPECT_EQ(cellRect(doc, 0, QStringLiteral("Pos."))->fill, accentColour());

  const PageText* pos = test::findText(doc, 0, QStringLiteral("1"));
  EXPECT_TRUE(pos->font.bold);
  EXPECT_EQ(pos->font.sizePt, 7.5);
  EXPECT_GT(pos->x, 12 + 5);  // right-aligned in its column

  // Body rows alternate: the first has the light fill and the second none. The red column fill
  // lies over the first row's fill, so "1.250" is red, not light.
  EXPECT_EQ(cellRect(doc, 0, QStringLiteral("Team 1"))->fill, QColor(244, 248, 246));
  EXPECT_EQ(cellRect(doc, 0, QStringLiteral("Team 2"))->fill, noFill());
  EXPECT_EQ(cellRect(doc, 0, QStringLiteral("1.250"))->fill, QColor(255, 0, 0));
  // A cell record's own style wins, and its content is printed as it stands.
  EXPECT_EQ(cellRect(doc, 0, QStringLiteral("2\u2013250"))->fill, QColor(0, 0, 255));
  EXPECT_FALSE(test::findText(doc, 0, QStringLiteral("Team 1"))->font.bold);
  EXPECT_TRUE(test::findText(doc, 0, QStringLiteral("Team 2"))->font.bold);
}

// Dashes, arrows and curly quotes are replaced in plain cells, in the title and in head rows. A
// body cell given as a record is the exception and keeps its en dash.
TEST(ReportTable, PlainTextsArePrintableAndCellRecordsStayAsWritten) {
  ReportDocument doc = makeTableDoc();
  doc.table({QStringLiteral("Zone \u2192 peg")},
            {{QStringLiteral("A\u2013B")}, {TableCell::record(QStringLiteral("C\u2013D"))}},
            {}, QStringLiteral("Day \u2014 1"),
            TableRow{TableCell::record(QStringLiteral("Carp \u2019s"))});
  for (const char16_t* text : {u"Zone > peg", u"A-B", u"C\u2013D", u"Day - 1", u"Carp 's"}) {
    EXPECT_NE(test::findText(doc, 0, QString::fromUtf16(text)), nullptr)
        << QString::fromUtf16(text).toStdString();
  }
}

TEST(ReportTable, MinimumRowHeightAppliesToHeadAndBodyRows) {
  ReportDocument doc = makeTableDoc();
  TableOptions options;
  options.styles = CellStyle{.minHeight = 7.8};
  const TableLayout layout = doc.table(heads(), teamRows(3), options, QStringLiteral("Sub-zone 1"));
  std::vector<double> heights;
  for (const PageItem& item : doc.pages()[0].items) {
    // A rectangle that starts at x 12 is the first one of its row, so this picks one height per
    // row.
    if (const auto* r = std::get_if<PageRect>(&item); r && r->rect.left() == 12) {
      heights.push_back(r->rect.height());
    }
  }
  ASSERT_EQ(heights.size(), 5u);  // title, column heads, three rows
  for (double h : heights) EXPECT_GE(h, 7.8 - 1e-9);
  // Without a report header the table starts at y 12, and its rows follow one another without
  // gaps.
  EXPECT_NEAR(layout.endY, 12 + std::accumulate(heights.begin(), heights.end(), 0.0), 1e-9);
}

TEST(ReportTable, RowTallerThanAPageRunsOnLosingNothing) {
  QStringList lines;
  for (int i = 0; i < 120; ++i) lines << QStringLiteral("line %1").arg(i);
  std::vector<TableRow> rows = teamRows(2);
  // The tall row goes between two normal ones, so the test also covers how the table carries on
  // after it.
  rows.insert(rows.begin() + 1, TableRow{QStringLiteral("x"), lines.join(u'\n'), QString()});
  ReportDocument doc = makeTableDoc();
  doc.header(QStringLiteral("Score cards"));
  const TableLayout layout = doc.table(heads(), rows, {}, QStringLiteral("Sub-zone 1"));
  EXPECT_GE(layout.lastPage, 1);
  QStringList printed;
  for (int p = 0; p <= layout.lastPage; ++p) {
    EXPECT_LE(test::lowestReach(doc.pages()[size_t(p)]), 279 + 1e-9);
    for (const QString& t : test::pageTexts(doc, p)) {
      if (t.startsWith(QStringLiteral("line "))) printed << t;
    }
  }
  // Comparing whole lists catches a line that is lost, printed twice or out of order where the row
  // crosses pages.
  EXPECT_EQ(printed, lines);
  EXPECT_EQ(layout.rowPages[2], layout.lastPage);
}

}  // namespace
}  // namespace kelvora
