/*
 * Runs placeSubZone on small days built in memory and compares the positions and zone points of
 * the slots it returns. Sector builds one sub-zone and gets its results back in peg order, so the
 * expected lists read slot by slot; tests that need two sub-zones or two-sided pegs build the day
 * by hand. Under bankRules a place scores descending, as slots + 1 - position, while under
 * weightOnlyAscending a placed slot scores its own position. Sector places afresh at every call,
 * so a test can change its day or anglers in between.
 */
#include "core/scoring/sub_zone_placing.h"

#include "support/scoring_builders.h"
#include "support/scoring_fixtures.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kelvora {
namespace {

using test::anglerSlot;
using test::emptySlot;
using test::fillerSlot;
using test::makeCatch;

// A sub-zone "A" of angler slots a1, a2, ... with the given catches (nullopt: none entered),
// then `empties` empty pegs.
struct Sector {
  CompetitionDay day = test::makeDay(1);
  Competition competition;

  // The first catch belongs to angler a1 of team t1 on peg A1, and so on. The empty pegs carry the
  // numbering on: five catches and one empty peg give A1 to A6.
  Sector(const std::vector<std::optional<Catch>>& catches, int empties) {
    std::vector<Slot> slots;
    for (std::size_t i = 0; i < catches.size(); ++i) {
      const std::string id = "a" + std::to_string(i + 1);
      slots.push_back(anglerSlot("A" + std::to_string(i + 1), id));
      competition.anglers.push_back(test::makeAngler(id, "t" + std::to_string(i + 1), "A"));
      // A nullopt leaves the angler without an entry in day.catches. That is a different input
      // from an entered catch of 0 fish and 0 kg, and the tests expect both to be treated as the
      // same blank.
      if (catches[i]) day.catches.set(id, *catches[i]);
    }
    for (int e = 0; e < empties; ++e)
      slots.push_back(emptySlot("A" + std::to_string(catches.size() + e + 1)));
    day.subZones.push_back(test::makeSubZone("A", 1, std::move(slots)));
  }

