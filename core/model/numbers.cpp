#include "core/model/numbers.h"

#include "core/model/json.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

namespace kelvora {

namespace {

constexpr int kMaxFixedDecimals = 20;

// Whitespace the typed text may carry around the number: ASCII blanks and the Unicode spaces
// that come along when a value is pasted from a spreadsheet or a web page.
std::size_t whitespaceLengthAt(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char c = byte(i);
  if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
  const std::size_t left = text.size() - i;
  if (c == 0xC2 && left >= 2 && byte(i + 1) == 0xA0) return 2;  // U+00A0
  if (left < 3) return 0;
  const unsigned c1 = byte(i + 1);
  const unsigned c2 = byte(i + 2);
  const unsigned codePoint = ((c & 0x0Fu) << 12) | ((c1 & 0x3Fu) << 6) | (c2 & 0x3Fu);
  if ((c & 0xF0) != 0xE0 || (c1 & 0xC0) != 0x80 || (c2 & 0xC0) != 0x80) return 0;
  const bool space = codePoint == 0x1680 || (codePoint >= 0x2000 && codePoint <= 0x200A) ||
                     codePoint == 0x2028 || codePoint == 0x2029 || codePoint == 0x202F ||
                     codePoint == 0x205F || codePoint == 0x3000 || codePoint == 0xFEFF;
  return space ? 3 : 0;
}

std::size_t whitespaceLengthBefore(std::string_view text, std::size_t end) {
  for (std::size_t length = 1; length <= 3 && length <= end; ++length) {
    if (whitespaceLengthAt(text, end - length) == length) return length;
  }
  return 0;
}

std::string_view trim(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t length = whitespaceLengthAt(text, begin);
    if (length == 0) break;
    begin += length;
  }
  std::size_t end = text.size();
  while (end > begin) {
    const std::size_t length = whitespaceLengthBefore(text, end);
    if (length == 0) break;
    end -= length;
  }
  return text.substr(begin, end - begin);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t skipDigits(std::string_view text, std::size_t i) {
  while (i < text.size() && isDigit(text[i])) ++i;
  return i;
}

// [+-]? (digits [. digits?] | . digits) ([eE] [+-]? digits)?, and nothing else.
bool isDecimalNumber(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const std::size_t integerStart = i;
  i = skipDigits(text, i);
  const bool hasInteger = i > integerStart;
  bool hasFraction = false;
  if (i < text.size() && text[i] == '.') {
    const std::size_t fractionStart = ++i;
    i = skipDigits(text, i);
    hasFraction = i > fractionStart;
  }
  if (!hasInteger && !hasFraction) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t exponentStart = i;
    i = skipDigits(text, i);
    if (i == exponentStart) return false;
  }
  return i == text.size();
}

// Whether a number text that passed isDecimalNumber is below 1 in magnitude, judged on its
// leading digit's place and its exponent (which may be far too long for any integer).
bool isBelowOne(std::string_view text) {
  std::size_t i = text.front() == '+' || text.front() == '-' ? 1 : 0;
  long long place = -1;  // power of ten of the first significant digit, counting only the digits
  long long integerDigits = 0;
  bool seenPoint = false;
  long long zerosAfterPoint = 0;
  bool significant = false;
  for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
    if (text[i] == '.') {
      seenPoint = true;
    } else if (!significant && text[i] == '0') {
      if (seenPoint) ++zerosAfterPoint;
    } else if (!significant) {
      significant = true;
      place = seenPoint ? -zerosAfterPoint - 1 : 0;
      if (!seenPoint) integerDigits = 1;
    } else if (!seenPoint) {
      ++integerDigits;
    }
  }
  if (!significant) return true;
  if (integerDigits > 0) place = integerDigits - 1;
  long long exponent = 0;
  bool exponentNegative = false;
  if (i < text.size()) {
    ++i;
    if (text[i] == '+' || text[i] == '-') exponentNegative = text[i++] == '-';
    for (; i < text.size(); ++i)
      exponent = std::min(exponent * 10 + (text[i] - '0'), 1'000'000'000LL);
  }
  return place + (exponentNegative ? -exponent : exponent) < 0;
}

// Adds one unit in the last place to a run of decimal digits; the point is stepped over.
void incrementDigits(std::string& digits) {
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it == '.') continue;
    if (*it != '9') {
      ++*it;
      return;
    }
    *it = '0';
  }
  digits.insert(digits.begin(), '1');
}

