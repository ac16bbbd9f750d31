/*
 * Checks the text helpers behind the ranking lists: lower-casing beyond ASCII, the key that
 * identifies an angler, and the alphabetical order of names.
 */
#include "core/championships/name_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kelvora {
namespace {

// The sign × sits among the accented capitals and must not be shifted like one. A byte that is not
// valid UTF-8 passes through unchanged.
TEST(LowerCaseText, LatinGreekAndCyrillicCapitals) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"Jan SMIT", "jan smit"},       {"ÉTIENNE DU PLESSIS", "étienne du plessis"},
      {"ÖSTERREICH ×", "österreich ×"}, {"ŁUKASZ ŻÓŁW", "łukasz żółw"},
      {"ΑΒΓ Ωμέγα", "αβγ ωμέγα"},     {"ИВАН Ёж", "иван ёж"},
      {"ß stays", "ß stays"},         {"bad \xff byte", "bad \xff byte"},
  };
  for (const Case& c : cases) EXPECT_EQ(lowerCaseText(c.text), c.expected) << c.text;
}

// A number of 0 counts as none. The "#" keeps numbers apart from names.
TEST(AnglerRankingKey, FederationNumberElseTrimmedLowerCaseName) {
  Angler angler;
  angler.name = "  Jan Smit\t";
  EXPECT_EQ(anglerRankingKey(angler), "jan smit");
  angler.affiliationNo = 0;
  EXPECT_EQ(anglerRankingKey(angler), "jan smit");
  angler.affiliationNo = 12345;
  EXPECT_EQ(anglerRankingKey(angler), "#12345");
}

// É sorts as E, so Étienne falls between Eben and Ewan. Digits compare one by one, which puts
// "Team 10" before "Team 2".
TEST(CompareAlphabetical, LettersBeforeAccentsBeforeCase) {
  // Each list is in the expected order.
  const std::vector<std::vector<std::string>> orders = {
      {"anna", "Anna", "Ánna", "bert"},
      {"Eben", "Étienne", "Ewan"},
      {"de Bruyn", "De Klerk", "du Toit", "Du Toit"},
      {"a b", "ab"},
      {"Team 10", "Team 2", "Team A"},
      {"Zoë", "Zola"},
  };
  for (const auto& order : orders) {
    for (std::size_t i = 0; i + 1 < order.size(); ++i) {
      EXPECT_LT(compareAlphabetical(order[i], order[i + 1]), 0) << order[i] << " < " << order[i + 1];
      EXPECT_GT(compareAlphabetical(order[i + 1], order[i]), 0) << order[i + 1] << " > " << order[i];
    }
  }
  EXPECT_EQ(compareAlphabetical("Vrystaat", "Vrystaat"), 0);
}

}  // namespace
}  // namespace kelvora
