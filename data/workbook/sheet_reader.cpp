// The cells of a worksheet part, and the Sheet that holds them.
#include "data/workbook/cell_address.h"
#include "data/workbook/workbook_data.h"
#include "data/workbook/xml_part.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace kelvora {

Sheet::Sheet(QString name, std::shared_ptr<const Data> data)
    : m_name(std::move(name)), m_data(std::move(data)) {}

// Text that does not parse as an address gives the same empty value as a cell without content, so
// a caller cannot tell the two apart.
CellValue Sheet::cell(QStringView address) const {
  const auto parsed = parseCellAddress(address);
  return parsed ? cell(parsed->row, parsed->column) : CellValue{};
}

CellValue Sheet::cell(int row, int column) const {
  // This check must come before cellKey: a negative column cast to quint64 would fill the row's
  // bits as well, and the key would stand for another place.
  if (row < 1 || column < 1) return {};
  // A key that is not in the map gives a default CellValue, whose first alternative is the empty
  // one.
  return m_data->cells.value(cellKey(row, column));
}

int Sheet::lastRow() const { return m_data->lastRow; }

namespace {

// The parts of one <c> element that decide its value.
struct RawCell {
  QString type;
  // A view only: the string behind it must live until valueOf has returned, which is why
  // readSheetCells keeps its own copy of the style.
  QStringView style;
  std::optional<QString> value;       // <v>
  std::optional<QString> inlineText;  // <is>
};

// The whole trimmed text must be one finite number. from_chars ignores the locale, so the decimal
// sign is a point; "1.5x" fails on the end check, and "inf" or "nan" parse but fail on isfinite.
double readNumber(XmlPart& part, const QString& text) {
  const std::string utf8 = text.trimmed().toStdString();
  double number = 0;
  const auto [end, error] = std::from_chars(utf8.data(), utf8.data() + utf8.size(), number);
  if (error != std::errc() || end != utf8.data() + utf8.size() || !std::isfinite(number)) {
    part.fail("holds the number \"" + text.left(40).toStdString() + "\", which cannot be read");
  }
  return number;
}

int readWholeNumber(XmlPart& part, QStringView text, const char* what) {
  bool ok = false;
  const int number = text.trimmed().toInt(&ok);
  if (!ok || number < 0) part.fail(std::string("holds an invalid ") + what);
  return number;
}

// A cell without a style, or a workbook without a style part, has plain numbers. Otherwise the
// index must lie inside cellFormats, and the access after the check relies on fail not returning.
DateFormatKind formatOf(XmlPart& part, QStringView style, const Workbook::Data& workbook) {
  if (style.isEmpty() || !workbook.hasStyles) return DateFormatKind::NotDate;
  const auto index = static_cast<std::size_t>(readWholeNumber(part, style, "cell style"));
  if (index >= workbook.cellFormats.size()) part.fail("refers to a cell style that does not exist");
  return workbook.cellFormats[index];
}

CellValue valueOf(XmlPart& part, const RawCell& cell, const Workbook::Data& workbook) {
  const QString& type = cell.type;
  // Inline text counts even when the cell names no type; a cell marked inlineStr without any text
  // is empty.
  if (type == u"inlineStr" || (type.isEmpty() && cell.inlineText)) {
    return cell.inlineText ? CellValue(*cell.inlineText) : CellValue{};
  }
  // This comes before the type is looked at further, so a cell of an unknown type passes as empty
  // when it has no value.
  if (type == u"e" || !cell.value) return {};
  const QString& value = *cell.value;
  if (type == u"s") {
    const auto index =
        static_cast<std::size_t>(readWholeNumber(part, value, "shared string index"));
    if (index >= workbook.sharedStrings.size())
      part.fail("refers to a shared string that does not exist");
    return workbook.sharedStrings[index];
  }
  if (type == u"str") return decodeEscapes(value);
  if (type == u"b") {
    const QString flag = value.trimmed();
    if (flag == u"1" || flag == u"true") return true;
    if (flag == u"0" || flag == u"false") return false;
    part.fail("holds a truth value that is neither 0 nor 1");
  }
  if (type == u"d") {
    if (value.trimmed().isEmpty()) return {};
    const auto iso = normaliseIsoDateTime(value.trimmed());
    if (!iso) part.fail("holds a date that cannot be read");
    return CellDate{*iso};
  }
  if (!type.isEmpty() && type != u"n") part.fail("holds a cell of an unknown type");
  if (value.trimmed().isEmpty()) return {};
  const double number = readNumber(part, value);
  const DateFormatKind format = formatOf(part, cell.style, workbook);
  // A number under a date format becomes a date only if serialToIso accepts it. In the 1900 system
  // 1.5 with a date-time format gives 1900-01-01T12:00:00, while -1 lies before day 0 and stays
  // the number -1.
  if (format != DateFormatKind::NotDate) {
    if (auto iso = serialToIso(number, workbook.date1904, format == DateFormatKind::DateTime)) {
      return CellDate{*std::move(iso)};
    }
  }
  return number;
}

}  // namespace