  std::vector<SlotResult> place(const RuleSet& rules) const {
    return placeSubZone(rules, day, day.subZones[0], competition.anglers);
  }
};

// An unplaced slot stays in the list as nullopt, so the indexes still match the slots.
std::vector<std::optional<double>> positionsOf(const std::vector<SlotResult>& slots) {
  std::vector<std::optional<double>> out;
  for (const SlotResult& slot : slots) out.push_back(slot.position);
  return out;
}

std::vector<double> zonePointsOf(const std::vector<SlotResult>& slots) {
  std::vector<double> out;
  for (const SlotResult& slot : slots) out.push_back(slot.zonePoints);
  return out;
}

RuleSet weightOnlyAscending(BlankCatch blank) {
  RuleSet rules = test::feederRules();  // weight only, ascending, tie-breaker weight, averaged
  rules.zonePlacing.blankCatch = blank;
  return rules;
}

const std::nullopt_t none = std::nullopt;

TEST(SubZonePlacing, DescendingPlacesAndBlanks) {
  // Adjusted points 50, 30, 30, 0, 0 and an empty peg.
  const Sector sector({makeCatch(3, 2), makeCatch(2, 1), makeCatch(2, 1), makeCatch(0, 0), none},
                      1);
  struct Case {
    BlankCatch blank;
    EqualPositions equal;
    std::vector<std::optional<double>> positions;
    std::vector<double> zonePoints;
  };
  // Six slots count, the empty peg included, so first place scores 6 + 1 - 1 = 6. The two catches
  // of 30 share place 2 for 5 points, or average places 2 and 3 to 2.5 for 4.5 points. Blanks get
  // no position under either blank rule, but LastPlace still pays them the 1 point of place 6.
  const Case cases[] = {
      {BlankCatch::Zero, EqualPositions::Shared, {1, 2, 2, none, none, none}, {6, 5, 5, 0, 0, 0}},
      {BlankCatch::LastPlace, EqualPositions::Shared, {1, 2, 2, none, none, none},
       {6, 5, 5, 1, 1, 1}},
      {BlankCatch::Zero, EqualPositions::Averaged, {1, 2.5, 2.5, none, none, none},
       {6, 4.5, 4.5, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    RuleSet rules = test::bankRules();
    rules.zonePlacing.blankCatch = c.blank;
    rules.zonePlacing.equalPositions = c.equal;
    const auto slots = sector.place(rules);
    EXPECT_EQ(positionsOf(slots), c.positions);
    EXPECT_EQ(zonePointsOf(slots), c.zonePoints);
  }
}

TEST(SubZonePlacing, AscendingBlanksUnderEveryRule) {
  // The two catches of 3 kg differ in fish (2 and 3) and still tie, because these rules look at
  // weight alone.
  const Sector sector({makeCatch(4, 5), makeCatch(2, 3), makeCatch(3, 3), makeCatch(1, 1),
                       makeCatch(0, 0), none},
                      0);
  struct Case {
    BlankCatch blank;
    double blankPoints;
  };
  // Places 5 and 6 are left open by the two blanks: last place plus one gives 7, the average of
  // the open places (5 + 6) / 2 = 5.5, and last place 6.
  for (const Case& c : {Case{BlankCatch::LastPlacePlusOne, 7}, Case{BlankCatch::AverageUnplaced, 5.5},
                        Case{BlankCatch::LastPlace, 6}, Case{BlankCatch::Zero, 0}}) {
    const auto slots = sector.place(weightOnlyAscending(c.blank));
    EXPECT_EQ(positionsOf(slots), (std::vector<std::optional<double>>{1, 2.5, 2.5, 4, none, none}));
    EXPECT_EQ(zonePointsOf(slots), (std::vector<double>{1, 2.5, 2.5, 4, c.blankPoints, c.blankPoints}));
  }
  // One slot left unplaced takes the last place.
  const Sector oneBlank({makeCatch(1, 2), makeCatch(1, 1), none}, 0);
  EXPECT_EQ(zonePointsOf(oneBlank.place(weightOnlyAscending(BlankCatch::AverageUnplaced))),
            (std::vector<double>{1, 2, 3}));
}

TEST(SubZonePlacing, FishWithoutPointsArePlaced) {
  // Two fish weighing 0 kg earn no points under weight-only rules, yet the angler is placed. A
  // score of 0 is therefore not what makes a blank.
  const Sector sector({makeCatch(2, 0), none}, 0);
  const auto slots = sector.place(weightOnlyAscending(BlankCatch::LastPlacePlusOne));
  EXPECT_EQ(positionsOf(slots), (std::vector<std::optional<double>>{1, none}));
}

TEST(SubZonePlacing, NoiseDoesNotDecideAPlaceTheTieBreakersDo) {
  // 10 * 1.06 and 10 + 10 * 0.06 differ in the last bit; the fish count must decide.
  const Sector sector({makeCatch(0, 1.06), makeCatch(1, 0.06)}, 0);
  RuleSet rules = test::bankRules();
  auto slots = sector.place(rules);
  // Both catches come to 10.6 points, so the tie-breaker ranks a2, with one fish, ahead of a1,
  // with none.
  EXPECT_EQ(positionsOf(slots), (std::vector<std::optional<double>>{2, 1}));
  EXPECT_EQ(slots[0].catchPoints, 0 * 10 + 1.06 * 10);  // figures stay as computed

  // Breaking the tie by the points themselves must not bring the last-bit difference back in, so
  // the two stay level.
  rules.zonePlacing.tieBreakers = {ZoneTieBreaker::AdjustedCatchPoints};
  slots = sector.place(rules);
  EXPECT_EQ(positionsOf(slots), (std::vector<std::optional<double>>{1, 1}));
}

TEST(SubZonePlacing, ADisqualifiedAnglerStillPushesOthersDownOnlyUnderAscending) {
  Sector sector({makeCatch(3, 5), makeCatch(2, 3), makeCatch(1, 2)}, 0);
  // disqualified is an optional map, so it has to be created before an entry can be set.
  sector.day.disqualified.emplace();
  sector.day.disqualified->set("a1", true);

  auto slots = sector.place(weightOnlyAscending(BlankCatch::LastPlacePlusOne));
  // The disqualified a1 holds on to position 1, so nobody moves up, but he is charged 3 slots + 1
  // = 4 points.
  EXPECT_EQ(positionsOf(slots), (std::vector<std::optional<double>>{1, 2, 3}));
  EXPECT_EQ(zonePointsOf(slots), (std::vector<double>{4, 2, 3}));
  EXPECT_EQ(slots[0].weightKg, 0);
  EXPECT_EQ(slots[0].catchPoints, 0);

  // Under descending he loses his position and the others move up. His slot still counts towards
  // the three, so the new first place scores 3 + 1 - 1 = 3.
  slots = sector.place(test::bankRules());
  EXPECT_EQ(positionsOf(slots), (std::vector<std::optional<double>>{none, 1, 2}));
  EXPECT_EQ(zonePointsOf(slots), (std::vector<double>{0, 3, 2}));
}

TEST(SubZonePlacing, FillersRepeatTheirSourcePeg) {
  RuleSet rules = test::bankRules();
  rules.handicaps.helperRating.set("2", -0.1);
  CompetitionDay day = test::makeDay(1);
  Competition competition;
  for (const char* id : {"a1", "a2", "a3"}) competition.anglers.push_back(test::makeAngler(id, "t", "A"));
  competition.anglers[0].helperRating = 2;
  day.catches.set("a1", makeCatch(3, 2));  // 50 points
  day.catches.set("a2", makeCatch(1, 1));  // 20 points
  day.catches.set("a3", makeCatch(4, 4));  // 80 points, disqualified
  day.disqualified.emplace();
  day.disqualified->set("a3", true);
  // Each filler names the peg it repeats: A1 is a1's peg in the other sub-zone, A9 is that of the
  // disqualified a3, and no slot carries the label A7.
  day.subZones = {test::makeSubZone("A", 1, {anglerSlot("A1", "a1"), anglerSlot("A9", "a3")}),
                  test::makeSubZone("A", 2,
                                    {anglerSlot("A2", "a2"), fillerSlot("x@A2", "A1"),
                                     fillerSlot("x@A2-2", "A9"), fillerSlot("x@A2-3", "A7")})};
  const std::vector<Angler>& anglers = competition.anglers;

  auto slots = placeSubZone(rules, day, day.subZones[1], anglers);
  // The filler repeating A1 beats a2 and pushes him down; its points belong to nobody.
  EXPECT_EQ(positionsOf(slots), (std::vector<std::optional<double>>{2, 1, none, none}));
  // With four slots, first place is worth 4 and goes to the filler's 50 points; a2's own 20 points
  // take second for 3. The fillers with nothing to repeat stay unplaced.
  EXPECT_EQ(zonePointsOf(slots), (std::vector<double>{3, 4, 0, 0}));
  EXPECT_EQ(slots[1].anglerId, std::nullopt);
  EXPECT_EQ(slots[1].teamId, std::nullopt);
  EXPECT_EQ(slots[1].handicap, 0);
  EXPECT_EQ(slots[1].adjustedCatchPoints, 50);

  // With the handicap kept, a1's helper rating of 2 takes 10% off the repeated 50 points and
  // leaves 45.
  rules.structure.fillerKeepsHandicap = true;
  slots = placeSubZone(rules, day, day.subZones[1], anglers);
  EXPECT_DOUBLE_EQ(slots[1].adjustedCatchPoints, 45);
  EXPECT_EQ(slots[2].adjustedCatchPoints, 0);  // a disqualified source: nothing repeated
}

TEST(SubZonePlacing, ACancelledDayScoresNothingButKeepsTheHandicap) {
  RuleSet rules = test::bankRules();
  rules.handicaps.helperRating.set("3", -0.09);
  Sector sector({test::makeGroupedCatch({{"yellowfish", 2, 1}, {"other", 1, 1}}), makeCatch(1, 1)},
                1);
  // The first angler is rated and his catch is grouped, so the loop below would meet groups, fish
  // and points if cancelling the day did not suppress them.
  sector.competition.anglers[0].helperRating = 3;
  sector.day.cancelled = true;
  const auto slots = sector.place(rules);
  for (const SlotResult& slot : slots) {
    EXPECT_EQ(slot.position, std::nullopt);
    EXPECT_EQ(slot.zonePoints, 0);
    EXPECT_EQ(slot.fish, 0);
    EXPECT_EQ(slot.adjustedCatchPoints, 0);
    EXPECT_FALSE(slot.groups);
  }
  EXPECT_EQ(slots[0].handicap, -0.09);
}

TEST(SubZonePlacing, BothSidesOfASharedPegAreSlots) {
  std::vector<Slot> slots;
  CompetitionDay day = test::makeDay(1);
  // Five pegs with two sides make ten slots. The fish count equals the peg number, so A5L and A5R
  // tie for the best catch with 5 * 10 + 1 * 10 = 60 points and share first place.
  for (int peg = 1; peg <= 5; ++peg) {
    for (const char* side : {"L", "R"}) {
      const std::string label = "A" + std::to_string(peg) + side;
      slots.push_back(anglerSlot(label, label));
      day.catches.set(label, makeCatch(peg, 1));
    }
  }
  day.subZones.push_back(test::makeSubZone("A", 1, std::move(slots)));
  // The angler list is empty on purpose: placing works from the catches of the day, and an id not
  // found in the list only leaves the team id unset.
  const auto results = placeSubZone(test::bankRules(), day, day.subZones[0], {});
  EXPECT_EQ(results.back().zonePoints, 10);  // N = 10, the best of ten
  EXPECT_EQ(results.back().teamId, std::nullopt);  // not an angler of the competition
  ASSERT_TRUE(results.front().groups == std::nullopt);
}

TEST(SubZonePlacing, ColumnsOfTheScoringCatchAreReported) {
  const Sector sector({test::makeGroupedCatch({{"yellowfish", 11, 4}, {"other", 2, 1}})}, 0);
  const auto slots = sector.place(test::bankRules());
  ASSERT_TRUE(slots[0].groups);
  // The yellowfish column has to be present with zeros, not left out. Of the 13 fish caught only
  // the 2 in the other column count, for 2 * 10 + 1 * 10 = 30 points.
  EXPECT_EQ(*findColumn(*slots[0].groups, "yellowfish"), (GroupTotals{0, 0}));
  EXPECT_EQ(slots[0].fish, 2);
  EXPECT_EQ(slots[0].catchPoints, 30);
}

}  // namespace
}  // namespace kelvora
