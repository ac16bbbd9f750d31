/*
 * Turns dates into text and back, and does the calendar arithmetic. Text is first checked for the
 * shape YYYY-MM-DD and, where a real day is needed, against the calendar; it then travels as a
 * Ymd, and toIso writes it out again. Adding days and making time stamps go through a count of
 * days since 1970. A free-text range is read from its ISO dates if it has any, otherwise from the
 * numbers and month names found in it. The functions share only constant tables.
 */
#include "core/model/dates.h"

#include <array>
#include <charconv>
#include <chrono>
#include <stdexcept>
#include <vector>

namespace kelvora {

namespace {

// The defaulted comparison goes member by member in the order declared, so year, month, day must
// stay in this order for `last < first` in parseDateRange to mean earlier.
struct Ymd {
  int year = 0;
  int month = 0;
  int day = 0;
  auto operator<=>(const Ymd&) const = default;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Expects ASCII digits only and does not check for overflow; the callers pass at most four digits.
// An empty text gives 0.
int digitsValue(std::string_view digits) {
  int value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1 to 12, since it indexes the table; isRealDate tests that before it calls
// this.
int daysInMonth(int year, int month) {
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

bool isRealDate(const Ymd& date) {
  return date.month >= 1 && date.month <= 12 && date.day >= 1 &&
         date.day <= daysInMonth(date.year, date.month);
}

// YYYY-MM-DD by shape only: four digits, hyphen, two digits, hyphen, two digits.
bool hasIsoShapeAt(std::string_view text, std::size_t at) {
  // `at` must not lie beyond the end of the text, or the unsigned subtraction would wrap round to
  // a huge length.
  if (text.size() - at < 10) return false;
  for (std::size_t i = 0; i < 10; ++i) {
    const char c = text[at + i];
    // Positions 4 and 7 must be hyphens, the other eight digits.
    if (i == 4 || i == 7 ? c != '-' : !isDigit(c)) return false;
  }
  return true;
}

// Call only after hasIsoShapeAt has accepted the text, as the fields are cut out by position. The
// result may still be no real day: 2025-02-30 gives month 2, day 30.
Ymd readIsoShape(std::string_view text) {
  return {digitsValue(text.substr(0, 4)), digitsValue(text.substr(5, 2)),
          digitsValue(text.substr(8, 2))};
}

// The exact length shuts out text with something after the date, such as a full time stamp.
std::optional<Ymd> readIsoDate(std::string_view text) {
  if (text.size() != 10 || !hasIsoShapeAt(text, 0)) return std::nullopt;
  const Ymd date = readIsoShape(text);
  if (!isRealDate(date)) return std::nullopt;
  return date;
}

// For callers to whom a bad date is an error: throws where readIsoDate gives nullopt.
Ymd requireIsoDate(std::string_view text) {
  const auto date = readIsoDate(text);
  if (!date) throw std::invalid_argument("not a date of the form YYYY-MM-DD: " + std::string(text));
  return *date;
}

// The width is a minimum: 7 in width 2 gives "07", while a longer number is written whole.
void appendPadded(std::string& out, int value, int width) {
  std::array<char, 16> buffer{};
  const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr;
  const auto length = static_cast<int>(end - buffer.data());
  for (int i = length; i < width; ++i) out += '0';
  out.append(buffer.data(), end);
}

std::string toIso(const Ymd& date) {
  std::string out;
  appendPadded(out, date.year, 4);
  out += '-';
  appendPadded(out, date.month, 2);
  out += '-';
  appendPadded(out, date.day, 2);
  return out;
}

constexpr std::array<const char*, 12> kEnglishMonths = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
constexpr std::array<const char*, 12> kAfrikaansMonths = {
    "Januarie", "Februarie", "Maart",     "April",   "Mei",      "Junie",
    "Julie",    "Augustus",  "September", "Oktober", "November", "Desember"};

struct MonthKey {
  const char* prefix;
  int month;
};

// Month numbers by the first three letters of an English or Afrikaans month name.
constexpr std::array<MonthKey, 16> kMonthNumbers = {{{"jan", 1},
                                                     {"feb", 2},
                                                     {"mar", 3},
                                                     {"maa", 3},
                                                     {"apr", 4},
                                                     {"may", 5},
                                                     {"mei", 5},
                                                     {"jun", 6},
                                                     {"jul", 7},
                                                     {"aug", 8},
                                                     {"sep", 9},
                                                     {"oct", 10},
                                                     {"okt", 10},
                                                     {"nov", 11},
                                                     {"dec", 12},
                                                     {"des", 12}}};

// Expects lower case and looks at the first three letters only, so "sept" and "september" both
// give 9. 0 means no month, which readDateWords relies on in its test.
int monthOfWord(std::string_view lowerWord) {
  if (lowerWord.size() < 3) return 0;
  for (const auto& key : kMonthNumbers) {
    if (lowerWord.substr(0, 3) == key.prefix) return key.month;
  }
  return 0;
}

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Decodes the UTF-8 sequence at `i`; a broken sequence reads as one byte U+FFFD.
char32_t decodeAt(std::string_view text, std::size_t i, std::size_t& length) {
  // Bytes are taken as unsigned because a plain char may be signed, and a negative value would
  // fail the comparisons with 0x80 and above.
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  // The lead byte tells the length of the sequence. 0 marks a continuation byte (0x80 to 0xBF),
  // which cannot start one. The caller always gets a length of at least 1, so its loop moves on.
  length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || i + length > text.size()) {
    length = 1;
    return U'\uFFFD';
  }
  // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07 for
  // four. For C3 A9 the lead gives 3, and 3 << 6 | 0x29 is 0xE9, the letter é.
  char32_t codePoint = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) {
      length = 1;
      return U'\uFFFD';
    }
    codePoint = (codePoint << 6) | (byte(i + k) & 0x3F);
  }
  return codePoint;
}

// Letters of any alphabet join a word; punctuation, spaces, symbols, marks and other digits
// part words. Blocks are taken whole, which is exact for the texts a date line carries.
bool isLetter(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  // 0xD7 and 0xF7 are the multiplication and division signs, which sit among the accented letters.
  // 0xFFFD is what decodeAt gives for a broken byte, so such a byte parts words.
  if (c <= 0xBF || c == 0xD7 || c == 0xF7 || c == 0xFFFD) return false;
  if (c >= 0x0300 && c <= 0x036F) return false;  // combining marks
  if (c >= 0x0660 && c <= 0x0669) return false;  // Arabic-Indic digits
  if (c >= 0x2000 && c <= 0x2BFF) return false;  // punctuation, symbols, arrows, shapes
  if (c >= 0x3000 && c <= 0x303F) return false;  // CJK punctuation
  if (c >= 0xFE00 && c <= 0xFE6F) return false;  // variation selectors, small forms
  if (c >= 0xFF00 && c <= 0xFF20) return false;  // full-width punctuation and digits
  if (c == 0xFEFF) return false;
  if (c >= 0x1F000 && c <= 0x1FAFF) return false;  // emoji and pictographs
  return true;
}

// The numbers found in a text, each list in reading order; parseDateRange takes the front of each
// for the first day and the back for the last.
struct DateParts {
  std::vector<int> years;
  std::vector<int> months;
  std::vector<int> days;
};

// Walks the text once, taking a run of digits, a word or a single separator at a time. "30 April -
// 02 May 2025" gives days 30 and 2, months 4 and 5, and the year 2025.
DateParts readDateWords(std::string_view text) {
  DateParts parts;
  std::size_t i = 0;
  while (i < text.size()) {
    if (isDigit(text[i])) {
      const std::size_t start = i;
      while (i < text.size() && isDigit(text[i])) ++i;
      const auto digits = text.substr(start, i - start);
      // The length of the run alone decides its meaning: four digits are a year, one or two a day,
      // and any other length is passed over.
      if (digits.size() == 4) parts.years.push_back(digitsValue(digits));
      if (digits.size() <= 2) parts.days.push_back(digitsValue(digits));
      continue;
    }
    std::size_t length = 0;
    if (!isLetter(decodeAt(text, i, length))) {
      i += length;
      continue;
    }
    std::string word;
    // Whole sequences are copied, so a word with accented letters stays intact; asciiLower leaves
    // their bytes alone.
    while (i < text.size() && isLetter(decodeAt(text, i, length))) {
      for (std::size_t k = 0; k < length; ++k) word += asciiLower(text[i + k]);
      i += length;
    }
    // Month keys are ASCII, so lower-casing ASCII alone decides every match.
    if (const int month = monthOfWord(word)) parts.months.push_back(month);
  }
  return parts;
}

std::string formatDay(const Ymd& date) {
  std::string out;
  appendPadded(out, date.day, 2);
  return out;
}

std::string formatYear(const Ymd& date) {
  std::string out;
  appendPadded(out, date.year, 4);
  return out;
}

// Days since 1970-01-01 in the proleptic Gregorian calendar.
long long daysFromCivil(const Ymd& date) {
  using namespace std::chrono;
  // Needs a real date; addDays makes sure of that through requireIsoDate.
  return sys_days{year{date.year} / month{static_cast<unsigned>(date.month)} /
                  day{static_cast<unsigned>(date.day)}}
      .time_since_epoch()
      .count();
}

// The inverse of daysFromCivil; negative counts give days before 1970.
Ymd civilFromDays(long long days) {
  using namespace std::chrono;
  const year_month_day ymd{sys_days{std::chrono::days{days}}};
  return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
          static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

}  // namespace

bool isValidIsoDate(std::string_view text) { return readIsoDate(text).has_value(); }

// Going through the day count lets the calendar carry month ends and leap days: 2024-02-28 plus 2
// is 2024-03-01.
std::string addDays(std::string_view isoDate, int days) {
  return toIso(civilFromDays(daysFromCivil(requireIsoDate(isoDate)) + days));
}

// Says month and year only once where both dates share them: "05 April 2025", "05-07 April 2025",
// "30 April - 02 May 2025", "31 December 2024 - 01 January 2025". parseDateRange reads all of
// these back, so a change of layout must keep to what it understands.
std::string formatDateRange(std::string_view first, std::string_view last,
                            std::string_view locale) {
  const Ymd from = requireIsoDate(first);
  const Ymd to = requireIsoDate(last);
  // A locale other than "af-ZA" gets the English names.
  const auto& names = locale == "af-ZA" ? kAfrikaansMonths : kEnglishMonths;
  const auto monthName = [&](const Ymd& date) {
    return std::string(names[static_cast<std::size_t>(date.month - 1)]);
  };
  const auto full = [&](const Ymd& date) {
    return formatDay(date) + ' ' + monthName(date) + ' ' + formatYear(date);
  };

  if (from == to) return full(from);
  if (from.year == to.year && from.month == to.month) {
    return formatDay(from) + '-' + full(to);
  }
  if (from.year == to.year) return formatDay(from) + ' ' + monthName(from) + " - " + full(to);
  return full(from) + " - " + full(to);
}

std::optional<DateRange> parseDateRange(std::optional<std::string_view> text) {
  if (!text || text->empty()) return std::nullopt;

  std::vector<std::string_view> isoDates;
  for (std::size_t i = 0; i < text->size();) {
    // The shape may begin anywhere in the text. A match is skipped whole, so its digits are not
    // looked at again.
    if (hasIsoShapeAt(*text, i)) {
      isoDates.push_back(text->substr(i, 10));
      i += 10;
    } else {
      ++i;
    }
  }
  if (!isoDates.empty()) {
    // A date that is no day of the calendar would poison every day computed from it.
    if (!isValidIsoDate(isoDates.front()) || !isValidIsoDate(isoDates.back())) return std::nullopt;
    // A single ISO date is both front and back and makes a range of one day. The views point into
    // the caller's text, so the range takes copies.
    return DateRange{std::string(isoDates.front()), std::string(isoDates.back())};
  }

  const DateParts parts = readDateWords(*text);
  if (parts.years.empty() || parts.months.empty() || parts.days.empty()) return std::nullopt;
  // A month or year named once serves both ends, because front and back are then the same entry.
  // "05-07 April 2025" gives 2025-04-05 to 2025-04-07.
  const Ymd first{parts.years.front(), parts.months.front(), parts.days.front()};
  const Ymd last{parts.years.back(), parts.months.back(), parts.days.back()};
  // With one year for both ends, "30 December - 02 January 2025" would run backwards and is
  // refused here.
  if (!isRealDate(first) || !isRealDate(last) || last < first) return std::nullopt;
  return DateRange{toIso(first), toIso(last)};
}

// Checks the shape only, not the calendar, as the age needs no more than a comparison of the
// numbers.
std::optional<int> ageOn(std::string_view birth, std::string_view on) {
  if (birth.size() != 10 || on.size() != 10 || !hasIsoShapeAt(birth, 0) || !hasIsoShapeAt(on, 0)) {
    return std::nullopt;
  }
  const Ymd born = readIsoShape(birth);
  const Ymd reference = readIsoShape(on);
  int age = reference.year - born.year;
  // Month and day joined into one number tell whether the birthday has come. Born 2010-04-06, on
  // 2025-04-05: 405 is less than 406, so 15 becomes 14. Someone born on 29 February turns a year
  // older on 1 March in a common year.
  if (reference.month * 100 + reference.day < born.month * 100 + born.day) --age;
  return age;
}

std::string isoTimestamp(std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  // Rounds down rather than towards zero, here and for the day count, so that `inDay` stays within
  // 0 to 86,399,999 before 1970 too. One millisecond before the epoch is day -1 with 86,399,999
  // left, giving 1969-12-31T23:59:59.999Z.
  const auto milliseconds = floor<std::chrono::milliseconds>(time).time_since_epoch().count();
  const long long dayCount = floor<days>(time).time_since_epoch().count();
  const long long inDay = milliseconds - dayCount * 86'400'000LL;
  std::string out = toIso(civilFromDays(dayCount));
  out += 'T';
  appendPadded(out, static_cast<int>(inDay / 3'600'000), 2);
  out += ':';
  appendPadded(out, static_cast<int>(inDay / 60'000 % 60), 2);
  out += ':';
  appendPadded(out, static_cast<int>(inDay / 1000 % 60), 2);
  out += '.';
  appendPadded(out, static_cast<int>(inDay % 1000), 3);
  out += 'Z';
  return out;
}

}  // namespace kelvora
