// The competition's `dates` text, ISO date arithmetic, today, now and ages.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace kelvora {

struct DateRange {
  std::string first;  // YYYY-MM-DD
  std::string last;
  bool operator==(const DateRange&) const = default;
};

// `date` plus `days` calendar days (days may be negative). Throws std::invalid_argument when
// `isoDate` is not a real YYYY-MM-DD date.
std::string addDays(std::string_view isoDate, int days);

// The `dates` text; locale is "af-ZA" or "en-ZA". Throws std::invalid_argument when either date
// is not a real YYYY-MM-DD date.
std::string formatDateRange(std::string_view first, std::string_view last,
                            std::string_view locale = "en-ZA");

// The range a `dates` text names: its ISO dates if it has any (nullopt when one is no real day),
// else its day numbers, month names and years; nullopt when it names no whole, ordered range.
std::optional<DateRange> parseDateRange(std::optional<std::string_view> text);

// Whether the text is an ISO date (YYYY-MM-DD) of a real calendar day.
bool isValidIsoDate(std::string_view text);

// Whole years from birth to `on`, or nullopt unless both are exactly YYYY-MM-DD.
std::optional<int> ageOn(std::string_view birth, std::string_view on);

// A time as every stored time stamp: ISO 8601 UTC with milliseconds (2025-04-05T09:30:00.000Z).
std::string isoTimestamp(std::chrono::system_clock::time_point time);

}  // namespace kelvora
