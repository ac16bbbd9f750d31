/*
 * Checks that versions are compared as numbers and missing parts count as zero, and that malformed
 * text is refused.
 */
#include "src/update_manifest.h"

#include <gtest/gtest.h>

namespace kelvora {
namespace {

TEST(UpdateVersions, ComparedNumericallyPartByPart) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  };
  // 0.1.10 beats 0.1.9 because 10 is more than 9; the largest 64-bit number still parses.
  const Case cases[] = {
      {"0.1.10", "0.1.9", 1}, {"0.1.9", "0.1.9", 0},  {"0.1.9", "0.1.10", -1},
      {"0.2", "0.1.99", 1},   {"1.0", "1.0.0", 0},    {"0.1.9.1", "0.1.9", 1},
      {"10.0.0", "9.9.9", 1}, {"0.01.9", "0.1.9", 0}, {"18446744073709551615", "1", 1},
  };
  for (const Case& c : cases) {
    const auto a = parseVersion(QString::fromLatin1(c.a));
    const auto b = parseVersion(QString::fromLatin1(c.b));
    ASSERT_TRUE(a && b) << c.a << " " << c.b;
    EXPECT_EQ(compareVersions(*a, *b), c.order) << c.a << " against " << c.b;
  }
}

TEST(UpdateVersions, MalformedVersionsAreRefused) {
  // Refused too are nine parts, a number one above the 64-bit range, and a superscript two, which
  // is not an ASCII digit.
  for (const char* text :
       {"", ".", "0.1.", ".1", "0..1", "0.1.x", "v0.1.9", "0.2.0-beta", " 0.1.9", "0.1.9 ",
        "+1.0", "-1.0", "1.2.3.4.5.6.7.8.9", "18446744073709551616", "0.1\xc2\xb2"}) {
    EXPECT_FALSE(parseVersion(QString::fromUtf8(text))) << text;
  }
}

}  // namespace
}  // namespace kelvora
