/*
 * Checks both directions between a draw order, which lists teams by peg for each day and zone, and
 * the stored slots, which name anglers. applyDrawOrder turns the team lists into slots by way of
 * rotation, sides and substitutes; drawOrderFromLayout rebuilds the lists from the peg labels and
 * fills blanks with missing teams. relayoutDays and fitDaysToRules start from the stored order
 * when slots must be rebuilt or the day count changes. Most tests use the TwoZones fixture, which
 * each test gets afresh and may alter.
 */
#include "core/draw/day_layout.h"

#include "core/draw/draw_fixture.h"

#include <gtest/gtest.h>

namespace kelvora {
namespace {

using test::angler;
using test::competitionWith;
using test::drawOrder;
using test::layoutRules;
using test::slotLine;
using test::team;

using Zones = std::vector<std::string>;

// Two zones, two days with rotation 0, 1, one angler per peg unless the team is doubled.
struct TwoZones : ::testing::Test {
  RuleSet rules = layoutRules({"A", "B"}, 2, 2, {0, 1});
  // T1, T2 and T3 own the a, b and c anglers, with a1, b1 and c1 starting in zone A and a2, b2 and
  // c2 in B. The reserve r1 has no start zone, so it reaches a peg only as a substitute.
  Competition competition = competitionWith(
      {team("T1"), team("T2"), team("T3")},
      {angler("a1", "T1", "A"), angler("a2", "T1", "B"), angler("b1", "T2", "A"),
       angler("b2", "T2", "B"), angler("c1", "T3", "A"), angler("c2", "T3", "B"),
       angler("r1", "T1", std::nullopt)},
      2);
};

TEST_F(TwoZones, AnglersFollowTheirTeamAndTheRotation) {
  const DrawOrder order = drawOrder({DrawDay{{"A", {"T1", "T2", "T3"}}, {"B", {"T3", "", "T1"}}},
                                     DrawDay{{"A", {"T2", "T1"}}, {"B", {"T1", "T2", "T3"}}}});
  const Competition before = competition;
  const Competition laid = applyDrawOrder(rules, competition, order);
  EXPECT_EQ(competition, before);
  // The blank second entry of zone B keeps its peg, so T1 stays on B3 instead of moving up to B2.
  EXPECT_EQ(slotLine(laid.days[0]), "A1=a1 A2=b1 A3=c1 | B1=c2 B2=- B3=a2");
  // Day 2 moves everyone on by one zone: the A starters fish B.
  EXPECT_EQ(slotLine(laid.days[1]), "A1=b2 A2=a2 | B1=a1 B2=b1 B3=c1");
  EXPECT_EQ(*laid.drawOrder, order);
  // Read back, the empty peg goes to the team missing from zone B that day.
  DrawOrder readBack = order;
  // T3 and T1 already stand in zone B, so B2 reads back as T2. Zone A of day 2 has no blank peg,
  // so the missing T3 is not added there.
  readBack.days[0].set("B", {"T3", "T2", "T1"});
  EXPECT_EQ(drawOrderFromLayout(laid), readBack);
}

TEST_F(TwoZones, TwoAnglersPerPegShareAPegBySide) {
  // Four anglers over two zones make two per peg, which gives each label a side, L or R.
  rules.structure.anglersPerTeam = 4;
  competition.anglers = {angler("a1", "T1", "A"), angler("a2", "T1", "A"), angler("a3", "T1", "A"),
                         angler("b1", "T2", "A")};
  const Competition laid =
      applyDrawOrder(rules, competition, drawOrder({DrawDay{{"A", {"T1", "T2", ""}}}}));
  // The third angler of T1 in zone A is not placed; T2's one angler leaves side R empty.
  EXPECT_EQ(slotLine(laid.days[0]), "A1L=a1 A1R=a2 A2L=b1 A2R=- A3L=- A3R=-");
}

TEST_F(TwoZones, RemovedTeamsLeaveTheOrderAndPegsMoveUp) {
  // Only the team goes; b1 and b2 stay in the angler list, so the layout has to look at the teams
  // to leave them out.
  competition.teams.erase(competition.teams.begin() + 1);  // T2
  const Competition laid = applyDrawOrder(
      rules, competition, drawOrder({DrawDay{{"A", {"T1", "T2", "T3"}}, {"B", {"T2", "", "T3"}}}}));
  // A removed team's entry is dropped but a blank entry is kept: zone B goes from T2, blank, T3 to
  // blank, T3, and T3 moves from peg 3 to peg 2. The shortened lists are stored with the layout,
  // so that both agree.
  EXPECT_EQ(laid.drawOrder->days[0], (DrawDay{{"A", {"T1", "T3"}}, {"B", {"", "T3"}}}));
  EXPECT_EQ(slotLine(laid.days[0]), "A1=a1 A2=c1 | B1=- B2=c2");
}

TEST_F(TwoZones, SubstitutesTakeTheSlotWhenTheyExist) {
  // r1 is a known angler and takes a1's slot; ghost is not in the angler list, so b1 keeps the
  // peg.
  competition.days[0].substitutes = ObjectMap<std::string>{{"a1", "r1"}, {"b1", "ghost"}};
  const Competition laid =
      applyDrawOrder(rules, competition, drawOrder({DrawDay{{"A", {"T1", "T2"}}}}));
  EXPECT_EQ(slotLine(laid.days[0]), "A1=r1 A2=b1");

  // A stored null beside a substitution leaves that substitution in force.
  competition.days[0] =
      CompetitionDay::fromJson(parseJson(R"({"day":1,"substitutes":{"b1":null,"a1":"r1"}})"));
  EXPECT_EQ(slotLine(applyDrawOrder(rules, competition, drawOrder({DrawDay{{"A", {"T1", "T2"}}}}))
                         .days[0]),
            "A1=r1 A2=b1");
}

TEST_F(TwoZones, DaysWithoutAnEntryAndZonesOutsideTheRulesGetNoPegs) {
  // Three days meet an order with two entries, the second one empty: day 2 has no zones and day 3
  // has no entry, and both end up without sub-zones.
  competition.days.push_back(test::emptyDay(3));
  competition.days[0].catches.set("a1", test::fishCatch(3, 1.5));
  const Competition laid = applyDrawOrder(
      rules, competition, drawOrder({DrawDay{{"A", {"T1"}}, {"Q", {"T2"}}}, DrawDay{}}));
  EXPECT_EQ(slotLine(laid.days[0]), "A1=a1");
  EXPECT_TRUE(laid.days[1].subZones.empty());
  EXPECT_TRUE(laid.days[2].subZones.empty());
  EXPECT_EQ(laid.days[0].catches, competition.days[0].catches);
  // Zone Q gets no pegs because the rules lack it, but its list stays in the stored order.
  EXPECT_TRUE(laid.drawOrder->days[0].contains("Q"));
}

TEST_F(TwoZones, RelayoutNeedsADrawOrder) {
  // Only the sub-zones are taken over, which leaves a laid-out day beside an unset draw order.
  competition.days[0].subZones = applyDrawOrder(rules, competition, drawOrder({DrawDay{{"A", {"T1"}}}}))
                                     .days[0]
                                     .subZones;
  EXPECT_EQ(relayoutDays(rules, competition), competition);
  // An order that is present but empty differs from none: without one the stored slots stay, with
  // an empty one they are cleared.
  competition.drawOrder = DrawOrder{};
  const Competition cleared = relayoutDays(rules, competition);
  EXPECT_TRUE(cleared.days[0].subZones.empty());
  EXPECT_EQ(cleared.drawOrder, DrawOrder{});
}

TEST_F(TwoZones, DamagedRulesStillLayOutOnce) {
  // A zone listed twice is laid out once; a size of 0 puts every peg in its own sub-zone.
  rules.structure.zones = {"A", "B", "A"};
  rules.structure.maxSubZoneSize = 0;
  const Competition laid =
      applyDrawOrder(rules, competition, drawOrder({DrawDay{{"A", {"T1", "T2"}}}}));
  EXPECT_EQ(slotLine(laid.days[0]), "A1=a1 | A2=b1");
}

TEST_F(TwoZones, TeamsNotInDraw) {
  EXPECT_TRUE(teamsNotInDraw(competition).empty());
  competition.drawOrder = DrawOrder{};
  EXPECT_TRUE(teamsNotInDraw(competition).empty());
  // One appearance on one day is enough: T1 is drawn only on day 1 and T3 only on day 2, the blank
  // entry counts for nobody, and T2 is left. Without an order, or with an empty one, nobody is
  // reported rather than every team.
  competition.drawOrder = drawOrder({DrawDay{{"A", {"T1", ""}}}, DrawDay{{"B", {"T3"}}}});
  EXPECT_EQ(teamsNotInDraw(competition), (Zones{"T2"}));
}

// One stored day of zone A, slots given as (peg, kind, angler).
struct StoredSlot {
  std::string peg;
  SlotKind kind;
  // For a filler this holds the source peg instead of an angler id; for an empty slot it is not
  // used.
  std::string anglerId;
};

CompetitionDay storedDay(int number, const std::vector<std::vector<StoredSlot>>& subZones) {
  CompetitionDay day = test::emptyDay(number);
  int index = 0;
  for (const auto& slots : subZones) {
    SubZone subZone;
    subZone.zone = "A";
    // Sub-zones are numbered from 1 in the order given.
    subZone.index = ++index;
    for (const auto& s : slots) {
      Slot slot;
      slot.kind = s.kind;
      slot.peg = s.peg;
      if (s.kind == SlotKind::Angler) slot.anglerId = s.anglerId;
      if (s.kind == SlotKind::Filler) slot.sourcePeg = s.anglerId;
      subZone.slots.push_back(slot);
    }
    day.subZones.push_back(subZone);
  }
  return day;
}

TEST(DrawOrderFromLayout, RebuildsZoneListsFromStoredSlots) {
  constexpr auto A = SlotKind::Angler;
  constexpr auto E = SlotKind::Empty;
  constexpr auto F = SlotKind::Filler;
  struct Case {
    const char* name;
    std::vector<std::vector<StoredSlot>> subZones;
    std::vector<std::string> list;
  };
  // Teams known from the labels are placed first, then blanks go to teams missing from the zone,
  // in competition order. With a1 on A5 behind four empty pegs, T1 takes peg 5, T2 to T4 take pegs
  // 1 to 3, and peg 4 stays blank for want of a fifth team. Filling before placing would give T1
  // peg 1 as well. Labels 3 and 4 keep their place behind a gap, while 9 or 999999999999 beside
  // two lower pegs falls to peg 3.
  const Case cases[] = {
      {"an empty peg goes to the first team missing from the zone",
       {{{"A1", A, "a1"}, {"A2", E, ""}, {"A3", A, "c1"}}},
       {"T1", "T2", "T3"}},
      {"either side of a peg claims it",
       {{{"A1L", E, ""}, {"A1R", A, "b1"}, {"A2L", A, "a1"}, {"A2R", E, ""}}},
       {"T2", "T1"}},
      {"fillers are not pegs",
       {{{"A1", A, "a1"}, {"A2", A, "b1"}}, {{"A3", A, "c1"}, {"x@A2", F, "A2"}}},
       {"T1", "T2", "T3"}},
      {"an angler without a team or unknown reads as an empty peg",
       {{{"A1", A, "loner"}, {"A2", A, "ghost"}, {"A3", A, "a1"}}},
       {"T2", "T3", "T1"}},
      {"more empty pegs than missing teams stay empty",
       {{{"A1", E, ""}, {"A2", E, ""}, {"A3", E, ""}, {"A4", E, ""}, {"A5", A, "a1"}}},
       {"T2", "T3", "T4", "", "T1"}},
      {"slots in any order",
       {{{"A3", A, "b1"}, {"A1", A, "a1"}, {"A2", A, "c1"}}},
       {"T1", "T3", "T2"}},
      {"a number beyond the zone's peg count takes its last peg",
       {{{"A1", A, "a1"}, {"A2", E, ""}, {"A9", A, "b1"}}},
       {"T1", "T3", "T2"}},
      {"peg numbers below 1 are ignored",
       {{{"A0", A, "a1"}, {"A-2", A, "b1"}, {"A", A, "c1"}, {"A1", A, "d1"}}},
       {"T4"}},
      {"a gap in the labels keeps every slot on its own peg",
       {{{"A1", A, "a1"}, {"A3", A, "c1"}, {"A4", A, "d1"}}},
       {"T1", "T2", "T3", "T4"}},
      {"pegs behind a gap do not move forward",
       {{{"A2", A, "b1"}, {"A4", A, "d1"}}},
       {"T1", "T2", "T3", "T4"}},
      {"an empty peg behind a gap stays a peg",
       {{{"A1", A, "a1"}, {"A3", E, ""}, {"A4", A, "d1"}}},
       {"T1", "T2", "T3", "T4"}},
      {"a mistyped huge number cannot stretch the list",
       {{{"A1", A, "a1"}, {"A2", A, "c1"}, {"A999999999999", A, "b1"}}},
       {"T1", "T3", "T2"}},
  };
  // No days are made here, as each case puts in its own single day. No draw order is set either,
  // so the lists can come only from the slots.
  Competition competition = competitionWith(
      {team("T1"), team("T2"), team("T3"), team("T4")},
      {angler("a1", "T1", "A"), angler("b1", "T2", "A"), angler("c1", "T3", "A"),
       angler("d1", "T4", "A"), angler("loner", "", "A")},
      0);
  // The helper takes the team id as plain text, so null is put in afterwards; back() is right only
  // while loner is the last angler.
  competition.anglers.back().teamId = nullptr;
  for (const auto& c : cases) {
    competition.days = {storedDay(1, c.subZones)};
    const DrawOrder order = drawOrderFromLayout(competition);
    ASSERT_EQ(order.days.size(), 1u) << c.name;
    // A missing list has to stop the test before the pointer is dereferenced below.
    const auto* list = order.days[0].find("A");
    ASSERT_NE(list, nullptr) << c.name;
    EXPECT_EQ(*list, c.list) << c.name;
  }
}

TEST(DrawOrderFromLayout, OneEntryPerDayInDayOrder) {
  Competition competition =
      competitionWith({team("T1")}, {angler("a1", "T1", "A")}, 0);
  // Day 2 has no slots yet still yields an entry. Entries belong to days by position, so leaving
  // one out would shift the days behind it.
  competition.days = {storedDay(1, {{{"A1", SlotKind::Angler, "a1"}}}), test::emptyDay(2)};
  const DrawOrder order = drawOrderFromLayout(competition);
  EXPECT_EQ(order, drawOrder({DrawDay{{"A", {"T1"}}}, DrawDay{}}));
}

TEST_F(TwoZones, FitDaysToRules) {
  competition.drawOrder = drawOrder({DrawDay{{"A", {"T1"}}}, DrawDay{{"A", {"T2"}}},
                                     DrawDay{{"A", {"T3"}}}});
  competition.days.push_back(test::emptyDay(3));
  struct Case {
    const char* name;
    int days;
    std::optional<Catch> dayThreeCatch;
    std::vector<int> kept;
  };
  // The totals are zero and only the group named other has a weight, 0.4, so the day survives only
  // if the groups are looked at too.
  Catch grouped = test::fishCatch(0, 0);
  grouped.groups = ObjectMap<GroupCatch>{{"other", GroupCatch{0, 0.4, Json::object(), {}}}};
  // Days beyond the rules' count are dropped when they hold no catch. With a count of -1 all three
  // days are beyond it, and day 3 alone stays because of its catch.
  const Case cases[] = {
      {"a fish keeps a later day", 2, test::fishCatch(1, 0), {1, 2, 3}},
      {"a weight keeps a later day", 2, test::fishCatch(0, 0.5), {1, 2, 3}},
      {"a column's weight keeps a later day", 2, grouped, {1, 2, 3}},
      {"an empty catch does not", 2, test::fishCatch(0, 0), {1, 2}},
      {"no catch does not", 2, std::nullopt, {1, 2}},
      {"more days are added", 5, std::nullopt, {1, 2, 3, 4, 5}},
      {"a day count below 0 keeps only days with catches", -1, test::fishCatch(2, 1), {3}},
  };
  for (const auto& c : cases) {
    Competition input = competition;
    // Day 3 carries a penalty in every case and is still dropped in two of them: a penalty alone
    // does not keep a day.
    input.days[2].anglerPenalties.set("a1", 3);
    if (c.dayThreeCatch) input.days[2].catches.set("a1", *c.dayThreeCatch);
    const Competition fitted = fitDaysToRules(layoutRules({"A", "B"}, 2, c.days, {0, 1}), input);
    std::vector<int> kept;
    for (const auto& day : fitted.days) kept.push_back(day.day);
    EXPECT_EQ(kept, c.kept) << c.name;
  }

  // Added days are empty and laid out; days come back sorted.
  Competition shuffled = competition;
  // The days now run 3, 2, 1 while the order's entries still stand for days 1, 2, 3. They have to
  // be sorted before they are matched by position, or day 1 would show T3's angler.
  std::swap(shuffled.days[0], shuffled.days[2]);
  const Competition fitted = fitDaysToRules(layoutRules({"A", "B"}, 2, 4, {0, 1}), shuffled);
  ASSERT_EQ(fitted.days.size(), 4u);
  EXPECT_EQ(slotLine(fitted.days[0]), "A1=a1");
  // The rotation lists two days only; day 3 is laid out with a shift of 0, so c1 fishes zone A,
  // where it starts.
  EXPECT_EQ(slotLine(fitted.days[2]), "A1=c1");
  // The order has no fourth entry, so day 4 gets no sub-zones. The exact text also fixes the order
  // of the keys and shows that unset substitutes are not written.
  EXPECT_EQ(toJsonText(fitted.days[3].toJson()),
            R"({"day":4,"subZones":[],"catches":{},"anglerPenalties":{},"teamPenalties":{},"teamBonus":{}})");
}

}  // namespace
}  // namespace kelvora

namespace kelvora {
namespace {

TEST(StoredRecord, ItsDrawOrderIsLaidOut) {
  // The record holds a draw order but no sub-zones, so the slots expected below can come only from
  // laying out that order. Its blank second entry becomes the empty peg A2.
  const Competition stored = Competition::fromJson(parseJson(
      R"({"name":"x","teams":[{"id":"T1","name":"T1"}],)"
      R"("anglers":[{"id":"a1","name":"","teamId":"T1","startZone":"A","helperRating":null,"nominated":false}],)"
      R"("days":[{"day":1,"subZones":[],"catches":{},"anglerPenalties":{},"teamPenalties":{},"teamBonus":{}}],)"
      R"("drawOrder":[{"A":["T1",""]}]})"));
  ASSERT_TRUE(stored.drawOrder.has_value());
  EXPECT_EQ(test::slotLine(relayoutDays(test::layoutRules({"A"}, 1, 1, {0}), stored).days[0]),
            "A1=a1 A2=-");
}

}  // namespace
}  // namespace kelvora
