// What a Workbook and its Sheets hold; shared by the workbook and sheet readers only.
#pragma once

#include "data/workbook/date_formats.h"
#include "data/workbook/workbook.h"

#include <QHash>

#include <vector>

namespace kelvora {

struct Sheet::Data {
  QHash<quint64, CellValue> cells;  // by cellKey; only cells that hold a value
  int lastRow = 0;
};

inline quint64 cellKey(int row, int column) {
  return (static_cast<quint64>(row) << 16) | static_cast<quint64>(column);
}

struct Workbook::Data {
  struct SheetEntry {
    QString name;
    QString part;            // empty when the workbook names no part for the sheet
    bool holdsCells = true;  // false for chart sheets and other sheets without a cell grid
  };

  QByteArray bytes;
  WorkbookLimits limits;
  std::vector<SheetEntry> sheets;
  std::vector<QString> sharedStrings;
  std::vector<DateFormatKind> cellFormats;  // by cell style index
  bool hasStyles = false;
  bool date1904 = false;
};

class XmlPart;

// Reads a worksheet part's cells.
Sheet::Data readSheetCells(const QByteArray& xml, const QString& partName,
                           const Workbook::Data& workbook);

}  // namespace kelvora
