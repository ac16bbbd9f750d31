// Grid tables on report pages: cells, options, the cell hook and what a laid-out table tells.
#pragma once

#include "ui/reports/report_style.h"

#include <QString>

#include <functional>
#include <map>
#include <vector>

namespace kelvora {

// A table cell: a plain text, or a cell record with its own span and styles. Plain texts are
// made printable (pdfText); a record's content is printed as it stands.
struct TableCell {
  TableCell() = default;
  TableCell(QString text) : content(std::move(text)) {}  // NOLINT: cells are written as texts

  static TableCell record(QString content, CellStyle style = {}, int colSpan = 1) {
    TableCell cell(std::move(content));
    cell.style = std::move(style);
    cell.colSpan = colSpan;
    cell.isRecord = true;
    return cell;
  }

  QString content;
  int colSpan = 1;
  CellStyle style;
  bool isRecord = false;
};

using TableRow = std::vector<TableCell>;

enum class TableSection { Head, Body };

// What the cell hook sees of each cell once its style is worked out; it may change the style.
struct CellHookData {
  TableSection section = TableSection::Body;
  int row = 0;     // within its section
  int column = 0;  // the first column the cell covers
  QString text;
  ResolvedCellStyle& style;
};

enum class PageBreakMode {
  Auto,   // rows run onto the next pages as needed
  Avoid,  // a table that does not fit whole below the current position starts on a new page
};

struct TableOptions {
  CellStyle styles;                       // merged over the house cell style, every row
  std::map<int, CellStyle> columnStyles;  // by column index: width for all rows, the rest body only
  std::function<void(CellHookData&)> cellHook;
  PageBreakMode pageBreak = PageBreakMode::Auto;
};

// Where a table landed: pages are counted from 0.
struct TableLayout {
  int firstPage = 0;
  int lastPage = 0;
  std::vector<int> rowPages;      // the page on which each body row starts
  std::vector<double> columnWidths;
  double endY = 0;                // the end of the table on its last page
};

}  // namespace kelvora
