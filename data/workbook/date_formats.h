// Which number formats show dates, and the ISO text of a date serial number.
#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace kelvora {

enum class DateFormatKind { NotDate, Date, DateTime };

// The kind of a number format, by its id and (for custom formats) its format code. Formats that
// show only a time of day are not dates.
DateFormatKind dateFormatKind(int formatId, QStringView formatCode);

// The ISO text of a serial day number of the workbook's date system; nullopt for a serial before
// the system's day 0 or after 9999-12-31. The time of day is kept (rounded to the second) only
// when `withTime` is set and the value has one. In the 1900 system day 1 is 1900-01-01 and the
// fictitious 29 February 1900 (day 60) reads as 1900-03-01.
std::optional<QString> serialToIso(double serial, bool date1904, bool withTime);

// A stored ISO 8601 date-time value (a "d" cell) as the same text serialToIso gives; nullopt when
// it is not one.
std::optional<QString> normaliseIsoDateTime(QStringView text);

}  // namespace kelvora
