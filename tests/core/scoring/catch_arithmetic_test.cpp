/*
 * Checks how a catch becomes the figures that score: column bag limits, takeovers,
 * disqualification, points and handicaps. Small builders make rule sets with one column, none, or
 * named ones, since the results depend on how many columns there are and which comes last.
 * applyBagLimits is tested against hand-worked numbers first and then serves as the yardstick for
 * scoreCatchInto, which writes its result straight into a slot. Other tests change a column, add
 * catches, and join a takeover before the limits apply.
 */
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
    // Refers to a rule set declared before the table, which has to outlive the rows.
    const RuleSet& rules;
    Catch entry;
    Scored scored;
    std::vector<std::string> over;
  };
  const RuleSet single = oneColumnRules(10);
  const RuleSet none = noColumnRules();
  // A limit is inclusive, and a column over it loses all its fish and weight, not just the excess:
  // with 11 yellowfish against 10, only the other column's 3 fish and 1.35 kg are left. A catch
  // without columns counts in the last one, so 12 fish fall under other, which has no limit.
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
  // Each row has 11 yellowfish, so the catch is rebuilt from the rule columns: the order comes
  // from the rules, and the eel column drops out, leaving 3 fish and not 5.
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

// Columns under the given ids, the first two limited to 10 fish.
RuleSet columnRules(const std::vector<std::string>& ids) {
  RuleSet rules = test::bankRules();
  rules.catchRules.groups.clear();
  for (std::size_t i = 0; i < ids.size(); ++i) {
    CatchGroup column;
    column.id = ids[i];
    column.name = ids[i];
    if (i < 2) column.maxFish = 10;
    rules.catchRules.groups.push_back(column);
  }
  return rules;
}

