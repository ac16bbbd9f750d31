/*
 * Checks how numbers are written, read and rounded. Fixed formatting keeps its decimals, plain
 * formatting drops the trailing zeros, and parsing accepts a decimal comma or point and gives an
 * empty optional for anything it refuses. Formatting and rounding treat halves differently, so the
 * two cannot stand in for each other. Zero must come out without a minus sign throughout.
 */
#include "core/model/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace kelvora {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct FormatCase {
  double value;
  int decimals;
  const char* text;
};

TEST(Numbers, FormatFixedRoundsTheBinaryValueWithTiesAwayFromZero) {
  // Rounding may carry past the point, as 9.9996 to 10.000 shows. From 1e21 the fixed form gives
  // way to an exponent and the decimals no longer matter.
  const FormatCase cases[] = {
      {2, 3, "2.000"},
      {0.0005, 3, "0.001"},  // stored just above the half
      {1.005, 2, "1.00"},    // stored just below the half
      {9.995, 2, "9.99"},
      {2.5, 0, "3"},
      {-2.5, 0, "-3"},
      {0.125, 2, "0.13"},  // an exact tie
      {-0.125, 2, "-0.13"},
      {9.9996, 3, "10.000"},
      {99.5, 0, "100"},
      {123.456, 0, "123"},
      {12.3, 4, "12.3000"},
      {-0.001, 2, "0.00"},  // never a negative zero
      {-0.0, 2, "0.00"},
      {-0.4, 0, "0"},
      {5e-324, 2, "0.00"},
      {1.0 / 3, 25, "0.33333333333333331483"},  // decimals clamped to 20
      {1.5, -3, "2"},                           // and to 0
      {1e20, 2, "100000000000000000000.00"},
      {1e21, 2, "1e+21"},
      {-1e21, 2, "-1e+21"},
      {kNaN, 2, "NaN"},
      {kInfinity, 2, "Infinity"},
      {-kInfinity, 0, "-Infinity"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatFixed(c.value, c.decimals), c.text) << c.value << " with " << c.decimals;
  }
}

TEST(Numbers, FormatNumberDropsTrailingZerosAndWritesWholeNumbersPlainly) {
  // Only zeros after the point may go: 2.0001 rounds to 2.00 and becomes 2, while 499.7 with no
  // decimals must stay 500.
  const FormatCase cases[] = {
      {10, 2, "10"},         {10.10, 2, "10.1"}, {100.001, 2, "100"},  {499.7, 0, "500"},
      {2.5, 2, "2.5"},       {2.0001, 2, "2"},   {3.14159, 2, "3.14"}, {0.001, 2, "0"},
      {1.23456, 3, "1.235"}, {12, 2, "12"},      {-3, 2, "-3"},        {0, 2, "0"},
      {-0.0, 2, "0"},        {-0.001, 2, "0"},   {-0.5, 2, "-0.5"},    {-2.555, 2, "-2.56"},
      {1e21, 2, "1e+21"},    {0.5, 0, "1"},      {1.5, 20, "1.5"},     {kNaN, 2, "NaN"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatNumber(c.value, c.decimals), c.text) << c.value << " with " << c.decimals;
  }
}

// An empty value means the text is refused, which keeps it apart from a text that reads as 0.
struct ParseCase {
  const char* text;
  bool allowNegative;
  std::optional<double> value;
};

TEST(Numbers, ParseDecimalReadsOneNumberWithACommaOrAPoint) {
  // Blank text reads as 0 and is not refused. Only one separator is allowed, so "1,000.5" fails
  // instead of being taken as a thousand. Size is judged on the finished number: "0.0000001e400"
  // is 1e393, too large for a double, while a zero with a huge exponent is still 0.
  const ParseCase cases[] = {
      {"2,5", false, 2.5},
      {"1,5", false, 1.5},
      {"1.5", false, 1.5},
      {" 7 ", false, 7},
      {"\t3\n", false, 3},
      {"\xC2\xA0"
       "12,5\xE2\x80\xAF",
       false, 12.5},  // pasted with non-breaking spaces
      {"", false, 0},
      {"  ", false, 0},
      {".5", false, 0.5},
      {"5.", false, 5},
      {",5", false, 0.5},
      {"+3", false, 3},
      {"1e3", false, 1000},
      {"1E-2", false, 0.01},
      {"2,5e1", false, 25},
      {"1e-999", false, 0},  // too small to hold is zero
      {"0e99999999999999999999", false, 0},
      {"-1", false, std::nullopt},
      {"-1", true, -1},
      {"-0,5", false, std::nullopt},
      {"-0,5", true, -0.5},
      {"1,000.5", false, std::nullopt},
      {"1,5,0", false, std::nullopt},
      {"1 000", false, std::nullopt},
      {"1..2", false, std::nullopt},
      {"--1", false, std::nullopt},
      {"+-1", true, std::nullopt},
      {"1e", false, std::nullopt},
      {"e5", false, std::nullopt},
      {".", false, std::nullopt},
      {",", false, std::nullopt},
      {"-", true, std::nullopt},
      {"12abc", false, std::nullopt},
      {"0x10", false, std::nullopt},
      {"Infinity", false, std::nullopt},
      {"NaN", false, std::nullopt},
      {"1e999", false, std::nullopt},  // not finite: no weight anyone can keep
      {"-1e999", true, std::nullopt},
      {"123456789e99999999999999999999", false, std::nullopt},
      {"0.0000001e400", false, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseDecimal(c.text, c.allowNegative), c.value)
        << '"' << c.text << "\" allowNegative=" << c.allowNegative;
  }
}

TEST(Numbers, ParseDecimalGivesNoNegativeZero) {
  // Negatives are not allowed here, yet these texts pass, since the value counts and not the minus
  // sign; -1e-999 shrinks to zero first.
  for (const char* text : {"-0", "-0,0", "-1e-999"}) {
    const auto value = parseDecimal(text, false);
    ASSERT_TRUE(value.has_value()) << text;
    // Negative zero equals zero in a comparison, so only the sign bit can tell them apart.
    EXPECT_FALSE(std::signbit(*value)) << text;
  }
}

TEST(Numbers, RoundHalfUpGoesToTheNearestWithHalvesUpwards) {
  struct Case {
    double value;
    int decimals;
    double rounded;
  };
  // Halves go towards positive infinity, so -2.5 gives -2 where formatFixed gives -3. At
  // 4503599627370497 doubles are a whole 1 apart, so adding a half would itself round up to the
  // next even number.
  const Case cases[] = {
      {2.5, 0, 3},
      {-2.5, 0, -2},
      {0.49999999999999994, 0, 0},  // floor(x + 0.5) would make this 1
      {1.23456789, 4, 1.2346},
      {1.23455, 4, 1.2346},
      {2.675, 2, 2.68},  // judged after scaling, which lands on 267.5
      {0.125, 2, 0.13},
      {-0.125, 2, -0.12},
      {12.34, 2, 12.34},
      {4503599627370497.0, 0, 4503599627370497.0},  // already whole beyond 2^52
  };
  for (const auto& c : cases) {
    EXPECT_EQ(roundHalfUp(c.value, c.decimals), c.rounded) << c.value << " to " << c.decimals;
  }
  EXPECT_EQ(round4(0.00005), 0.0001);
  // Scaling gives 100.49999999999999, just under the half, so this goes down while 2.675 above
  // goes up.
  EXPECT_EQ(round2(1.005), 1.0);
  // The result is zero reached from below, which would keep its minus sign unless it were cleared.
  EXPECT_FALSE(std::signbit(round2(-0.001)));
}

}  // namespace
}  // namespace kelvora
