#include "core/scoring/catch_arithmetic.h"

#include "support/scoring_builders.h"
#include "support/scoring_fixtures.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace kelvora {
namespace {

using test::ColumnCatch;
using test::makeCatch;
using test::makeGroupedCatch;

RuleSet oneColumnRules(std::optional<int> limit) {
  RuleSet rules = test::bankRules();
  CatchGroup column;
  column.id = "all";
  column.name = "All";
  column.maxFish = limit;
  rules.catchRules.groups = {column};
  return rules;
}

RuleSet noColumnRules() {
  RuleSet rules = test::bankRules();
  rules.catchRules.groups.clear();
  return rules;
}

struct Scored {
  double fish;
  double weightKg;
};

TEST(CatchArithmetic, BagLimitsEmptyOnlyTheColumnOverItsLimit) {
  const RuleSet columns = test::bankRules();  // yellowfish limit 10, other unlimited
  struct Case {
    const char* name;
    const RuleSet& rules;
    Catch entry;
    Scored scored;
    std::vector<std::string> over;
  };
  const RuleSet single = oneColumnRules(10);
  const RuleSet none = noColumnRules();
  const Case cases[] = {
      {"eleven yellowfish", columns,
       makeGroupedCatch({{"yellowfish", 11, 4.2}, {"other", 3, 1.35}}), {3, 1.35}, {"yellowfish"}},
      {"ten yellowfish is within the limit", columns,
       makeGroupedCatch({{"yellowfish", 10, 4.2}, {"other", 3, 1.35}}), {13, 5.55}, {}},
      {"stored without columns counts in the last", columns, makeCatch(12, 3), {12, 3}, {}},
      {"one column over its limit empties the net", single, makeCatch(11, 5), {0, 0}, {"all"}},
      {"one column at its limit", single, makeCatch(10, 5), {10, 5}, {}},
      {"no columns, no limits", none, makeCatch(40, 9), {40, 9}, {}},
  };
  for (const Case& c : cases) {
    const Catch scored = applyBagLimits(c.rules, c.entry);
    EXPECT_DOUBLE_EQ(scored.fish, c.scored.fish) << c.name;
    EXPECT_DOUBLE_EQ(scored.weightKg, c.scored.weightKg) << c.name;
    EXPECT_EQ(overLimitGroups(c.rules, c.entry), c.over) << c.name;
  }
}

TEST(CatchArithmetic, ALimitedCatchHoldsTheRuleColumnsInTheirOrder) {
  const RuleSet rules = test::bankRules();  // yellowfish limit 10, then other
  struct Case {
    const char* name;
    Catch entry;
  };
  const Case cases[] = {
      {"stored in the rules' order", makeGroupedCatch({{"yellowfish", 11, 4.2}, {"other", 3, 1.35}})},
      {"stored the other way round", makeGroupedCatch({{"other", 3, 1.35}, {"yellowfish", 11, 4.2}})},
      {"with a column the rules lack",
       makeGroupedCatch({{"yellowfish", 11, 4.2}, {"other", 3, 1.35}, {"eel", 2, 0.8}})},
  };
  for (const Case& c : cases) {
    const Catch scored = applyBagLimits(rules, c.entry);
    ASSERT_TRUE(scored.groups) << c.name;
    std::vector<std::string> ids;
    for (const auto& [id, column] : *scored.groups) ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<std::string>{"yellowfish", "other"})) << c.name;
    EXPECT_DOUBLE_EQ(scored.groups->find("yellowfish")->fish, 0) << c.name;
    EXPECT_DOUBLE_EQ(scored.groups->find("other")->weightKg, 1.35) << c.name;
    EXPECT_DOUBLE_EQ(scored.fish, 3) << c.name;
    EXPECT_DOUBLE_EQ(scored.weightKg, 1.35) << c.name;
  }
}

TEST(CatchArithmetic, AnUnchangedCatchKeepsItsStoredFields) {
  Catch entry = makeCatch(4, 2);
  entry.extra["note"] = "kept";
  EXPECT_EQ(applyBagLimits(test::bankRules(), entry), entry);
}

TEST(CatchArithmetic, ColumnsOfACatchStoredWithoutThem) {
  const RuleSet rules = test::bankRules();
  const Catch entry = makeCatch(5, 2);
  EXPECT_EQ(groupCatch(rules, &entry, "yellowfish"), (GroupTotals{0, 0}));
  EXPECT_EQ(groupCatch(rules, &entry, "other"), (GroupTotals{5, 2}));
  EXPECT_EQ(groupCatch(rules, nullptr, "other"), (GroupTotals{0, 0}));
  EXPECT_EQ(groupCatch(oneColumnRules(std::nullopt), &entry, "anything"), (GroupTotals{5, 2}));
}

