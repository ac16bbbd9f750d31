/*
 * Checks the date helpers: day arithmetic, writing and reading a range of dates, ages, validity
 * and timestamps. Dates travel as ISO texts of the form 2025-04-05, and each test runs a table of
 * inputs against expected results. The helpers treat bad input in two ways, and the tables pin
 * down which: arithmetic and range writing throw, while range reading and ages give an empty
 * optional.
 */
#include "core/model/dates.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>

namespace kelvora {
namespace {

TEST(Dates, AddDaysCountsCalendarDays) {
  struct Case {
    const char* date;
    int days;
    const char* result;
  };
  // The leap year rule decides several rows: 2000 has a 29 February and 1900 does not. Going back
  // 366 days from 2024-03-01 lands exactly a year earlier because 2024-02-29 lies between.
  const Case cases[] = {
      {"2024-02-28", 1, "2024-02-29"}, {"2025-03-01", -1, "2025-02-28"},
      {"2025-12-31", 1, "2026-01-01"}, {"2024-03-01", -366, "2023-03-01"},
      {"2025-04-05", 0, "2025-04-05"}, {"2000-02-28", 1, "2000-02-29"},
      {"1900-02-28", 1, "1900-03-01"}, {"2025-03-29", 2, "2025-03-31"},
  };
  for (const auto& c : cases) EXPECT_EQ(addDays(c.date, c.days), c.result) << c.date << c.days;
  // An impossible day is refused, not rolled over into March, and a time after the date is refused
  // as well.
  for (const char* bad : {"2025-02-30", "2025-4-5", "", "2025-04-05T00:00"}) {
    EXPECT_THROW(addDays(bad, 1), std::invalid_argument) << bad;
  }
}

TEST(Dates, FormatDateRangeWritesTheDatesLine) {
  struct Case {
    const char* first;
    const char* last;
    const char* locale;
    const char* text;
  };
  // What both dates share is written once, at the end: the same month gives "05-07 April 2025",
  // the same year gives two months and one year, and different years are written in full. Days
  // keep two digits.
  const Case cases[] = {
      {"2025-04-05", "2025-04-05", "en-ZA", "05 April 2025"},
      {"2025-04-05", "2025-04-05", "af-ZA", "05 April 2025"},
      {"2025-04-05", "2025-04-07", "en-ZA", "05-07 April 2025"},
      {"2025-03-05", "2025-03-07", "af-ZA", "05-07 Maart 2025"},
      {"2025-04-30", "2025-05-02", "en-ZA", "30 April - 02 May 2025"},
      {"2025-04-30", "2025-05-02", "af-ZA", "30 April - 02 Mei 2025"},
      {"2025-05-30", "2025-06-01", "af-ZA", "30 Mei - 01 Junie 2025"},
      {"2025-12-30", "2026-01-02", "en-ZA", "30 December 2025 - 02 January 2026"},
      {"2025-12-30", "2026-01-02", "af-ZA", "30 Desember 2025 - 02 Januarie 2026"},
      {"2025-10-01", "2025-10-01", "af-ZA", "01 Oktober 2025"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatDateRange(c.first, c.last, c.locale), c.text) << c.first << ' ' << c.locale;
  }
  // With no locale given the month is English; Afrikaans would write Augustus.
  EXPECT_EQ(formatDateRange("2025-08-09", "2025-08-09"), "09 August 2025");
  EXPECT_THROW(formatDateRange("2025-04-31", "2025-05-01"), std::invalid_argument);
}

TEST(Dates, ParseDateRangeReadsIsoDatesOrDayMonthAndYearWords) {
  struct Case {
    std::optional<std::string_view> text;
    std::optional<DateRange> range;
  };
  const auto range = [](const char* first, const char* last) {
    return std::optional<DateRange>(DateRange{first, last});
  };
  // A first day lacking a month or year takes it from the end of the range, so "30 April - 02 Mei
  // 2025" puts both in 2025. In "Junior Toer 12-14 2025" only the word Junior can supply June, so
  // a month word may be inexact and stand before the days. One impossible ISO date spoils the
  // whole text, even beside a good one.
  const Case cases[] = {
      {std::nullopt, std::nullopt},
      {"", std::nullopt},
      {"05-07 April 2025", range("2025-04-05", "2025-04-07")},
      {"30 April - 02 Mei 2025", range("2025-04-30", "2025-05-02")},
      {"30 December 2025 - 02 January 2026", range("2025-12-30", "2026-01-02")},
      {"5 Maart 2025", range("2025-03-05", "2025-03-05")},
      {"05\xE2\x80\x93"
       "07 APRIL 2025",
       range("2025-04-05", "2025-04-07")},  // en dash
      {"30 Sept.\xC2\xA0-\xC2\xA0"
       "2 Okt 2025",
       range("2025-09-30", "2025-10-02")},
      {"Junior Toer 12-14 2025", range("2025-06-12", "2025-06-14")},
      {"Kampioenskap 1-3 Des 2024", range("2024-12-01", "2024-12-03")},
      {"29 Feb 2024", range("2024-02-29", "2024-02-29")},
      {"2025-04-05 tot 2025-04-07", range("2025-04-05", "2025-04-07")},
      {"2025-04-05", range("2025-04-05", "2025-04-05")},
      {"Day 2025-04-07 and 2025-04-05", range("2025-04-07", "2025-04-05")},  // as they stand
      {"2025-02-30", std::nullopt},                                          // no such day
      {"2025-04-05 tot 2025-02-30", std::nullopt},
      {"April 2025", std::nullopt},
      {"05 April", std::nullopt},
      {"05 2025", std::nullopt},
      {"05 April 25", std::nullopt},
      {"31 April 2025", std::nullopt},
      {"29 Feb 2025", std::nullopt},
      {"00 April 2025", std::nullopt},
      {"07-05 April 2025", std::nullopt},  // first after last
      {"05 Éapril 2025", std::nullopt},    // letters of any alphabet belong to the word
  };
  for (const auto& c : cases) {
    // The absent text is tested before it is read, and its label keeps it apart from the empty
    // text in a failure message.
    EXPECT_EQ(parseDateRange(c.text), c.range) << (c.text ? *c.text : "(absent)");
  }
}

TEST(Dates, AgeOnCountsABirthdayOnTheDayAsReached) {
  struct Case {
    const char* birth;
    const char* on;
    std::optional<int> age;
  };
  // Someone born on 29 February turns a year older on 1 March in a common year: still 16 on
  // 2025-02-28, then 17 a day later.
  const Case cases[] = {
      {"2007-06-15", "2025-06-14", 17},           {"2007-06-15", "2025-06-15", 18},
      {"2007-06-15", "2025-12-31", 18},           {"2008-02-29", "2025-02-28", 16},
      {"2008-02-29", "2025-03-01", 17},           {"2007-6-15", "2025-06-15", std::nullopt},
      {"2007-06-15", "", std::nullopt},           {"2007-06-15 ", "2025-06-15", std::nullopt},
      {"2007/06/15", "2025-06-15", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ageOn(c.birth, c.on), c.age) << c.birth << ' ' << c.on;
}

TEST(Dates, IsValidIsoDateAcceptsOnlyRealDays) {
  for (const char* text : {"2024-02-29", "2025-12-31", "2000-02-29", "0001-01-01"}) {
    EXPECT_TRUE(isValidIsoDate(text)) << text;
  }
  // The whole text must match, so a trailing space or a one-digit month fails even where the day
  // itself exists.
  for (const char* text : {"2025-02-29", "1900-02-29", "2025-13-01", "2025-00-10", "2025-04-31",
                           "2025-4-05", "2025-04-05 ", "25-04-05", ""}) {
    EXPECT_FALSE(isValidIsoDate(text)) << text;
  }
}

TEST(Dates, TimestampsAreUtcWithMilliseconds) {
  using namespace std::chrono;
  // Fixed counts of milliseconds since 1970 keep the expected texts independent of the machine's
  // clock.
  const auto at = [](long long ms) { return system_clock::time_point(milliseconds(ms)); };
  EXPECT_EQ(isoTimestamp(at(0)), "1970-01-01T00:00:00.000Z");
  EXPECT_EQ(isoTimestamp(at(1743845400123)), "2025-04-05T09:30:00.123Z");
  // Times before 1970 must round down to the second. Division towards zero would leave second 0
  // with -1 milliseconds instead of 59.999.
  EXPECT_EQ(isoTimestamp(at(-1)), "1969-12-31T23:59:59.999Z");
  EXPECT_EQ(isoTimestamp(at(1735689599999)), "2024-12-31T23:59:59.999Z");
}

}  // namespace
}  // namespace kelvora
