/*
 * Pins how the pegs of a zone become labelled slots and how zones rotate from day to day. A zone's
 * pegs are split into sub-zones, numbered on from one sub-zone to the next, given a side letter
 * when two anglers share a peg, and padded with fillers where a sub-zone is short. Labels are also
 * read back into number and side. The rotation tests go both ways, from start zone to the zone of
 * a day and back, and include damaged rule sets.
 */
#include "core/draw/peg_layout.h"

#include "core/draw/zone_rotation.h"
#include "core/draw/draw_fixture.h"

#include <gtest/gtest.h>

#include <climits>

namespace kelvora {
namespace {

using test::layoutRules;

// The number of sub-zones is pegs over largest, rounded up, and the remainder goes one peg at a
// time to the first ones: 16 by 7 needs 3, so 5 each with 1 left over gives 6, 5, 5. The INT_MAX
// row matters because rounding up by adding largest - 1 to the pegs would overflow an int.
TEST(PegLayout, SplitSubZonesLargerFirst) {
  struct Case {
    int pegs;
    int largest;
    std::vector<int> sizes;
  };
  const Case cases[] = {
      {0, 7, {}},           {-3, 7, {}},        {7, 7, {7}},
      {8, 7, {4, 4}},       {15, 7, {5, 5, 5}}, {16, 7, {6, 5, 5}},
      {9, 8, {5, 4}},       {17, 8, {6, 6, 5}}, {1, 7, {1}},
      // A size below 1 (a damaged rule set) counts as 1 instead of dividing by zero.
      {3, 0, {1, 1, 1}},    {3, -5, {1, 1, 1}}, {2, INT_MIN, {1, 1}},
      {INT_MAX, INT_MAX, {INT_MAX}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(splitSubZones(c.pegs, c.largest), c.sizes) << c.pegs << " by " << c.largest;
}

// Anglers per team are divided by the number of zones, rounded down: 12 over 6 is 2, 11 over 6 is
// 1. Without zones the answer is 1, not a division by zero.
TEST(PegLayout, AnglersPerPegAndLabels) {
  const std::vector<std::string> sixZones = {"A", "B", "C", "D", "E", "F"};
  EXPECT_EQ(anglersPerPeg(layoutRules(sixZones, 12, 3, {})), 2);
  EXPECT_EQ(anglersPerPeg(layoutRules(sixZones, 6, 3, {})), 1);
  EXPECT_EQ(anglersPerPeg(layoutRules(sixZones, 11, 3, {})), 1);
  EXPECT_EQ(anglersPerPeg(layoutRules({}, 12, 3, {})), 1);

  struct Case {
    std::string zone;
    int peg;
    int side;
    int perPeg;
    std::string label;
  };
  // The side counts from 0 for L and 1 for R, and leaves no letter when a peg has one angler.
  const Case cases[] = {
      {"C", 4, 0, 1, "C4"}, {"C", 4, 0, 2, "C4L"}, {"C", 4, 1, 2, "C4R"}, {"AB", 12, 1, 2, "AB12R"},
  };
  for (const auto& c : cases) EXPECT_EQ(pegLabel(c.zone, c.peg, c.side, c.perPeg), c.label);
}

TEST(PegLayout, FillerLabels) {
  struct Case {
    int subZone;
    int filler;
    int side;
    int perPeg;
    std::string label;
  };
  // The filler index counts from 0, but the label shows a number from the second filler on: index
  // 1 becomes "-2". The side letter comes last, after that number.
  const Case cases[] = {
      {2, 0, 0, 1, "x@B2"},   {2, 1, 0, 1, "x@B2-2"}, {2, 2, 0, 1, "x@B2-3"},
      {2, 0, 0, 2, "x@B2L"},  {2, 0, 1, 2, "x@B2R"},  {3, 1, 1, 2, "x@B3-2R"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fillerLabel("B", c.subZone, c.filler, c.side, c.perPeg), c.label);
}

TEST(PegLayout, PegNumberAndSide) {
  struct Case {
    std::string zone;
    std::string label;
    int number;
    int side;
  };
  // The zone is cut off first, so a minus sign right behind it belongs to the number, and a label
  // without digits reads as 0. Saturation is symmetric: the lower bound is -INT_MAX, not INT_MIN.
  const Case cases[] = {
      {"B", "B12R", 12, 1},
      {"B", "B7", 7, 0},
      {"B", "B7L", 7, 0},
      {"AB", "AB3R", 3, 1},
      {"B", "B0", 0, 0},
      {"B", "B-3", -3, 0},
      {"B", "B", 0, 0},
      {"B", "Bx", 0, 0},
      // A label that does not start with its zone is read after its leading non-digits.
      {"C", "B5", 5, 0},
      {"B", "x@B2", 2, 0},
      // Absurd numbers saturate rather than overflow.
      {"A", "A99999999999999999999999", INT_MAX, 0},
      {"A", "A-99999999999999999999999", -INT_MAX, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pegNumber(c.zone, c.label), c.number) << c.label;
    EXPECT_EQ(pegSideIndex(c.label), c.side) << c.label;
  }
}

// Builds fully occupied pegs. Pegs count from 1 and sides from 0, so prefix "a" gives "a1s0",
// "a1s1", "a2s0" and so on.
std::vector<PegSides> pegsOf(int count, int perPeg, const std::string& prefix) {
  std::vector<PegSides> pegs;
  for (int p = 1; p <= count; ++p) {
    PegSides sides;
    for (int s = 0; s < perPeg; ++s) sides.push_back(prefix + std::to_string(p) + "s" + std::to_string(s));
    pegs.push_back(sides);
  }
  return pegs;
}

// Peg labels with filler sources, per sub-zone.
std::vector<std::string> labels(const std::vector<SubZone>& subZones) {
  std::vector<std::string> out;
  for (const auto& subZone : subZones) {
    std::string line = subZone.zone + std::to_string(subZone.index) + ":";
    for (const auto& slot : subZone.slots) {
      line += " " + slot.peg;
      // A filler without a source peg would show as "?" and fail the comparison instead of reading
      // an empty optional.
      if (slot.kind == SlotKind::Filler) line += ">" + slot.sourcePeg.value_or("?");
    }
    out.push_back(line);
  }
  return out;
}

// Sixteen pegs split into 6, 5 and 5. The two short sub-zones get one filler each, which repeats
// the last peg of the sub-zone before: B6 for B2 and B11 for B3. With two anglers per peg the
// filler takes two slots, each pointing at the same side of the repeated peg. With FewerPegs the
// short sub-zones stay short.
TEST(PegLayout, LayoutZoneNumbersOnAndPadsShortSubZones) {
  const auto one = layoutRules({"B"}, 1, 1, {0});
  const auto two = layoutRules({"B"}, 2, 1, {0});
  const auto fewer = layoutRules({"B"}, 1, 1, {0}, 7, ShortSubZone::FewerPegs);

  EXPECT_EQ(labels(layoutZone(one, "B", pegsOf(16, 1, "a"))),
            (std::vector<std::string>{"B1: B1 B2 B3 B4 B5 B6", "B2: B7 B8 B9 B10 B11 x@B2>B6",
                                      "B3: B12 B13 B14 B15 B16 x@B3>B11"}));
  EXPECT_EQ(labels(layoutZone(two, "B", pegsOf(16, 2, "a"))),
            (std::vector<std::string>{
                "B1: B1L B1R B2L B2R B3L B3R B4L B4R B5L B5R B6L B6R",
                "B2: B7L B7R B8L B8R B9L B9R B10L B10R B11L B11R x@B2L>B6L x@B2R>B6R",
                "B3: B12L B12R B13L B13R B14L B14R B15L B15R B16L B16R x@B3L>B11L x@B3R>B11R"}));
  EXPECT_EQ(labels(layoutZone(fewer, "B", pegsOf(16, 1, "a"))),
            (std::vector<std::string>{"B1: B1 B2 B3 B4 B5 B6", "B2: B7 B8 B9 B10 B11",
                                      "B3: B12 B13 B14 B15 B16"}));
  EXPECT_TRUE(layoutZone(one, "B", {}).empty());
}

TEST(PegLayout, LayoutZoneSlotsFollowThePegs) {
  // Two anglers per peg: a peg with one angler leaves its R side empty; an empty peg repeated by
  // a filler is still repeated.
  const auto rules = layoutRules({"A"}, 2, 1, {0}, 2);
  // At two pegs per sub-zone these three split into 2 and 1, so the second sub-zone holds the
  // empty peg A3 and then a filler for A2. The filler comes from the position of the peg, not from
  // who sits there.
  const std::vector<PegSides> pegs = {{"a1", std::nullopt}, {"a2", "a3"}, {std::nullopt, std::nullopt}};
  const auto subZones = layoutZone(rules, "A", pegs);
  ASSERT_EQ(subZones.size(), 2u);
  CompetitionDay day;
  day.subZones = subZones;
  EXPECT_EQ(test::slotLine(day),
            "A1L=a1 A1R=- A2L=a2 A2R=a3 | A3L=- A3R=- x@A2L=>A2L x@A2R=>A2R");
  // Slot 2 follows the two sides of A3 and is the L side of the filler. The stored form depends on
  // the kind of slot: a filler has a source peg but no angler, and an empty slot has neither.
  EXPECT_EQ(toJsonText(subZones[1].slots[2].toJson()),
            R"({"kind":"filler","peg":"x@A2L","sourcePeg":"A2L"})");
  EXPECT_EQ(toJsonText(subZones[0].slots[0].toJson()),
            R"({"kind":"angler","peg":"A1L","anglerId":"a1"})");
  EXPECT_EQ(toJsonText(subZones[0].slots[1].toJson()), R"({"kind":"empty","peg":"A1R"})");
}

TEST(PegLayout, DamagedSubZoneSizesStillLayOut) {
  // Not a number reads as 0; 0 and negative sizes give one peg per sub-zone and no fillers.
  for (const char* size : {"0", "-4", "\"seven\"", "null"}) {
    // One zone and one angler per team give one angler per peg, so the labels carry no side
    // letter.
    const auto rules = RuleSet::fromJson(parseJson(
        std::string(R"({"structure":{"zones":["A"],"anglersPerTeam":1,"maxSubZoneSize":)") + size +
        "}}"));
    const auto subZones = layoutZone(rules, "A", pegsOf(3, 1, "a"));
    EXPECT_EQ(labels(subZones), (std::vector<std::string>{"A1: A1", "A2: A2", "A3: A3"})) << size;
  }
}

TEST(ZoneRotation, OffsetsWrapBothWays) {
  const std::vector<std::string> zones = {"A", "B", "C", "D", "E", "F"};
  // Offsets count for day 1 onward and are taken modulo the six zones, with negative results
  // brought back into range: A with -1 becomes F, and F with 2 is index 7, which is B.
  const auto rules = layoutRules(zones, 6, 4, {-1, 5, 2, INT_MIN});
  struct Case {
    std::string start;
    int day;
    std::string zone;
  };
  const Case cases[] = {
      {"A", 1, "F"}, {"A", 2, "F"}, {"B", 1, "A"}, {"F", 3, "B"},
      // INT_MIN is -2 modulo 6.
      {"A", 4, "E"},
      // Beyond the rotation list, and day 0, keep the start zone.
      {"C", 5, "C"}, {"C", 0, "C"},
      // A start zone that is not a zone comes back unchanged.
      {"Z", 1, "Z"}, {"", 2, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(zoneOnDay(rules, c.start, c.day), c.zone) << c.start << c.day;

  // The reverse subtracts the day's offset: F less -1 is index 6, which wraps to A. An unknown
  // zone passes through here as well.
  EXPECT_EQ(zoneBeforeRotation(rules, "F", 1), "A");
  EXPECT_EQ(zoneBeforeRotation(rules, "Z", 1), "Z");
  // An empty zone list must be caught before the modulo, which would otherwise divide by zero.
  EXPECT_EQ(zoneOnDay(layoutRules({}, 0, 1, {3}), "A", 1), "A");
}

// The entries 1.5 and "x" count as 0 but keep their places in the list, so the valid offset 1
// still belongs to day 3.
TEST(ZoneRotation, NonWholeOffsetReadsAsNoMove) {
  const auto rules = RuleSet::fromJson(
      parseJson(R"({"structure":{"days":3,"zones":["A","B","C"],"rotation":[1.5,"x",1]}})"));
  EXPECT_EQ(rotationZones(rules), (std::vector<std::string>{"A", "A", "B"}));
}

// The list follows the starters of the first zone through the days of the competition, not through
// the rotation list: with four days and two offsets, days 3 and 4 fall back to A.
TEST(ZoneRotation, RotationZonesAndTheirReverse) {
  const std::vector<std::string> zones = {"A", "B", "C", "D", "E", "F"};
  EXPECT_EQ(rotationZones(layoutRules(zones, 6, 3, {0, 2, 4})),
            (std::vector<std::string>{"A", "C", "E"}));
  EXPECT_EQ(rotationZones(layoutRules(zones, 6, 4, {0, 2})),
            (std::vector<std::string>{"A", "C", "A", "A"}));
  EXPECT_TRUE(rotationZones(layoutRules({}, 6, 3, {0, 2, 4})).empty());

  // The anglers of A on day 1 fish D on day 2 with rotation 0, 3.
  const auto rules = layoutRules(zones, 6, 2, {0, 3});
  EXPECT_EQ(zoneBeforeRotation(rules, "D", 2), "A");
  // Going from a zone on one day to the same anglers' zone on another day takes two steps, back to
  // the start zone with the first day's offset and forward with the second's.
  EXPECT_EQ(zoneOnDay(rules, zoneBeforeRotation(rules, "A", 1), 2), "D");
}

}  // namespace
}  // namespace kelvora