// The slot's copy of a catch, limits checked on the way, must be the catch the limits give:
// whether the columns are in the rules' order or not, fit the slot's room or not.
TEST(CatchArithmetic, AScoredSlotCatchIsTheBagLimitedCatch) {
  const std::string eight = "eightchr";
  const std::string sixteen = "sixteen-chars-id";
  const std::string long1 = "a-column-id-longer-than-sixteen";
  const std::string long2 = "another-column-id-past-the-room";
  const RuleSet bank = test::bankRules();  // yellowfish limit 10, then other
  const RuleSet lengths = columnRules({eight, sixteen, "x", ""});
  const RuleSet wide = columnRules({long1, long2, "c3", "c4", "c5"});
  const RuleSet short4to7 = columnRules({"four", "seven77", "fives"});
  struct Case {
    const char* name;
    const RuleSet& rules;
    Catch entry;
    double fish = -1;  // when set, the scored fish, worked out by hand
  };
  // The row expecting 55 has 12 fish under sXven77, an id the rules don't have. No limit applies
  // to them, so the catch stays as stored: 3 + 12 + 40 = 55. Were the id taken for seven77, the 12
  // would be over its limit of 10 and 43 would be left. Columns the rules lack drop out only when
  // some other column is over its limit.
  const Case cases[] = {
      {"in order, within", bank, makeGroupedCatch({{"yellowfish", 10, 4.2}, {"other", 3, 1.35}})},
      {"in order, over", bank, makeGroupedCatch({{"yellowfish", 11, 4.2}, {"other", 3, 1.35}})},
      {"reversed, within", bank, makeGroupedCatch({{"other", 3, 1.35}, {"yellowfish", 9, 4.2}})},
      {"reversed, over", bank, makeGroupedCatch({{"other", 3, 1.35}, {"yellowfish", 12, 4.2}})},
      {"the limited column missing", bank, makeGroupedCatch({{"other", 30, 9}})},
      {"a column the rules lack", bank,
       makeGroupedCatch({{"yellowfish", 2, 1}, {"eel", 20, 3}, {"other", 1, 0.5}})},
      {"without columns", bank, makeCatch(12, 3)},
      {"ids of 8, 16, 1 and 0 letters, within", lengths,
       makeGroupedCatch({{eight, 10, 1}, {sixteen, 9, 2}, {"x", 40, 3}, {"", 1, 0.25}})},
      {"ids of 8, 16, 1 and 0 letters, over", lengths,
       makeGroupedCatch({{eight, 10, 1}, {sixteen, 11, 2}, {"x", 40, 3}, {"", 1, 0.25}})},
      {"ids of 4, 7 and 5 letters, within", short4to7,
       makeGroupedCatch({{"four", 10, 1}, {"seven77", 10, 2}, {"fives", 40, 3}})},
      {"ids of 4, 7 and 5 letters, over", short4to7,
       makeGroupedCatch({{"four", 3, 1}, {"seven77", 11, 2}, {"fives", 40, 3}})},
      {"a 7-letter id one letter off a column's", short4to7,
       makeGroupedCatch({{"four", 3, 1}, {"sXven77", 12, 2}, {"fives", 40, 3}}), 55},
      {"five long columns, within", wide,
       makeGroupedCatch({{long1, 1, 1}, {long2, 2, 2}, {"c3", 30, 3}, {"c4", 4, 4}, {"c5", 5, 5}})},
      {"five long columns, over", wide,
       makeGroupedCatch({{long1, 11, 1}, {long2, 2, 2}, {"c3", 30, 3}, {"c4", 4, 4}, {"c5", 5, 5}})},
      {"five long columns, reversed", wide,
       makeGroupedCatch({{"c5", 5, 5}, {"c4", 4, 4}, {"c3", 30, 3}, {long2, 12, 2}, {long1, 1, 1}})},
  };
  for (const Case& c : cases) {
    CatchTotals slot;
    scoreCatchInto(c.rules, &c.entry, false, nullptr, slot.fish, slot.weightKg, slot.groups);
    // The longer route to the same result: limit the catch, then turn it into totals. A mistake
    // shared by both routes wouldn't show here, so a row can also carry a hand-worked number.
    const CatchTotals expected = toTotals(applyBagLimits(c.rules, c.entry));
    EXPECT_EQ(slot, expected) << c.name;
    if (c.fish >= 0) {
      EXPECT_EQ(slot.fish, c.fish) << c.name;
    }
    ASSERT_EQ(slot.groups.has_value(), c.entry.groups.has_value()) << c.name;
    // Only the row stored without columns ends here; the checks below need a list.
    if (!slot.groups) continue;
    std::vector<std::string> ids;
    for (const ColumnView column : *slot.groups) {
      ids.emplace_back(column.id);
      // Compares addresses: findColumn must return the totals inside the list itself, not an equal
      // copy.
      EXPECT_EQ(findColumn(*slot.groups, column.id), &column.totals) << c.name;
    }
    std::vector<std::string> expectedIds;
    for (const ColumnView column : *expected.groups) expectedIds.emplace_back(column.id);
    EXPECT_EQ(ids, expectedIds) << c.name;
    EXPECT_EQ(findColumn(*slot.groups, "none of them"), nullptr) << c.name;
    // Copies and moves keep every column, wherever the list holds them.
    ColumnList copy = *slot.groups;
    EXPECT_EQ(copy, *slot.groups) << c.name;
    ColumnList moved = std::move(copy);
    EXPECT_EQ(moved, *slot.groups) << c.name;
    // Assigning to a list that has been moved from must make it whole again.
    copy = moved;
    // Emptied first, so that the check after the move assignment can't pass on the columns it held
    // before.
    moved = ColumnList();
    moved = std::move(copy);
    EXPECT_EQ(moved, *slot.groups) << c.name;
  }
}

TEST(CatchArithmetic, AnUnchangedCatchKeepsItsStoredFields) {
  Catch entry = makeCatch(4, 2);
  entry.extra["note"] = "kept";
  // Nothing is over a limit, so the catch comes back as it is and no columns are added to it.
  EXPECT_EQ(applyBagLimits(test::bankRules(), entry), entry);
}

