/*
 * Checks what happens to a day when a reserve steps in, either as a substitute who takes over an
 * angler's slot or as a takeover that leaves the slot as it is. The fixture draws two teams over
 * two days and enters catches and a penalty. The tests then apply one or more changes to day 2,
 * each starting from the result of the one before, and compare catches, penalties, both maps and
 * the slots. Refused changes, marks that must not move, and the choice of reserves are checked
 * separately.
 */
#include "core/draw/substitutes.h"

#include "core/draw/day_layout.h"
#include "core/draw/draw_fixture.h"

#include <gtest/gtest.h>

#include <map>

namespace kelvora {
namespace {

using test::angler;
using test::slotLine;
using test::team;

using SubstituteMap = std::map<std::string, std::string>;
using Amounts = std::map<std::string, double>;

// Zones A and B over two days, rotation 0, 1: on day 2 the A starters fish B and the B starters A.
// T1 has reserves r1 and r2; rb's start zone Z is no zone, so rb is a reserve of T2.
struct Reserves : ::testing::Test {
  // Declared before the competition because the constructor needs the rules to apply the draw.
  RuleSet rules = test::layoutRules({"A", "B"}, 2, 2, {0, 1});
  Competition competition;

  Reserves() {
    Competition c = test::competitionWith(
        {team("T1"), team("T2")},
        {angler("a1", "T1", "A"), angler("a2", "T1", "B"), angler("r1", "T1", std::nullopt),
         angler("r2", "T1", std::nullopt), angler("b1", "T2", "A"), angler("b2", "T2", "B"),
         angler("rb", "T2", "Z")},
        2);
    // Day 1 gets a catch as well, so that a change on day 2 that reached into the wrong day would
    // be noticed.
    c.days[0].catches.set("a1", test::fishCatch(7, 3));
    c.days[1].catches.set("a1", test::fishCatch(5, 2));
    c.days[1].catches.set("a2", test::fishCatch(4, 1));
    c.days[1].anglerPenalties.set("a1", 3);
    // The same peg order serves both days, while the rotation changes who sits there. On day 2 T1
    // has peg 1 in zone A, fished by its B starter a2, and peg 2 in zone B, fished by its A
    // starter a1.
    const DrawDay pegs{{"A", {"T1", "T2"}}, {"B", {"T2", "T1"}}};
    competition = applyDrawOrder(rules, c, test::drawOrder({pegs, pegs}));
  }
};

// Reduces the catches to fish counts in a sorted map, so the comparison does not depend on the
// order of entry.
Amounts fishOf(const CompetitionDay& day) {
  Amounts out;
  for (const auto& [id, entry] : day.catches) out[id] = entry.fish;
  return out;
}

Amounts penaltiesOf(const CompetitionDay& day) {
  return Amounts(day.anglerPenalties.begin(), day.anglerPenalties.end());
}

// An absent map and an empty one look the same in the result, so a test that cares about the
// difference has to check the optional itself.
SubstituteMap idsOf(const std::optional<ObjectMap<std::string>>& map) {
  return map ? SubstituteMap(map->begin(), map->end()) : SubstituteMap();
}

enum class Op { Substitute, Takeover };

struct Step {
  Op op;
  std::string anglerId;
  // No value clears the substitute or takeover. The tests expect the same from the angler's own
  // id.
  std::optional<std::string> reserveId;
  int day = 2;
};

constexpr auto Sub = Op::Substitute;
constexpr auto Take = Op::Takeover;
// Slots of day 2 as drawn, which must come back when no substitute is left.
const std::string kRostered = "A1=a2 A2=b2 | B1=b1 B2=a1";

TEST_F(Reserves, CatchesAndPenaltiesFollowTheSlot) {
  struct Case {
    const char* name;
    Amounts reserveFish;  // entered on day 2 before the steps
    std::vector<Step> steps;
    Amounts fish;
    Amounts penalties;
    SubstituteMap substitutes;
    SubstituteMap takeovers;
    std::string slots;
  };
  // A substitution swaps the entries of angler and reserve. With 5 fish for a1 and 2 for r1 it
  // leaves r1 with 5 and a1 with 2, so nothing is lost and clearing can swap back. An older
  // substitution of either person must therefore be undone before the new one is made: when r1
  // moves from a1 to a2, a1 first gets his 5 back, and then the 4 of a2 go to r1. A takeover moves
  // no entries and leaves the slots alone.
  const Case cases[] = {
      {"a substitute takes the slot, its catch and its penalty",
       {}, {{Sub, "a1", "r1"}},
       {{"a2", 4}, {"r1", 5}}, {{"r1", 3}}, {{"a1", "r1"}}, {},
       "A1=a2 A2=b2 | B1=b1 B2=r1"},
      {"clearing the substitute gives both back",
       {}, {{Sub, "a1", "r1"}, {Sub, "a1", std::nullopt}},
       {{"a1", 5}, {"a2", 4}}, {{"a1", 3}}, {}, {}, kRostered},
      {"choosing the angler himself clears the substitute",
       {}, {{Sub, "a1", "r1"}, {Sub, "a1", "a1"}},
       {{"a1", 5}, {"a2", 4}}, {{"a1", 3}}, {}, {}, kRostered},
      {"a second reserve replaces the first on the slot",
       {}, {{Sub, "a1", "r1"}, {Sub, "a1", "r2"}},
       {{"a2", 4}, {"r2", 5}}, {{"r2", 3}}, {{"a1", "r2"}}, {},
       "A1=a2 A2=b2 | B1=b1 B2=r2"},
      {"a takeover reserve made substitute: the takeover ends and the slot's catch moves to him, "
       "his own entry is kept",
       {{"r1", 2}}, {{Take, "a1", "r1"}, {Sub, "a1", "r1"}},
       {{"a1", 2}, {"a2", 4}, {"r1", 5}}, {{"r1", 3}}, {{"a1", "r1"}}, {},
       "A1=a2 A2=b2 | B1=b1 B2=r1"},
      {"a takeover after a substitute: the substitute's catch comes back first",
       {}, {{Sub, "a1", "r1"}, {Take, "a1", "r2"}},
       {{"a1", 5}, {"a2", 4}}, {{"a1", 3}}, {}, {{"a1", "r2"}}, kRostered},
      {"a reserve moved to a second angler gives the first his catch back",
       {}, {{Sub, "a1", "r1"}, {Sub, "a2", "r1"}},
       {{"a1", 5}, {"r1", 4}}, {{"a1", 3}}, {{"a2", "r1"}}, {},
       "A1=r1 A2=b2 | B1=b1 B2=a1"},
      {"a substitute who takes over elsewhere leaves the slot with its catch",
       {}, {{Sub, "a1", "r1"}, {Take, "a2", "r1"}},
       {{"a1", 5}, {"a2", 4}}, {{"a1", 3}}, {}, {{"a2", "r1"}}, kRostered},
      {"a takeover reserve who substitutes elsewhere ends his takeover",
       {{"r1", 2}}, {{Take, "a2", "r1"}, {Sub, "a1", "r1"}},
       {{"a1", 2}, {"a2", 4}, {"r1", 5}}, {{"r1", 3}}, {{"a1", "r1"}}, {},
       "A1=a2 A2=b2 | B1=b1 B2=r1"},
      {"a takeover moves to another angler", {{"r1", 2}},
       {{Take, "a1", "r1"}, {Take, "a2", "r1"}},
       {{"a1", 5}, {"a2", 4}, {"r1", 2}}, {{"a1", 3}}, {}, {{"a2", "r1"}}, kRostered},
      {"a takeover is cleared with none", {{"r1", 2}},
       {{Take, "a1", "r1"}, {Take, "a1", std::nullopt}},
       {{"a1", 5}, {"a2", 4}, {"r1", 2}}, {{"a1", 3}}, {}, {}, kRostered},
      {"a takeover is cleared with the angler's own id", {},
       {{Take, "a1", "r1"}, {Take, "a1", "a1"}},
       {{"a1", 5}, {"a2", 4}}, {{"a1", 3}}, {}, {}, kRostered},
      {"a start zone that is no zone makes a reserve", {}, {{Sub, "b1", "rb"}},
       {{"a1", 5}, {"a2", 4}}, {{"a1", 3}}, {{"b1", "rb"}}, {},
       "A1=a2 A2=b2 | B1=rb B2=a1"},
  };
  for (const auto& c : cases) {
    // Every case works on its own copy, so the steps of one case cannot leak into the next.
    Competition current = competition;
    for (const auto& [id, fish] : c.reserveFish)
      current.days[1].catches.set(id, test::fishCatch(fish, 0));
    for (const auto& step : c.steps) {
      current = step.op == Sub
                    ? setSubstitute(rules, current, step.day, step.anglerId, step.reserveId)
                    : setTakeover(rules, current, step.day, step.anglerId, step.reserveId);
    }
    const CompetitionDay& day = current.days[1];
    EXPECT_EQ(fishOf(day), c.fish) << c.name;
    EXPECT_EQ(penaltiesOf(day), c.penalties) << c.name;
    EXPECT_EQ(idsOf(day.substitutes), c.substitutes) << c.name;
    EXPECT_EQ(idsOf(day.takeovers), c.takeovers) << c.name;
    // Both maps must exist after a change even when they are empty, which idsOf cannot show.
    EXPECT_TRUE(day.substitutes && day.takeovers) << c.name << ": both maps are written";
    EXPECT_EQ(slotLine(day), c.slots) << c.name;
    EXPECT_EQ(current.days[0], competition.days[0]) << c.name << ": day 1 untouched";
  }
}

// A refusal hands back an equal competition, not an error. The whole value is compared, so a
// partial change, such as a catch moved before the reserve was found to be unknown, would fail.
TEST_F(Reserves, RefusedChangesLeaveTheCompetitionAsItWas) {
  struct Case {
    const char* name;
    Step step;
  };
  const Case cases[] = {
      {"an unknown reserve would strand the slot's catch", {Sub, "a1", "ghost"}},
      {"an angler with his own slot cannot substitute", {Sub, "a1", "b1"}},
      {"an angler with his own slot cannot take over", {Take, "a1", "a2"}},
      {"an unknown reserve cannot take over", {Take, "a1", "ghost"}},
      {"a day that does not exist", {Sub, "a1", "r1", 9}},
      {"a takeover on a day that does not exist", {Take, "a1", "r1", 0}},
  };
  for (const auto& c : cases) {
    const Competition after =
        c.step.op == Sub
            ? setSubstitute(rules, competition, c.step.day, c.step.anglerId, c.step.reserveId)
            : setTakeover(rules, competition, c.step.day, c.step.anglerId, c.step.reserveId);
    EXPECT_EQ(after, competition) << c.name;
  }
}

// Catches and penalties move to the substitute, but a disqualification stays with the person it
// was given to, and a team penalty is not tied to a slot. The copy taken beforehand shows that the
// change is made on the returned value and not on the argument.
TEST_F(Reserves, MarksStayWhereTheyAreAndInputsAreUntouched) {
  competition.days[1].disqualified = ObjectMap<bool>{{"a1", true}};
  competition.days[1].teamPenalties.set("T1", 2);
  const Competition before = competition;
  const Competition after = setSubstitute(rules, competition, 2, "a1", std::string("r1"));
  EXPECT_EQ(competition, before);
  EXPECT_TRUE(after.days[1].isDisqualified("a1"));
  EXPECT_FALSE(after.days[1].isDisqualified("r1"));
  EXPECT_EQ(after.days[1].teamPenalties, before.days[1].teamPenalties);
}

TEST_F(Reserves, TeamReserves) {
  auto ids = [&](const std::string& teamId) {
    std::vector<std::string> out;
    // The result holds pointers to anglers, so the ids are copied out for the comparison. They
    // come in the order of the angler list, and an unknown team gives an empty list.
    for (const Angler* a : teamReserves(rules, competition, teamId)) out.push_back(a->id);
    return out;
  };
  EXPECT_EQ(ids("T1"), (std::vector<std::string>{"r1", "r2"}));
  EXPECT_EQ(ids("T2"), (std::vector<std::string>{"rb"}));
  EXPECT_TRUE(ids("T9").empty());
}

}  // namespace
}  // namespace kelvora
