// A small .xlsx writer for tests: sheets from tables of cells, each cell written the way a
// spreadsheet program stores it (shared or inline strings, formulas with or without a cached
// result, number formats for dates), and the raw parts for tests that damage a package.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <iosfwd>
#include <optional>
#include <variant>
#include <vector>

#include "data/workbook/workbook.h"

namespace kelvora {
// Readable cell values in test failures.
void PrintTo(const CellValue& value, std::ostream* out);
}  // namespace kelvora

namespace kelvora::test {

// A UTF-8 literal as a QString, for the cell texts of the tests.
inline QString qs(const char* text) { return QString::fromUtf8(text); }

struct XlsxCell {
  QString ref;                            // "B7"
  QString type;                           // the t attribute; empty for none
  QString body;                           // the XML inside <c>
  std::optional<QStringList> sharedRuns;  // a shared string's runs; one entry is a plain string
  QString phonetic;                       // a phonetic run added to that shared string
  int builtInFormat = -1;                 // a built-in number format id
  QString formatCode;                     // or a custom number format
};

XlsxCell number(const QString& ref, double value);
XlsxCell text(const QString& ref, const QString& value);  // through the shared string table
XlsxCell richText(const QString& ref, const QStringList& runs, const QString& phonetic = {});
XlsxCell inlineText(const QString& ref, const QString& value);
XlsxCell inlineRichText(const QString& ref, const QStringList& runs, const QString& phonetic = {});
XlsxCell boolean(const QString& ref, bool value);
XlsxCell errorCell(const QString& ref, const QString& code = QStringLiteral("#DIV/0!"));
XlsxCell formula(const QString& ref, const QString& expression);  // no cached result
XlsxCell formula(const QString& ref, const QString& expression, double cached);
XlsxCell formula(const QString& ref, const QString& expression, const QString& cached);
XlsxCell formula(const QString& ref, const QString& expression, bool cached);
XlsxCell formulaError(const QString& ref, const QString& expression, const QString& code);
// A number with a custom or built-in number format (dates are numbers with a date format).
XlsxCell formatted(const QString& ref, double value, const QString& formatCode);
XlsxCell formatted(const QString& ref, double value, int builtInFormat);
// A cell that carries a number format and no value.
XlsxCell blank(const QString& ref, const QString& formatCode = QStringLiteral("0.00"));
XlsxCell raw(const QString& ref, const QString& type, const QString& body);

enum class Addresses { All, NoCellRefs, NoRowRefs, None };

struct XlsxSheet {
  QString name;
  std::vector<XlsxCell> cells;
  // Without addresses the writer adds empty rows and cells for the gaps, as writers do.
  Addresses addresses = Addresses::All;
};

struct XlsxOptions {
  bool date1904 = false;
  bool strict = false;             // the strict namespaces and relationship types
  bool prefixedElements = false;   // spreadsheet elements written as x:name
  bool reversedPartNames = false;  // the first sheet in the last sheetN.xml, and so on
};

struct ZipEntry {
  QString name;
  QByteArray data;
};

std::vector<ZipEntry> xlsxParts(const std::vector<XlsxSheet>& sheets,
                                const XlsxOptions& options = {});
QByteArray zipArchive(const std::vector<ZipEntry>& entries);
QByteArray buildXlsx(const std::vector<XlsxSheet>& sheets, const XlsxOptions& options = {});

// The entry of that name, replaced or (with nullopt) removed; added when missing.
void setPart(std::vector<ZipEntry>& entries, const QString& name,
             const std::optional<QByteArray>& data);

}  // namespace kelvora::test
