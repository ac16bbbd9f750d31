/*
 * Covers the three steps behind reading a date from a workbook: deciding from a number format
 * whether a cell is a date, turning its serial number into ISO text, and checking dates already
 * stored as ISO text. Each test walks a table of inputs and expected results. Input that is not a
 * valid date gives no value, never a nearest guess.
 */
#include "data/workbook/date_formats.h"
#include "support/xlsx_fixture.h"

#include <gtest/gtest.h>

namespace kelvora {
namespace {

using test::qs;

// An empty code leaves the decision to the built-in id, while a code that is present wins over it.
// Letters in quotes, after a backslash or in brackets are not date parts, so the d in "kg"-style
// suffixes such as " dae", in \d and in [Red] is ignored. An m beside h or s means minutes, but
// "mmm" alone is a month.
TEST(DateFormats, TellsDateFormatsFromOthers) {
  const struct {
    int id;
    const char* code;
    DateFormatKind kind;
  } cases[] = {
      {0, "", DateFormatKind::NotDate},
      {2, "", DateFormatKind::NotDate},
      {14, "", DateFormatKind::Date},
      {17, "", DateFormatKind::Date},
      {18, "", DateFormatKind::NotDate},  // h:mm AM/PM
      {21, "", DateFormatKind::NotDate},  // h:mm:ss
      {22, "", DateFormatKind::DateTime},
      {45, "", DateFormatKind::NotDate},  // mm:ss
      {49, "", DateFormatKind::NotDate},  // @
      {164, "yyyy/mm/dd", DateFormatKind::Date},
      {164, "d mmmm yyyy", DateFormatKind::Date},
      {164, "DD-MMM-YY", DateFormatKind::Date},
      {164, "mmm", DateFormatKind::Date},
      {164, "[$-436]dddd, d mmmm yyyy;@", DateFormatKind::Date},
      {164, "yyyy-mm-dd hh:mm:ss", DateFormatKind::DateTime},
      {164, "h:mm", DateFormatKind::NotDate},
      {164, "[h]:mm:ss", DateFormatKind::NotDate},
      {164, "mm:ss.0", DateFormatKind::NotDate},
      {164, "0.00", DateFormatKind::NotDate},
      {164, "#,##0.000 \"kg\"", DateFormatKind::NotDate},
      {164, "0\" dae\"", DateFormatKind::NotDate},
      {164, "0\\d", DateFormatKind::NotDate},
      {164, "[Red]0.0;[Blue]-0.0", DateFormatKind::NotDate},
      {164, "General", DateFormatKind::NotDate},
      {164, "0.00E+00", DateFormatKind::NotDate},
      {164, "_(* #,##0_);_(* (#,##0);_(* \"-\"_);_(@_)", DateFormatKind::NotDate},
      {164, "0;yyyy", DateFormatKind::NotDate},  // only the first section counts
      {14, "0.00", DateFormatKind::NotDate},     // a redefined built-in id follows its code
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " " + c.code);
    EXPECT_EQ(dateFormatKind(c.id, qs(c.code)), c.kind);
  }
}

// With `withTime` off the fraction is cut, so 45000.99 stays on 15 March. With it on, the time is
// rounded to whole seconds: 0.999999 of a day is 86399.9 seconds, which rounds to 86400 and so
// moves to the next day. A result at midnight is written without a time.
TEST(DateFormats, SerialNumbersBecomeIsoDates) {
  const struct {
    double serial;
    bool date1904;
    bool withTime;
    std::optional<const char*> iso;
  } cases[] = {
      {1, false, false, "1900-01-01"},
      {59, false, false, "1900-02-28"},
      {60, false, false, "1900-03-01"},  // the 1900 system's fictitious 29 February
      {61, false, false, "1900-03-01"},
      {45000, false, false, "2023-03-15"},
      {45000.99, false, false, "2023-03-15"},
      {45000.5, false, true, "2023-03-15T12:00:00"},
      {45000, false, true, "2023-03-15"},
      {45000.999999, false, true, "2023-03-16"},  // rounds up to midnight
      {44927 + 10.0 / 86400, false, true, "2023-01-01T00:00:10"},
      {0, true, false, "1904-01-01"},
      {45000, true, false, "2027-03-16"},
      {2958465, false, false, "9999-12-31"},
      {2958466, false, false, std::nullopt},
      {-1, false, false, std::nullopt},
      {std::numeric_limits<double>::infinity(), false, false, std::nullopt},
      {std::numeric_limits<double>::quiet_NaN(), false, false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.serial);
    const auto iso = serialToIso(c.serial, c.date1904, c.withTime);
    // "none" stands for a missing value on both sides, so a refused input is compared like any
    // other.
    EXPECT_EQ(iso.value_or(qs("none")), qs(c.iso.value_or("none")));
  }
}

// Midnight is dropped, missing seconds are filled in, and an offset is cut off without shifting
// the clock: 08:30:15+02:00 stays 08:30:15. The calendar is checked too, so 29 February passes in
// 2024 but not in 2025.
TEST(DateFormats, StoredIsoDatesAreCheckedAndNormalised) {
  const struct {
    const char* text;
    std::optional<const char*> iso;
  } cases[] = {
      {"2025-04-12", "2025-04-12"},
      {"2025-04-12T00:00:00Z", "2025-04-12"},
      {"2025-04-12T00:00:00.000", "2025-04-12"},
      {"2025-04-12T08:30", "2025-04-12T08:30:00"},
      {"2025-04-12T08:30:15+02:00", "2025-04-12T08:30:15"},
      {"2024-02-29", "2024-02-29"},
      {"2025-02-29", std::nullopt},
      {"2025-13-01", std::nullopt},
      {"2025-04-31", std::nullopt},
      {"2025-04-12T24:00", std::nullopt},
      {"2025-04-12 08:30", std::nullopt},
      {"12/04/2025", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto iso = normaliseIsoDateTime(qs(c.text));
    EXPECT_EQ(iso.value_or(qs("none")), qs(c.iso.value_or("none")));
  }
}

}  // namespace
}  // namespace kelvora
