// Grid tables of ReportDocument: styles, column widths, wrapping, row heights and page breaks.
#include "ui/reports/report_document.h"
#include "ui/reports/report_fonts.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kelvora {

namespace {

// The narrowest a column without a fixed width gets when fixed columns claim the whole width.
constexpr double kMinSharedWidth = 12;
// Gap in mm between the last row and whatever follows the table.
constexpr double kAfterTable = 5;
// The least room kept between a word that eats into the padding and the cell's edge.
constexpr double kWordEdge = 0.4;

ResolvedCellStyle houseStyle() { return {}; }

// Applied over the table's own style, so these fields win there, while padding and lines still
// come from the table.
CellStyle headStyle() {
  return CellStyle{.bold = true,
                   .fontSize = 7.5,
                   .valign = VAlign::Bottom,
                   .fill = accentColour(),
                   .textColour = grey(255)};
}

// The title is a head row, so this lies over headStyle: the white fill and dark text undo the
// accent colours, while bold and bottom alignment remain.
CellStyle titleStyle() {
  return CellStyle{.fontSize = 10.5,
                   .fill = grey(255),
                   .textColour = grey(20),
                   .padding = Padding{1, 0, 1.5, 0},
                   .lineWidth = 0};
}

QColor alternateFill() { return QColor(244, 248, 246); }

// makeRow fills in the column, span, text and style; x, width and lines are set by wrap once the
// column widths are known.
struct Cell {
  int column = 0;
  int span = 1;
  QString text;
  ResolvedCellStyle style;
  QStringList lines;
  double x = 0;
  double width = 0;

  double lineHeight() const { return lineHeightMm(style.fontSize); }
  double height() const {
    // Two lines at 8 pt take 2 x 3.25 mm, and 1.2 mm of padding above and below brings the cell to
    // about 8.9 mm.
    return double(lines.size()) * lineHeight() + style.padding.top + style.padding.bottom;
  }
};

struct Row {
  std::vector<Cell> cells;
  int bodyIndex = -1;  // -1 for head rows
  double height = 0;

  // The cells must be wrapped first, since a cell without lines counts only its padding and
  // minimum height.
  void measure() {
    height = 0;
    for (const Cell& c : cells) height = std::max({height, c.height(), c.style.minHeight});
  }
};

// Shares `room` among the columns without a fixed width, by how wide their content is: each gets
// its natural width or an equal share, whichever is less, and the rest goes by what they lack.
void shareWidth(std::vector<double>& widths, const std::vector<int>& shared,
                const std::vector<double>& natural, double room) {
  const double total = std::accumulate(shared.begin(), shared.end(), 0.0,
                                       [&](double s, int c) { return s + natural[size_t(c)]; });
  // With room to spare, the surplus is shared in proportion: natural widths 30 and 10 in a room of
  // 80 become 60 and 20. Columns without any natural width get equal shares.
  if (total <= room) {
    for (int c : shared) {
      const double n = natural[size_t(c)];
      widths[size_t(c)] =
          total > 0 ? n + (room - total) * n / total : room / double(shared.size());
    }
    return;
  }
  // Natural widths 10, 50 and 60 in a room of 90 start as 10, 30 and 30. The 20 left over is split
  // by the missing 20 and 30, giving 10, 38 and 42.
  const double equal = room / double(shared.size());
  double left = room;
  double lacking = 0;
  for (int c : shared) {
    widths[size_t(c)] = std::min(natural[size_t(c)], equal);
    left -= widths[size_t(c)];
    lacking += natural[size_t(c)] - widths[size_t(c)];
  }
  if (lacking <= 0) return;
  for (int c : shared) {
    widths[size_t(c)] += left * (natural[size_t(c)] - widths[size_t(c)]) / lacking;
  }
}

}  // namespace

// Collects the rows of one table and then draws them. All rows must be added before layOut,
// because the column widths depend on every one of them. The document and the options are held by
// reference and must outlive the builder.
class ReportDocument::TableBuilder {
public:
  TableBuilder(ReportDocument& doc, const TableOptions& options, int columns)
      : m_doc(doc), m_options(options), m_columns(columns) {
    m_tableStyle.apply(options.styles);
  }

  void addHeadRow(const TableRow& cells, bool plainTextsPrintable) {
    m_heads.push_back(makeRow(cells, TableSection::Head, int(m_heads.size()), plainTextsPrintable));
  }

  void addBodyRow(const TableRow& cells) {
    Row row = makeRow(cells, TableSection::Body, int(m_body.size()), true);
    row.bodyIndex = int(m_body.size());
    m_body.push_back(std::move(row));
  }

