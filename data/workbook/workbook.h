// Reader of .xlsx and .xlsm workbooks: sheets found by name, cells read by A1 address.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>

namespace kelvora {

// A number shown with a date format: YYYY-MM-DD, or YYYY-MM-DDTHH:MM:SS when the format shows a
// time of day and the value has one.
struct CellDate {
  QString iso;
  bool operator==(const CellDate&) const = default;
};

// A cell as stored: empty, a number, a text, a truth value or a date. Error cells and formulas
// without a cached result read as empty; a formula otherwise reads as its cached result.
using CellValue = std::variant<std::monostate, double, QString, bool, CellDate>;

// Why a workbook could not be read. what() is an English sentence for logs and tests; the user
// reads the catalogue text of textKey() with {name} = subject(), followed by detail() when set.
class WorkbookError : public std::runtime_error {
 public:
  enum class Kind {
    NotWorkbook,     // not a zip package, or a package that holds no spreadsheet
    LegacyOrLocked,  // an .xls file or a password-protected workbook (both are not zips)
    Damaged,         // a part is missing, unreadable or malformed
    TooLarge,        // a part unpacks beyond the size limit
    SheetMissing,    // a sheet the import needs is not in the workbook
    TooManyPegs,     // a score card lays out more pegs than any competition has
    Unreadable,      // the file itself could not be read, or reading it ran out of memory
  };
  // subject: the part or sheet the error names; detail: the words of the library or system that
  // failed (the zip or XML reader, the file system), for whoever looks into it.
  WorkbookError(Kind kind, const std::string& message, QString subject = {}, QString detail = {});
  Kind kind() const { return m_kind; }
  QString message() const { return QString::fromUtf8(what()); }
  QString textKey() const;
  const QString& subject() const { return m_subject; }
  const QString& detail() const { return m_detail; }

 private:
  Kind m_kind;
  QString m_subject;
  QString m_detail;
};

struct WorkbookLimits {
  // Largest unpacked size of any one part; a real scoring workbook's parts are far smaller.
  qint64 maxPartBytes = 64 * 1024 * 1024;
};

class Sheet {
 public:
  struct Data;

  const QString& name() const { return m_name; }
  // The cell at an address such as "B7" (letters in either case); empty for any other text.
  CellValue cell(QStringView address) const;
  // Row and column count from 1.
  CellValue cell(int row, int column) const;
  // The last row in which a cell holds a value; 0 for a sheet without values.
  int lastRow() const;

 private:
  friend class Workbook;
  Sheet(QString name, std::shared_ptr<const Data> data);
  QString m_name;
  std::shared_ptr<const Data> m_data;
};

class Workbook {
 public:
  struct Data;

  // Reads the package, its workbook part, shared strings and styles. Throws WorkbookError.
  static Workbook open(const QByteArray& bytes, const WorkbookLimits& limits = {});

  // Sheet names in workbook order.
  QStringList sheetNames() const;
  // The sheet with exactly this name, read from its part now; nullopt when no sheet has the
  // name. Throws WorkbookError when the sheet's part is missing or damaged.
  std::optional<Sheet> sheet(const QString& name) const;
  bool uses1904Dates() const;

 private:
  explicit Workbook(std::shared_ptr<const Data> data);
  std::shared_ptr<const Data> m_data;
};

}  // namespace kelvora
