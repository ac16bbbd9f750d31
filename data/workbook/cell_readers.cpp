/*
 * Reduces typed cell values to plain numbers and texts and tests short texts for fixed patterns. A
 * value that does not fit gives 0, an empty text or false, not an error.
 */
#include "data/workbook/cell_readers.h"

#include "core/model/json.h"

namespace kelvora {

CellValue cellValue(const Sheet& sheet, QStringView address) { return sheet.cell(address); }

double cellNumber(const Sheet& sheet, QStringView address) {
  const CellValue value = sheet.cell(address);
  // get_if gives null for another kind, where std::get would throw. A real 0 and a text look alike
  // to the caller.
  const double* number = std::get_if<double>(&value);
  return number != nullptr ? *number : 0;
}

QString cellValueText(const CellValue& value) {
  struct Text {
    QString operator()(std::monostate) const { return {}; }
    QString operator()(double number) const {
      return QString::fromStdString(formatJsNumber(number));
    }
    // A cell holding only blanks therefore reads like an empty one.
    QString operator()(const QString& text) const { return text.trimmed(); }
    QString operator()(bool flag) const {
      return flag ? QStringLiteral("true") : QStringLiteral("false");
    }
    QString operator()(const CellDate& date) const { return date.iso; }
  };
  return std::visit(Text{}, value);
}

QString cellText(const Sheet& sheet, QStringView address) {
  return cellValueText(sheet.cell(address));
}

bool isPegCell(QStringView text) {
  // The size test protects text[0] and demands a digit after the letter. The number itself is not
  // checked: A0 passes, AB1 does not.
  if (text.size() < 2 ||
      !((text[0] >= u'A' && text[0] <= u'Z') || (text[0] >= u'a' && text[0] <= u'z'))) {
    return false;
  }
  for (qsizetype i = 1; i < text.size(); ++i) {
    if (text[i] < u'0' || text[i] > u'9') return false;
  }
  return true;
}

// Compared without trimming, so an x with a blank beside it does not count.
bool isFillerCell(QStringView text) { return text == u"x" || text == u"X"; }

bool readsYes(QStringView text) { return text.compare(u"ja", Qt::CaseInsensitive) == 0; }

}  // namespace kelvora