double powerOfTen(int exponent) {
  // Every power up to 10^22 is exact in a double.
  static constexpr std::array<double, 23> kPowers = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                     1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                     1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (exponent >= 0 && exponent < static_cast<int>(kPowers.size())) {
    return kPowers[static_cast<std::size_t>(exponent)];
  }
  return std::pow(10.0, exponent);
}

}  // namespace

std::string formatFixed(double value, int decimals) {
  decimals = std::clamp(decimals, 0, kMaxFixedDecimals);
  if (std::isnan(value)) return "NaN";
  const bool negative = value < 0;
  const double magnitude = std::fabs(value);
  if (std::isinf(magnitude)) return negative ? "-Infinity" : "Infinity";
  if (magnitude >= 1e21) return formatJsNumber(value);

  // Enough fraction digits to write the binary value exactly, so that the rounding below is
  // judged on the value itself and not on an already rounded text.
  int binaryExponent = 0;
  std::frexp(magnitude, &binaryExponent);
  const int exactDigits = std::max(0, 53 - binaryExponent);
  const int precision = std::max(decimals + 1, exactDigits);
  std::array<char, 1200> buffer{};
  const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                     std::chars_format::fixed, precision);
  const std::string_view exact(buffer.data(),
                               static_cast<std::size_t>(written.ptr - buffer.data()));

  const std::size_t point = exact.find('.');
  std::string text(
      exact.substr(0, decimals == 0 ? point : point + 1 + static_cast<std::size_t>(decimals)));
  // The rest is at least half a unit exactly when its first digit is 5 or more: ties go up.
  if (exact[point + 1 + static_cast<std::size_t>(decimals)] >= '5') incrementDigits(text);

  const bool allZero = text.find_first_not_of("0.") == std::string::npos;
  if (negative && !allZero) text.insert(text.begin(), '-');
  return text;
}

std::string formatNumber(double value, int decimals) {
  if (std::isfinite(value) && value == std::trunc(value)) return formatJsNumber(value);
  std::string text = formatFixed(value, decimals);
  if (text.find('.') == std::string::npos) return text;
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return text == "-0" ? "0" : text;
}

std::optional<double> parseDecimal(std::string_view text, bool allowNegative) {
  std::string number(trim(text));
  if (const auto comma = number.find(','); comma != std::string::npos) number[comma] = '.';
  if (number.empty()) return 0.0;
  if (!isDecimalNumber(number)) return std::nullopt;

  // from_chars takes no leading plus sign.
  const std::size_t start = number.front() == '+' ? 1 : 0;
  double value = 0;
  const auto [end, error] =
      std::from_chars(number.data() + start, number.data() + number.size(), value);
  if (end != number.data() + number.size()) return std::nullopt;
  if (error == std::errc::result_out_of_range) {
    // Too small to hold is zero, as the browser reads it; too large is no number at all.
    if (!isBelowOne(number)) return std::nullopt;
    value = 0;
  } else if (error != std::errc{} || !std::isfinite(value)) {
    return std::nullopt;
  }
  if (value < 0 && !allowNegative) return std::nullopt;
  return value == 0 ? 0.0 : value;
}

double roundHalfUp(double value, int decimals) {
  const double scale = powerOfTen(decimals);
  const double scaled = value * scale;
  // Nearest whole number, halves upwards; unlike floor(x + 0.5) the sum cannot round up itself.
  double whole = std::floor(scaled);
  if (scaled - whole >= 0.5) whole += 1;
  const double result = whole / scale;
  return result == 0 ? 0.0 : result;
}

}  // namespace kelvora