  // Works in a fixed order: widths, wrapping, row heights, cutting of tall rows, choice of the
  // starting page, drawing. Each step needs the results of the one before it.
  TableLayout layOut() {
    TableLayout result;
    result.columnWidths = columnWidths();
    for (Row& row : m_heads) wrap(row, result.columnWidths);
    for (Row& row : m_body) wrap(row, result.columnWidths);
    double headsHeight = 0;
    for (const Row& row : m_heads) headsHeight += row.height;
    const double limit = kHeight - kTableBottomMargin;
    // The room is that of a fresh page below the repeated heads, so a piece may still have to move
    // on if the current page is partly used.
    const std::vector<Row> body = splitTallRows(limit - kTableTop - headsHeight);

    double total = headsHeight;
    for (const Row& row : body) total += row.height;
    const double first = body.empty() ? 0 : body.front().height;
    // A table too tall for any page gains nothing by moving: it starts here rather than leave
    // the page it would have started on empty.
    const bool moveWhole = m_options.pageBreak == PageBreakMode::Avoid && m_doc.m_y + total > limit &&
                           kTableTop + total <= limit;
    // The heads are kept together with the first body row: when both do not fit below the current
    // position, the table starts on a new page if newPageHelps() agrees.
    if (m_doc.newPageHelps() && (m_doc.m_y + headsHeight + first > limit || moveWhole)) {
      m_doc.newPage();
    }
    result.firstPage = m_doc.currentPage();
    double y = drawHeads(m_doc.m_y);
    int rowsOnPage = 0;
    result.rowPages.assign(m_body.size(), result.firstPage);
    int lastIndex = -1;
    for (const Row& row : body) {
      // The first row on a page is drawn even if it passes the limit. Without the rowsOnPage test
      // a row that never fits would open pages without end.
      if (rowsOnPage > 0 && y + row.height > limit) {
        m_doc.newPage();
        y = drawHeads(m_doc.m_y);
        rowsOnPage = 0;
      }
      // Pieces of a cut row share one bodyIndex, so rowPages records the page on which the row
      // begins.
      if (row.bodyIndex != lastIndex) {
        result.rowPages[size_t(row.bodyIndex)] = m_doc.currentPage();
        lastIndex = row.bodyIndex;
      }
      drawRow(row, y);
      y += row.height;
      ++rowsOnPage;
    }
    result.lastPage = m_doc.currentPage();
    result.endY = y;
    // endY is the table's lower edge, while the document's position also includes the gap after
    // it.
    m_doc.m_y = y + kAfterTable;
    m_doc.m_pageFresh = false;
    return result;
  }

private:
  // Layers each cell's style from general to specific: table, then head style or row fill and
  // column style, then the cell's own. The hook runs after these and before anything is measured.
  Row makeRow(const TableRow& cells, TableSection section, int index, bool plainTextsPrintable) {
    Row row;
    int column = 0;
    auto addCell = [&](const TableCell& source) {
      Cell cell;
      cell.column = column;
      // column is below m_columns here, so the upper bound is at least 1. A span of 4 starting at
      // column 3 of 5 is cut to 2.
      cell.span = std::clamp(source.colSpan, 1, m_columns - column);
      // Record cells keep their content as given. Title and group head rows have already been
      // through pdfText in table(), hence the flag.
      cell.text = source.isRecord || !plainTextsPrintable ? source.content : pdfText(source.content);
      cell.style = m_tableStyle;
      if (section == TableSection::Head) {
        cell.style.apply(headStyle());
      } else {
        // Body rows 0, 2, 4 and so on are tinted. This comes before the column style, so a
        // column's fill replaces the tint.
        if (index % 2 == 0) cell.style.fill = alternateFill();
        // A spanning cell takes the style of its first column.
        if (auto it = m_options.columnStyles.find(column); it != m_options.columnStyles.end()) {
          cell.style.apply(it->second);
        }
      }
      if (source.isRecord) cell.style.apply(source.style);
      if (m_options.cellHook) {
        CellHookData data{section, index, column, cell.text, cell.style};
        m_options.cellHook(data);
      }
      column += cell.span;
      row.cells.push_back(std::move(cell));
    };
    for (const TableCell& source : cells) {
      // Surplus cells are dropped. This can concern the group head, whose cells are not counted
      // when table() works out the number of columns.
      if (column >= m_columns) break;
      addCell(source);
    }
    // A short row is completed with empty cells so that every row is framed across the table.
    while (column < m_columns) addCell(TableCell());
    return row;
  }

