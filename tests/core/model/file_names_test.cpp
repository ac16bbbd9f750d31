/*
 * Checks that a title becomes a usable file name: barred characters drop out, white space shrinks
 * to single spaces, and a title left empty gets a fixed name.
 */
#include "core/model/built_in_rule_sets.h"
#include "core/model/file_names.h"
#include "core/model/rules_file.h"

#include <gtest/gtest.h>

namespace kelvora {
namespace {

TEST(FileNames, SafeFileName) {
  struct Case {
    const char* title;
    const char* expected;
  };
  const Case cases[] = {
      {"TREVAN Feeder 2023.3", "TREVAN Feeder 2023.3.kvrules"},
      {"1/2", "12.kvrules"},
      {"a \\ b", "a b.kvrules"},
      {"  Kaap\t\n  Reëls  ", "Kaap Reëls.kvrules"},
      {"<>:\"|?*", "kelvora.kvrules"},
      {"", "kelvora.kvrules"},
      {"\xC2\xA0x\xE3\x80\x80y", "x y.kvrules"},
  };
  for (const auto& c : cases) EXPECT_EQ(safeFileName(c.title, "kvrules"), c.expected) << c.title;
  EXPECT_EQ(safeFileName("Results", "pdf"), "Results.pdf");
  EXPECT_EQ(rulesFileName(*findBuiltInRuleSet("trevan-bank")),
            "TREVAN Oewerhengel Bank Angling 2025.2.kvrules");
}

}  // namespace
}  // namespace kelvora
