/*
 * Checks the form and not the value of the strings from SystemClock, since the real time differs
 * between runs: a UTC stamp with three millisecond digits, and a valid ISO date.
 */
#include "core/model/dates.h"
#include "data/host/clock.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace kelvora {
namespace {

TEST(SystemClock, StampsAndTodayHaveTheStoredForms) {
  const SystemClock clock;
  const std::string stamp = clock.nowIso();
  EXPECT_TRUE(std::regex_match(stamp, std::regex(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z)")))
      << stamp;
  const std::string today = clock.todayIso();
  EXPECT_TRUE(isValidIsoDate(today)) << today;
}

}  // namespace
}  // namespace kelvora