  // Fixed columns take their set width and the others share what is left by natural width, which
  // is their widest unwrapped line plus padding. Without shared columns the table may end up
  // narrower than the page.
  std::vector<double> columnWidths() const {
    std::vector<double> widths(size_t(m_columns), 0);
    std::vector<double> natural(size_t(m_columns), 0);
    std::vector<int> shared;
    double fixed = 0;
    for (int c = 0; c < m_columns; ++c) {
      auto it = m_options.columnStyles.find(c);
      if (it != m_options.columnStyles.end() && it->second.width) {
        widths[size_t(c)] = std::max(0.0, *it->second.width);
        fixed += widths[size_t(c)];
      } else {
        shared.push_back(c);
      }
    }
    for (const auto* rows : {&m_heads, &m_body}) {
      for (const Row& row : *rows) {
        for (const Cell& cell : row.cells) {
          // A spanning cell says nothing about how its width divides among its columns, so it is
          // left to wrap in what they get.
          if (cell.span != 1) continue;
          double widest = 0;
          for (QStringView line : QStringView(cell.text).split(u'\n')) {
            widest = std::max(widest, textWidth(line, cell.style.font()));
          }
          double& n = natural[size_t(cell.column)];
          n = std::max(n, widest + cell.style.padding.left + cell.style.padding.right);
        }
      }
    }
    // Fixed columns that leave the shared ones less than their minimum give way in proportion,
    // so no column is ever squeezed below nothing and the table stays within the page.
    const double reserve = kMinSharedWidth * double(shared.size());
    // Two shared columns reserve 24 mm. Fixed columns that want more than the remainder are all
    // scaled by the same factor, which keeps their proportions.
    if (fixed > 0 && fixed + reserve > kContentWidth) {
      const double scale = (kContentWidth - reserve) / fixed;
      for (int c = 0; c < m_columns; ++c) {
        if (std::find(shared.begin(), shared.end(), c) == shared.end()) widths[size_t(c)] *= scale;
      }
      fixed = kContentWidth - reserve;
    }
    if (!shared.empty()) shareWidth(widths, shared, natural, kContentWidth - fixed);
    return widths;
  }

  static void wrap(Row& row, const std::vector<double>& widths) {
    for (Cell& cell : row.cells) {
      cell.x = pageMargin;
      for (int c = 0; c < cell.column; ++c) cell.x += widths[size_t(c)];
      cell.width = 0;
      for (int c = cell.column; c < cell.column + cell.span; ++c) cell.width += widths[size_t(c)];
      // A word may eat into the padding before it is broken between letters ("TREVAN" over
      // "no." in a narrow column reads better slightly tight than split).
      const double padding = cell.style.padding.left + cell.style.padding.right;
      const double inner = cell.width - padding;
      // With 2.4 mm of padding in a 12 mm cell, lines fill up to 9.6 mm, but a single word of up
      // to 11.6 mm stays whole. Taking the lesser of padding and cell width keeps this limit
      // inside cells narrower than their padding.
      cell.lines = wrapText(cell.text, std::max(inner, 0.0), cell.style.font(),
                            std::min(padding, cell.width) - kWordEdge);
    }
    row.measure();
  }

  // A row taller than a page's room is cut into pieces that each fit, every piece taking the
  // next lines of each cell: the row then runs over pages instead of never finding room.
  std::vector<Row> splitTallRows(double room) const {
    if (room <= 0) return m_body;  // head rows fill the page: rows can only run past it
    std::vector<Row> out;
    out.reserve(m_body.size());
    for (const Row& row : m_body) {
      if (row.height <= room) {
        out.push_back(row);
        continue;
      }
      std::vector<qsizetype> perPiece;
      qsizetype pieces = 1;
      for (const Cell& cell : row.cells) {
        const double inner = room - cell.style.padding.top - cell.style.padding.bottom;
        // At least one line per piece, even where padding uses up the room; this also keeps the
        // division below from dividing by zero.
        const auto n = std::max<qsizetype>(1, qsizetype(std::floor(inner / cell.lineHeight())));
        perPiece.push_back(n);
        // Rounds up: 25 lines at 10 per piece need 3 pieces. The cell needing the most pieces
        // decides for the row.
        pieces = std::max(pieces, (cell.lines.size() + n - 1) / n);
      }
      for (qsizetype p = 0; p < pieces; ++p) {
        // Copying the row keeps its bodyIndex and styles, so each piece has its own fill, frame
        // and padding.
        Row piece = row;
        for (size_t i = 0; i < piece.cells.size(); ++i) {
          // Past the end mid() returns an empty list, so a shorter cell is blank in the later
          // pieces.
          piece.cells[i].lines = row.cells[i].lines.mid(p * perPiece[i], perPiece[i]);
        }
        piece.measure();
        // A minimum height or a single line taller than the page would still exceed the room, so
        // the height is capped.
        piece.height = std::min(piece.height, room);
        out.push_back(std::move(piece));
      }
    }
    return out;
  }

  // Called for every page the table reaches, which repeats the heads; returns the y where the body
  // continues.
  double drawHeads(double y) {
    for (const Row& row : m_heads) {
      drawRow(row, y);
      y += row.height;
    }
    return y;
  }

