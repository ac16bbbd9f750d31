/*
 * Tells from a number format whether a cell shows a date, and brings serial day numbers and ISO
 * texts into one form: the date, followed by a time only when it is not midnight. dateFormatKind
 * judges the format code through formatLetters, or the id when there is no code. serialToIso and
 * normaliseIsoDateTime share the calendar functions, which count days from 1970-01-01. No time
 * zone is applied anywhere.
 */
#include "data/workbook/date_formats.h"

#include <cmath>
#include <cstdint>

namespace kelvora {

namespace {

bool isBuiltInDate(int id) {
  return (id >= 14 && id <= 17) || (id >= 27 && id <= 31) || id == 36 || (id >= 50 && id <= 58);
}

// The format code's first section with literals, escapes, fills and bracketed parts removed,
// lower-cased; "[h]", "[mm]" and "[ss]" (elapsed time) stand as h, m and s.
QString formatLetters(QStringView code) {
  QString letters;
  for (qsizetype i = 0; i < code.size(); ++i) {
    const QChar c = code[i];
    if (c == u';') break;
    // Quoted text is skipped whole, or the d in "days" would pass for a day.
    if (c == u'"') {
      const qsizetype close = code.indexOf(u'"', i + 1);
      if (close < 0) break;
      i = close;
    } else if (c == u'\\' || c == u'_' || c == u'*') {
      ++i;
    } else if (c == u'[') {
      const qsizetype close = code.indexOf(u']', i + 1);
      if (close < 0) break;
      const QString inner = code.mid(i + 1, close - i - 1).toString().toLower();
      // Only one letter repeated counts as elapsed time: [hh] gives h, while [red] gives nothing
      // although it contains a d.
      if (!inner.isEmpty() && (inner.count(inner[0]) == inner.size()) &&
          (inner[0] == u'h' || inner[0] == u'm' || inner[0] == u's')) {
        letters += inner[0];
      }
      i = close;
    } else {
      letters += c.toLower();
    }
  }
  letters.remove(QStringLiteral("general"));
  return letters;
}

// Days from 1970-01-01 to the given civil date, and back (proleptic Gregorian calendar).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // The year is taken to start in March, so January and February belong to the year before and a
  // leap day falls at its end.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // Day of the March-based year: 1 March gives 0, 1 January 306.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 146097 is the number of days in 400 years, and 719468 moves the zero point to 1970-01-01: that
  // date gives 4 * 146097 + 135080 - 719468 = 0.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days already passed, so that dividing by 365 also gives the right year on
  // the last day of a leap year.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // mp counts from March: 0 is March and 10 is January, for which the next line adds the year
  // back.
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}

QString twoDigits(int value) { return QString::number(value).rightJustified(2, u'0'); }

QString isoText(int year, int month, int day) {
  return QString::number(year).rightJustified(4, u'0') + u'-' + twoDigits(month) + u'-' +
         twoDigits(day);
}

// Expects seconds within one day: 45015 gives T12:30:15.
QString timeText(int seconds) {
  return u'T' + twoDigits(seconds / 3600) + u':' + twoDigits(seconds / 60 % 60) + u':' +
         twoDigits(seconds % 60);
}

}  // namespace

DateFormatKind dateFormatKind(int formatId, QStringView formatCode) {
  if (formatCode.isEmpty()) {
    // Tested apart because isBuiltInDate does not include 22, the one id that gives a time as
    // well.
    if (formatId == 22) return DateFormatKind::DateTime;
    return isBuiltInDate(formatId) ? DateFormatKind::Date : DateFormatKind::NotDate;
  }
  const QString letters = formatLetters(formatCode);
  const bool time = letters.contains(u'h') || letters.contains(u's');
  // An m means minutes beside h or s and a month otherwise: mm:ss is no date, mmm is one.
  const bool date =
      letters.contains(u'y') || letters.contains(u'd') || (letters.contains(u'm') && !time);
  if (!date) return DateFormatKind::NotDate;
  return time ? DateFormatKind::DateTime : DateFormatKind::Date;
}

std::optional<QString> serialToIso(double serial, bool date1904, bool withTime) {
  if (!std::isfinite(serial) || serial < 0 || serial >= 2958466) return std::nullopt;
  auto wholeDays = static_cast<std::int64_t>(std::floor(serial));
  int seconds = 0;
  if (withTime) {
    seconds = static_cast<int>(std::floor((serial - static_cast<double>(wholeDays)) * 86400 + 0.5));
    // Rounding to the nearest second can fill the day: 0.99999999 gives 86400, which becomes
    // midnight of the next day and not 24:00:00.
    if (seconds >= 86400) {
      seconds -= 86400;
      ++wholeDays;
    }
  }
  // The 1900 system counts a 29 February 1900 that never existed as serial 60, so the base moves
  // back a day from 61 on: 59 gives 1900-02-28 and 61 gives 1900-03-01. Serial 60 also gives 1
  // March.
  std::int64_t days;
  if (date1904) {
    days = daysFromCivil(1904, 1, 1) + wholeDays;
  } else if (wholeDays < 61) {
    days = daysFromCivil(1899, 12, 31) + wholeDays;
  } else {
    days = daysFromCivil(1899, 12, 30) + wholeDays;
  }
  int year = 0;
  int month = 0;
  int day = 0;
  civilFromDays(days, year, month, day);
  // Still needed after the range test: counted from 1904 the highest serials pass the year 9999,
  // and rounding up can do so as well.
  if (year > 9999) return std::nullopt;
  QString text = isoText(year, month, day);
  if (seconds > 0) text += timeText(seconds);
  return text;
}

std::optional<QString> normaliseIsoDateTime(QStringView text) {
  const auto digits = [&](qsizetype from, qsizetype count, int& value) {
    if (from + count > text.size()) return false;
    value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
      if (!text[i].isDigit()) return false;
      value = value * 10 + text[i].digitValue();
    }
    return true;
  };
  int year = 0;
  int month = 0;
  int day = 0;
  // The order matters: the length is tested before text[4] and text[7] are read, while `digits`
  // checks its own range.
  if (!digits(0, 4, year) || text.size() < 10 || text[4] != u'-' || text[7] != u'-' ||
      !digits(5, 2, month) || !digits(8, 2, day) || month < 1 || month > 12 || day < 1) {
    return std::nullopt;
  }
  int y = 0;
  int m = 0;
  int d = 0;
  // A date that does not exist comes back from the day count as another one: 2023-02-29 returns as
  // 1 March, so the day differs.
  civilFromDays(daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)), y, m,
                d);
  if (d != day) return std::nullopt;  // 31 April and the like
  QString result = isoText(year, month, day);
  if (text.size() == 10) return result;
  int hour = 0;
  int minute = 0;
  int second = 0;
  if (text[10] != u'T' || !digits(11, 2, hour) || text.size() < 16 || text[13] != u':' ||
      !digits(14, 2, minute) || hour > 23 || minute > 59) {
    return std::nullopt;
  }
  // Seconds may be missing and count as 0. What follows them, such as a fraction or a zone mark,
  // is dropped without shifting the time.
  if (text.size() >= 19 && text[16] == u':' && !digits(17, 2, second)) return std::nullopt;
  if (second > 59) return std::nullopt;
  const int seconds = hour * 3600 + minute * 60 + second;
  // Midnight leaves the bare date, as in serialToIso, so both sources give the same text.
  if (seconds > 0) result += timeText(seconds);
  return result;
}

}  // namespace kelvora