TEST(CatchArithmetic, ColumnsOfACatchStoredWithoutThem) {
  const RuleSet rules = test::bankRules();
  const Catch entry = makeCatch(5, 2);
  // The last column stands in for a catch without columns, so yellowfish reads as empty. With a
  // single column the id asked for makes no difference, and a null catch gives zeros.
  EXPECT_EQ(groupCatch(rules, &entry, "yellowfish"), (GroupTotals{0, 0}));
  EXPECT_EQ(groupCatch(rules, &entry, "other"), (GroupTotals{5, 2}));
  EXPECT_EQ(groupCatch(rules, nullptr, "other"), (GroupTotals{0, 0}));
  EXPECT_EQ(groupCatch(oneColumnRules(std::nullopt), &entry, "anything"), (GroupTotals{5, 2}));
}

TEST(CatchArithmetic, ChangingAColumnMakesUpTheTotals) {
  const RuleSet rules = test::bankRules();
  // A catch stored without columns gets them on its first change, old totals in the last.
  const Catch old = makeCatch(5, 2);
  // The old 5 fish and 2 kg go under other and yellowfish is set to 3 and 0.1, so the totals are 3
  // + 5 = 8 and 0.1 + 2 = 2.1.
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
  // Exact comparison works only because of the rounding: 0.1 + 0.2 in doubles isn't the same
  // number as 0.3.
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

  // The catch of r counts with that of a: 6 + 1 + 5 + 2 = 14 fish and 3 + 0.5 + 2 + 1 = 6.5 kg.
  const Catch together = catchWithTakeover(rules, day, "a");
  EXPECT_EQ(together.fish, 14);
  EXPECT_EQ(together.weightKg, 6.5);
  // One bag limit for both: eleven yellowfish between them count nothing.
  const Catch scored = scoredCatch(rules, day, "a");
  EXPECT_EQ(scored.fish, 3);
  EXPECT_EQ(scored.weightKg, 1.5);

  day.disqualified.emplace();
  day.disqualified->set("a", true);
  // Disqualification outranks the takeover, so the fish of r no longer count for a either.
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
  // The bank rates come to 10 points a fish and 10 a kilogram: 3 x 10 + 2.5 x 10 = 55, of which
  // weight alone gives 25 and fish alone 30.
  for (const Case& c : {Case{CatchMode::FishAndWeight, 55}, Case{CatchMode::WeightOnly, 25},
                        Case{CatchMode::FishOnly, 30}}) {
    rules.catchRules.mode = c.mode;
    EXPECT_DOUBLE_EQ(catchPointsFor(rules, makeCatch(3, 2.5)), c.points);
  }

  Angler angler = test::makeAngler("a", "t", "A");
  EXPECT_EQ(handicapFraction(rules, nullptr), 0);
  EXPECT_EQ(handicapFraction(rules, &angler), 0);
  angler.helperRating = 2;
  // A fraction of -0.05 takes off a twentieth: 55 x 0.95 = 52.25.
  EXPECT_DOUBLE_EQ(adjustedCatchPoints(55, handicapFraction(rules, &angler)), 52.25);
  angler.category = 3;
  // The two handicaps are added: -0.05 + 0.1 = 0.05.
  EXPECT_DOUBLE_EQ(handicapFraction(rules, &angler), 0.05);
  angler.helperRating = 6;  // the table stops at 5
  angler.category = nullptr;
  EXPECT_EQ(handicapFraction(rules, &angler), 0);
  EXPECT_EQ(adjustedCatchPoints(0, -0.15), 0);
}

TEST(CatchArithmetic, ANumberThatDidNotReadCountsNothing) {
  const RuleSet rules = noColumnRules();
  const Catch broken = Catch::fromJson(parseJson(R"({"fish":"three","weightKg":1.5})"));
  // The fish text counts as 0, so 1.5 kg x 10 gives 15 points; adding one fish and 1 kg makes 1
  // fish and 2.5 kg.
  EXPECT_EQ(catchPointsFor(rules, broken), 15);
  EXPECT_EQ(addCatches(rules, broken, makeCatch(1, 1)), makeCatch(1, 2.5));
}

}  // namespace
}  // namespace kelvora