TEST(CatchArithmetic, ChangingAColumnMakesUpTheTotals) {
  const RuleSet rules = test::bankRules();
  // A catch stored without columns gets them on its first change, old totals in the last.
  const Catch old = makeCatch(5, 2);
  const Catch changed = setGroupCatch(rules, &old, "yellowfish", {3, 0.1});
  EXPECT_EQ(changed.fish, 8);
  EXPECT_EQ(changed.weightKg, 2.1);
  ASSERT_TRUE(changed.groups);
  EXPECT_EQ(changed.groups->find("yellowfish")->fish, 3);
  EXPECT_EQ(changed.groups->find("other")->weightKg, 2);

  // Only the weight typed: the fish count stays.
  const Catch weighed = setGroupCatch(rules, &changed, "other", {std::nullopt, 0.2});
  EXPECT_EQ(weighed.fish, 8);
  EXPECT_EQ(weighed.weightKg, 0.3);  // 0.1 + 0.2 rounded to 4 decimals

  // Without columns the change is laid over the catch, which keeps its other fields.
  Catch plain = makeCatch(1, 1);
  plain.extra["note"] = "kept";
  const Catch laid = setGroupCatch(noColumnRules(), &plain, "ignored", {7, std::nullopt});
  EXPECT_EQ(laid.fish, 7);
  EXPECT_EQ(laid.weightKg, 1);
  EXPECT_EQ(laid.extra["note"], "kept");
  EXPECT_EQ(setGroupCatch(noColumnRules(), nullptr, "x", {2, 3}), makeCatch(2, 3));
}

TEST(CatchArithmetic, AddingRoundsTheWeightToFourDecimals) {
  const Catch sum = addCatches(noColumnRules(), makeCatch(1, 0.1), makeCatch(1, 0.2));
  EXPECT_EQ(sum.weightKg, 0.3);
  EXPECT_EQ(sum.fish, 2);
  EXPECT_FALSE(sum.groups);
}

TEST(CatchArithmetic, TakeoverAndDisqualificationShapeTheScoredCatch) {
  const RuleSet rules = test::bankRules();
  CompetitionDay day = test::makeDay(1);
  day.catches.set("a", makeGroupedCatch({{"yellowfish", 6, 3}, {"other", 1, 0.5}}));
  day.catches.set("r", makeGroupedCatch({{"yellowfish", 5, 2}, {"other", 2, 1}}));
  day.takeovers.emplace();
  day.takeovers->set("a", "r");

  const Catch together = catchWithTakeover(rules, day, "a");
  EXPECT_EQ(together.fish, 14);
  EXPECT_EQ(together.weightKg, 6.5);
  // One bag limit for both: eleven yellowfish between them count nothing.
  const Catch scored = scoredCatch(rules, day, "a");
  EXPECT_EQ(scored.fish, 3);
  EXPECT_EQ(scored.weightKg, 1.5);

  day.disqualified.emplace();
  day.disqualified->set("a", true);
  EXPECT_EQ(scoredCatch(rules, day, "a"), emptyCatch());
  EXPECT_EQ(scoredCatch(rules, day, "nobody"), emptyCatch());
}

TEST(CatchArithmetic, PointsAndHandicaps) {
  RuleSet rules = test::bankRules();
  rules.handicaps.helperRating.set("1", 0);
  rules.handicaps.helperRating.set("2", -0.05);
  rules.handicaps.helperRating.set("5", -0.15);
  rules.handicaps.category.set("3", 0.1);
  struct Case {
    CatchMode mode;
    double points;
  };
  for (const Case& c : {Case{CatchMode::FishAndWeight, 55}, Case{CatchMode::WeightOnly, 25},
                        Case{CatchMode::FishOnly, 30}}) {
    rules.catchRules.mode = c.mode;
    EXPECT_DOUBLE_EQ(catchPointsFor(rules, makeCatch(3, 2.5)), c.points);
  }

  Angler angler = test::makeAngler("a", "t", "A");
  EXPECT_EQ(handicapFraction(rules, nullptr), 0);
  EXPECT_EQ(handicapFraction(rules, &angler), 0);
  angler.helperRating = 2;
  EXPECT_DOUBLE_EQ(adjustedCatchPoints(55, handicapFraction(rules, &angler)), 52.25);
  angler.category = 3;
  EXPECT_DOUBLE_EQ(handicapFraction(rules, &angler), 0.05);
  angler.helperRating = 6;  // the table stops at 5
  angler.category = nullptr;
  EXPECT_EQ(handicapFraction(rules, &angler), 0);
  EXPECT_EQ(adjustedCatchPoints(0, -0.15), 0);
}

TEST(CatchArithmetic, ANumberThatDidNotReadCountsNothing) {
  const RuleSet rules = noColumnRules();
  const Catch broken = Catch::fromJson(parseJson(R"({"fish":"three","weightKg":1.5})"));
  EXPECT_EQ(catchPointsFor(rules, broken), 15);
  EXPECT_EQ(addCatches(rules, broken, makeCatch(1, 1)), makeCatch(1, 2.5));
}

}  // namespace
}  // namespace kelvora