  void drawRow(const Row& row, double y) {
    for (const Cell& cell : row.cells) drawCell(cell, y, row.height);
  }

  void drawCell(const Cell& cell, double y, double height) {
    const ResolvedCellStyle& s = cell.style;
    if (s.fill.alpha() > 0 || s.lineWidth > 0) {
      // The rectangle is added before the text because items are painted in order and the fill
      // would otherwise hide it.
      m_doc.add(PageRect{QRectF(cell.x, y, cell.width, height), s.fill, s.lineWidth, s.lineColour});
    }
    if (cell.lines.isEmpty()) return;
    const double lineHeight = cell.lineHeight();
    const double block = double(cell.lines.size()) * lineHeight;
    double top = y + s.padding.top;
    if (s.valign == VAlign::Middle) {
      // In a 12 mm row with 1.2 mm of padding on both sides, a 6.4 mm block has 3.2 mm spare, so
      // it starts 2.8 mm below the row's top.
      top = y + s.padding.top + (height - s.padding.top - s.padding.bottom - block) / 2;
    } else if (s.valign == VAlign::Bottom) {
      top = y + height - s.padding.bottom - block;
    }
    const ReportFontFace& face = reportFontFace(s.bold);
    const double size = s.fontSize * kMmPerPt;
    // Centres the ascent and descent within the line. For a 4 mm size, a 4.6 mm line, ascent 0.9
    // and descent 0.2, the baseline lies 0.1 + 3.6 = 3.7 mm down.
    const double baseline =
        (lineHeight - (face.ascent() + face.descent()) * size) / 2 + face.ascent() * size;
    // x is the anchor of every line: its left end, right end or middle, depending on the
    // alignment. Centring uses the whole cell and ignores the padding.
    double x = cell.x + s.padding.left;
    if (s.halign == HAlign::Right) x = cell.x + cell.width - s.padding.right;
    if (s.halign == HAlign::Center) x = cell.x + cell.width / 2;
    m_doc.setFont(s.font());
    m_doc.setTextColour(s.textColour);
    for (qsizetype i = 0; i < cell.lines.size(); ++i) {
      const QString& line = cell.lines[i];
      const double width = textWidth(line, s.font());
      double left = x;
      if (s.halign == HAlign::Right) left = x - width;
      if (s.halign == HAlign::Center) left = x - width / 2;
      // A word wider than the padded room stays inside the cell's edges.
      const double lowest = cell.x + kWordEdge / 2;
      const double highest = cell.x + cell.width - kWordEdge / 2 - width;
      // In a 10 mm cell at x 20, a 9 mm word may start between 20.2 and 20.8, so a left padding of
      // 1.2 is pulled back to 20.8. std::clamp needs ordered bounds, so a line too wide for both
      // edges keeps its aligned position.
      if (highest >= lowest) left = std::clamp(left, lowest, highest);
      m_doc.placeText(line, left, top + double(i) * lineHeight + baseline, width);
    }
  }

  ReportDocument& m_doc;
  const TableOptions& m_options;
  int m_columns;
  ResolvedCellStyle m_tableStyle = houseStyle();
  std::vector<Row> m_heads;
  std::vector<Row> m_body;
};

TableLayout ReportDocument::table(const QStringList& heads, const std::vector<TableRow>& rows,
                                  const TableOptions& options, const std::optional<QString>& title,
                                  const std::optional<TableRow>& groupHead) {
  // The widest of the heads and the body rows sets the column count, with spans added up and a
  // span below 1 counted as 1.
  int columns = int(heads.size());
  for (const TableRow& row : rows) {
    int span = 0;
    for (const TableCell& cell : row) span += std::max(1, cell.colSpan);
    columns = std::max(columns, span);
  }
  TableLayout empty;
  empty.firstPage = empty.lastPage = currentPage();
  empty.endY = m_y;
  // Without columns nothing is drawn, not even a title, and the document's position stays as it
  // was.
  if (columns == 0) return empty;

  TableBuilder builder(*this, options, columns);
  // The order of these calls is the order from top to bottom: title, group head, column heads.
  if (title) {
    builder.addHeadRow({TableCell::record(pdfText(*title), titleStyle(), columns)}, false);
  }
  if (groupHead) {
    TableRow printable = *groupHead;
    for (TableCell& cell : printable) cell.content = pdfText(cell.content);
    builder.addHeadRow(printable, false);
  }
  if (!heads.isEmpty()) {
    TableRow headRow(heads.begin(), heads.end());
    builder.addHeadRow(headRow, true);
  }
  for (const TableRow& row : rows) builder.addBodyRow(row);
  return builder.layOut();
}

}  // namespace kelvora
