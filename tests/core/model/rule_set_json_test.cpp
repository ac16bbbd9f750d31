/*
 * Reads rule sets from JSON text and checks two sides of the result. The first test sends text
 * through RuleSet and back and expects the same bytes, even where values have the wrong type. The
 * second looks at the typed fields, where a missing or unreadable value has become a usable
 * fallback. A rule set therefore has to hold the stored value beside the typed one.
 */
#include "core/model/rule_set.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvora {
namespace {

// Written without spaces and in the order toJson writes the keys, because the round trip compares
// bytes; a key moved here makes that test fail.
const char* const kStoredRules =
    R"({"schemaVersion":1,"id":"x","name":"Club","version":"1","effectiveFrom":"2025-01-01",)"
    R"("facet":"carp","structure":{"days":2,"sessionsPerDay":1,"sessionHours":5,"anglersPerTeam":4,)"
    R"("reserves":0,"zones":["A","B"],"maxSubZoneSize":8,"shortSubZone":"fewerPegs","rotation":[0,1],)"
    R"("fillerKeepsHandicap":true,"draw":"feeder"},"catch":{"mode":"fishOnly","pointsPerFish":2,)"
    R"("pointsPerKg":0,"minQualifyingFishKg":0,"weightDecimals":2,"groups":[{"id":"g","name":"G",)"
    R"("maxFish":null}],"species":[{"name":"Karp","group":"g","weighed":true,"minLengthMm":300,)"
    R"("notes":"n"}]},"handicaps":{"helperRating":{"2":-0.05,"10":-0.15},"category":{}},)"
    R"("zonePlacing":{"scheme":"ascending","blankCatch":"averageUnplaced","tieBreakers":["weight",)"
    R"("fishCount"],"equalPositions":"averaged"},"individual":{"penaltyFloorZero":false,)"
    R"("standardPenalty":"teamsInZone","tieBreakers":[],"equalPositions":"shared","everyDayFirst":false},)"
    R"("team":{"countBest":3,"bonus":{"label":"POC","points":"numberOfTeams"},"tieBreakers":["bestAngler"],)"
    R"("overallTieBreakers":[],"dayEqualPositions":"averaged","overallEqualPositions":"shared",)"
    R"("missingAngler":"numberOfTeamsPlusOne"},"medals":{"enabled":true,"rankBy":"totalFish",)"
    R"("tableOrder":"points"}})";

TEST(RuleSetJson, StoredRulesComeBackByteForByte) {
  // Known keys in declared order, then unknown ones (such as the obsolete subZoneSize).
  const std::string texts[] = {
      kStoredRules,
      // Wrong shapes and unknown values are kept as they stand.
      R"({"schemaVersion":"1","name":5,"facet":"ice","structure":{"days":"3","zones":"ABC",)"
      R"("rotation":[0,2.5,"x"],"draw":"lottery","subZoneSize":5},"catch":{"mode":"byLength",)"
      R"("groups":[1,{"id":"a"}]},"handicaps":{"helperRating":{"1":"half"},"extra":{"1":0.1}},)"
      R"("zonePlacing":{"tieBreakers":["weight","luck"]},"individual":{"standardPenalty":"five"},)"
      R"("team":{"countBest":2.5,"bonus":[]},"medals":null,"futureKey":[1]})",
  };
  for (const auto& text : texts) {
    // Days stored as the text "3" must come back as "3", though such days read as 0 in the typed
    // field.
    EXPECT_EQ(toJsonText(RuleSet::fromJson(parseJson(text)).toJson()), text);
  }
}

TEST(RuleSetJson, TypedViewReadsDefaultsAndSafeFallbacks) {
  const auto rules = RuleSet::fromJson(parseJson(kStoredRules));
  EXPECT_EQ(rules.structure.drawMethod(), DrawMethod::Feeder);
  EXPECT_EQ(rules.catchRules.mode, CatchMode::FishOnly);
  EXPECT_TRUE(rules.individual.standardPenalty.teamsInZone);
  EXPECT_TRUE(rules.team.bonus.points.numberOfTeams);
  EXPECT_EQ(rules.team.countBest, 3);
  // The stored list is empty, which counts as given, so the day's tie-breakers don't step in. They
  // do for the bare set below, which has no overallTieBreakers.
  EXPECT_TRUE(rules.team.overallTieBreakersOrDay().empty());
  EXPECT_TRUE(rules.medalsEnabled());
  // Ratings are looked up by exact key: 10 is in the table, while 3 lies between the entries 2 and
  // 10 and gives 0, not a value in between.
  EXPECT_EQ(handicapTableFraction(rules.handicaps.helperRating, 10), -0.15);
  EXPECT_EQ(handicapTableFraction(rules.handicaps.helperRating, 3), 0);

  // Missing options take their documented meaning.
  const auto bare = RuleSet::fromJson(parseJson(
      R"({"structure":{"rotation":[0,2]},"team":{"tieBreakers":["totalFish"]},"individual":{}})"));
  EXPECT_EQ(bare.structure.drawMethod(), DrawMethod::Bank);
  EXPECT_EQ(bare.team.overallTieBreakersOrDay(), std::vector{TeamTieBreaker::TotalFish});
  EXPECT_FALSE(bare.medalsEnabled());
  EXPECT_FALSE(bare.individual.anglersWhoMissADayLast());
  // Days count from 1: day 2 takes the second entry, and day 3, past the end of the list, gets 0.
  EXPECT_EQ(bare.structure.rotationOffset(2), 2);
  EXPECT_EQ(bare.structure.rotationOffset(3), 0);

  const auto odd =
      RuleSet::fromJson(parseJson(R"({"structure":{"days":"3","rotation":[1,"x",2.5]}})"));
  EXPECT_EQ(odd.structure.days, 0);
  // Unreadable entries become 0 in place, so later days keep their position.
  EXPECT_EQ(odd.structure.rotation, (std::vector{1, 0, 0}));
}

}  // namespace
}  // namespace kelvora