Sheet::Data readSheetCells(const QByteArray& xml, const QString& partName,
                           const Workbook::Data& workbook) {
  XmlPart part(xml, partName);
  const QStringView root = part.readRoot();
  if (root != u"worksheet" && root != u"macrosheet" && root != u"dialogsheet") {
    part.fail("is not a worksheet");
  }
  Sheet::Data sheet;
  int previousRow = 0;
  // The numbers passed to nextChildOf are nesting levels: sheetData at 1, row at 2, c at 3 and its
  // children at 4. Elements that are not wanted are skipped whole before the next one is asked
  // for.
  while (part.nextChildOf(1)) {
    if (part.name() != u"sheetData") {
      part.skipElement();
      continue;
    }
    while (part.nextChildOf(2)) {
      if (part.name() != u"row") {
        part.skipElement();
        continue;
      }
      // Rows and cells may leave out their address; each then follows the one before it.
      const QStringView rowText = part.attribute(u"r");
      const int row =
          rowText.isEmpty() ? previousRow + 1 : readWholeNumber(part, rowText, "row number");
      if (row < 1 || row > kMaxSheetRows) part.fail("holds a row outside the sheet");
      previousRow = row;
      int previousColumn = 0;
      while (part.nextChildOf(3)) {
        if (part.name() != u"c") {
          part.skipElement();
          continue;
        }
        // The place used when the cell has no address: after a cell in column C it is D, and at
        // the start of a row it is A. An address of the cell's own replaces both row and column.
        CellAddress address{row, previousColumn + 1};
        if (const QStringView ref = part.attribute(u"r"); !ref.isEmpty()) {
          const auto parsed = parseCellAddress(ref);
          if (!parsed)
            part.fail("holds the cell address \"" + ref.left(20).toString().toStdString() +
                      "\", which is outside the sheet");
          address = *parsed;
        } else if (address.column > kMaxSheetColumns) {
          part.fail("holds a cell outside the sheet");
        }
        previousColumn = address.column;
        RawCell cell;
        // Type and style are copied out before the loop below moves the reader on to the cell's
        // children.
        cell.type = part.attribute(u"t").toString();
        const QString style = part.attribute(u"s").toString();
        cell.style = style;
        while (part.nextChildOf(4)) {
          if (part.name() == u"v") {
            cell.value = part.text();
          } else if (part.name() == u"is") {
            cell.inlineText = readStringItem(part);
          } else {
            part.skipElement();  // <f> and extensions
          }
        }
        CellValue value = valueOf(part, cell, workbook);
        // For a repeated address the last cell counts. An empty one removes what was stored, which
        // keeps the rule that the map holds only cells with a value.
        if (std::holds_alternative<std::monostate>(value)) {
          sheet.cells.remove(cellKey(address.row, address.column));
        } else {
          sheet.cells.insert(cellKey(address.row, address.column), std::move(value));
        }
      }
    }
  }
  // Counted at the end, since a repeated address may have emptied a cell after all.
  for (auto it = sheet.cells.cbegin(); it != sheet.cells.cend(); ++it) {
    // The shift undoes cellKey: B7 has the key 7 * 65536 + 2 = 458754, and dropping the low 16
    // bits leaves row 7.
    sheet.lastRow = std::max(sheet.lastRow, static_cast<int>(it.key() >> 16));
  }
  return sheet;
}

}  // namespace kelvora
