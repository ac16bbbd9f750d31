/*
 * Builds the time stamp from a single reading of the clock, so the seconds and milliseconds belong
 * to the same moment, and pads the fields to fixed widths, which makes stamps sort as text in time
 * order.
 */
#include "devserver/api_failure.h"

#include <charconv>
#include <chrono>
#include <ctime>

namespace kelvora::test {
namespace {

void appendPadded(std::string& out, long long value, int width) {
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  // The value 7 at width 3 becomes 007; a value longer than the width is written whole.
  for (auto length = end - digits; length < width; ++length) out.push_back('0');
  out.append(digits, end);
}

}  // namespace

std::string isoTimestampNow() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  std::string text;
  appendPadded(text, utc.tm_year + 1900LL, 4);
  text += '-';
  appendPadded(text, utc.tm_mon + 1, 2);
  text += '-';
  appendPadded(text, utc.tm_mday, 2);
  text += 'T';
  appendPadded(text, utc.tm_hour, 2);
  text += ':';
  appendPadded(text, utc.tm_min, 2);
  text += ':';
  appendPadded(text, utc.tm_sec, 2);
  text += '.';
  appendPadded(text, millis, 3);
  text += 'Z';
  return text;
}

}  // namespace kelvora::test
