// The published results document and the slug of the public page.
#include "data/publish/published_results.h"

#include "core/model/competition.h"
#include "core/scoring/competition_results.h"
#include "support/scoring_builders.h"

#include <gtest/gtest.h>

namespace kelvora {
namespace {

using namespace kelvora::test;

PublishInfo published(std::string slug) {
  PublishInfo info;
  info.slug = std::move(slug);
  info.publishedAt = "2025-04-06T10:00:00.000Z";
  return info;
}

// Accents are stripped, letters become lower case, each run of other characters becomes one
// hyphen, and hyphens at the ends go. "Dames & Meesters: Dag 1" thus gives dames-meesters-dag-1,
// with " & " and ": " each reduced to a single hyphen. If nothing is left, the slug is
// "kompetisie".
TEST(Slugify, MakesAnAddressSafeName) {
  struct Case {
    const char* text;
    const char* slug;
  };
  // Two of the literals are split in the middle on purpose. A hex escape takes in all hex digits
  // that follow, so the "e" after \x9F and the "C" after \xA3 would otherwise become part of the
  // escape.
  const Case cases[] = {
      {"Vaal Oewer Kampioenskap 2025", "vaal-oewer-kampioenskap-2025"},
      {"Dames & Meesters: Dag 1", "dames-meesters-dag-1"},
      {"\xC3\x8Blla se Beker", "ella-se-beker"},                 // Ëlla: the accent goes
      {"E\xCC\x81\xC3\xA7\xC3\xB1 \xC3\x85s", "ecn-as"},        // already decomposed, and composed
      {"  --Kaap!! ", "kaap"},
      {".,;:!?", "kompetisie"},
      {"", "kompetisie"},
      {"\xE6\x9D\xB1\xE4\xBA\xAC", "kompetisie"},               // no Latin letters at all
      {"Stra\xC3\x9F" "e 1", "stra-e-1"},                       // ß has no decomposition
      {"Team\xF0\x9F\x8E\xA3" "Cup", "team-cup"},               // a character beyond 16 bits
      {"abcdefghij", "abcdefghij"},
  };
  for (const Case& c : cases) EXPECT_EQ(slugify(c.text), c.slug) << c.text;

  const std::string seventy(70, 'a');
  // Slugs end at 60 characters. In the case below, 59 letters and a hyphen fill those 60 places,
  // and dropping the hyphen leaves 59.
  EXPECT_EQ(slugify(seventy), std::string(60, 'a'));
  // The cut falls just after a hyphen, which then goes too.
  EXPECT_EQ(slugify(std::string(59, 'a') + " bbb"), std::string(59, 'a'));
}

TEST(PublishSlug, FromTheNameAndIdUntilPublished) {
  CompetitionRecord record;
  record.name = "Vaal Oewer 2025";
  record.id = "1a2b-3c4d-5e6f-7a8b";
  // The suffix is the id without its hyphens, cut to eight characters: 1a2b-3c4d-5e6f-7a8b gives
  // 1a2b3c4d.
  EXPECT_EQ(publishSlug(record), "vaal-oewer-2025-1a2b3c4d");
  record.id = "ab-c";
  // An id with fewer than eight characters is used whole, without padding.
  EXPECT_EQ(publishSlug(record), "vaal-oewer-2025-abc");

  // Once published the stored slug stays, whatever the name becomes.
  record.competition.publish = published("vaal-oewer-2025-1a2b3c4d");
  record.name = "Renamed";
  EXPECT_EQ(publishSlug(record), "vaal-oewer-2025-1a2b3c4d");
}

// Builds a record and a set of results by hand. The results are not computed from the record, so
// they can hold ties, unknown ids and awkward fractions that test the document builder alone.
// Nearly every value here reappears in the expected text of the first test, so a change on one
// side needs the same change on the other.
class PublishedResultsTest : public ::testing::Test {
 protected:
  PublishedResultsTest() {
    record.id = "0f1e2d3c-aaaa-bbbb-cccc-000000000000";
    record.name = "Vaal Oewer";
    record.updatedAt = "2025-04-06T10:00:00.000Z";
    record.rules.name = "TREVAN Seniors";
    record.rules.team.bonus.label = "PoC bonus";
    record.rules.catchRules.weightDecimals = 3;
    // This list decides which zones the published draw shows and in which order, whatever order
    // the days store them in.
    record.rules.structure.zones = {"A", "B", "C"};

    Competition& c = record.competition;
    c.name = "Vaal Oewer";
    c.venue = "Vaaldam";
    c.dates = "5-7 April 2025";
    Team alpha = makeTeam("t1");
    alpha.name = "Alpha";
    Team beta = makeTeam("t2");
    beta.name = "Beta";
    c.teams = {alpha, beta};
    Angler ann = makeAngler("a1", "t1", "A");
    ann.name = "Ann";
    Angler ben = makeAngler("a2", "t2", "B");
    ben.name = "Ben";
    Angler cas = makeAngler("a3", "t2", "B");
    cas.name = "Cas";
    c.anglers = {ann, ben, cas};

    // Day 1 is drawn (stored zone order B, A; a zone the rules no longer list), day 2 is not,
    // day 3 has a sub-zone without slots.
    CompetitionDay day1 = makeDay(
        1, {makeSubZone("B", 1, {anglerSlot("B1", "a1"), fillerSlot("x@B2", "A3")}),
            makeSubZone("A", 1, {emptySlot("A1"), anglerSlot("A2", "ghost")}),
            makeSubZone("A", 2, {anglerSlot("A3", "a3")}),
            makeSubZone("Z", 1, {anglerSlot("Z1", "a2")})});
    // This catch makes day 1 the only entry in daysWithResults. Day 2 has a catch as well, but one
    // of zeros, which does not count.
    day1.catches.set("a1", makeCatch(0, 0.5));
    CompetitionDay day2 = makeDay(2);
    day2.catches.set("a1", makeCatch(0, 0));
    CompetitionDay day3 = makeDay(3, {makeSubZone("C", 1, {})});
    // In the expected draw, zone A comes before B and its two sub-zones merge into one list of
    // pegs. Zone Z is missing, and so is the whole of day 2, while day 3 stays with an empty zone
    // list. The slot of the unknown angler "ghost" looks just like the empty one.
    c.days = {day1, day2, day3};

    // Listed out of order to test the sorting: t2 comes first, then t1 and zz. The id zz matches
    // no team, so its name is empty. The fractions test rounding to three decimals, where a half
    // goes upwards: 2.0625 becomes 2.063 and -0.0025 becomes -0.002.
    results.teams = {
        team("t1", 2, 5, 12.3456, -0.0025, {{1, 2.0625, 2}}),
        team("t2", 1, 7, 20, 9.99949, {{1, 1, 1}}),
        team("zz", 2, 0, 0, 0, {}),  // ties with t1 and keeps its place after it
    };
    AnglerResult a1;
    a1.anglerId = "a1";
    a1.teamId = "t1";
    a1.fished = true;
    // Ann's second day has no peg, no points and no averaging, and goes out with both peg and
    // points as null.
    a1.days = {dayResult(1, "B1", 3.0004), dayResult(2, std::nullopt, 0)};
    a1.totalFish = 4;
    a1.totalWeightKg = 0.5;
    a1.totalPoints = 3.0004;
    a1.position = 2;
    AnglerResult a2;  // did not fish: left out
    a2.anglerId = "a2";
    a2.teamId = "t2";
    a2.position = 3;
    // No teamId is set, so the ranking shows an empty team for Cas. The draw still says "Beta",
    // because there the team comes from the competition's own angler.
    AnglerResult a3;
    a3.anglerId = "a3";
    a3.fished = true;
    a3.averaged = true;
    // An averaged day has no peg but keeps its points. The "averaged" key is written only where
    // the flag is true, both for the day and for the angler.
    AnglerDayResult averagedDay = dayResult(1, std::nullopt, 2.0625);
    averagedDay.averaged = true;
    a3.days = {averagedDay, dayResult(2, "A3", 4)};
    a3.totalFish = 9;
    a3.totalWeightKg = 1.0625;
    a3.totalPoints = 6.0625;
    a3.position = 1;
    // Stored with position 2 first; the document lists Cas, at position 1, before Ann.
    results.anglers = {a1, a2, a3};
  }

  // Each entry of days is {day, points, position}. An array has a single element type, so the day
  // number travels as a double and is cast back.
  static TeamResult team(std::string id, double position, double fish, double weight,
                         double points, const std::vector<std::array<double, 3>>& days) {
    TeamResult result;
    result.teamId = std::move(id);
    result.position = position;
    result.totalFish = fish;
    result.totalWeightKg = weight;
    result.totalPoints = points;
    for (const auto& [day, dayPoints, dayPosition] : days) {
      TeamDayResult d;
      d.day = static_cast<int>(day);
      d.points = dayPoints;
      d.position = dayPosition;
      result.days.push_back(d);
    }
    return result;
  }

  // Leaves averaged at its default; the one averaged day sets it afterwards. A peg of nullopt is
  // published as null.
  static AnglerDayResult dayResult(int day, std::optional<std::string> peg, double points) {
    AnglerDayResult result;
    result.day = day;
    result.peg = std::move(peg);
    result.points = points;
    return result;
  }

  CompetitionRecord record;
  CompetitionResults results;
};

TEST_F(PublishedResultsTest, TheWholeDocumentInItsKeyOrder) {
  // Compared as text, so the order of keys and the form of numbers count too. One line uses the
  // delimiter j because "x (A3)" contains a closing bracket followed by a quote, which would end
  // an ordinary raw string.
  const std::string expected =
      R"({"format":"kelvora-results","version":1,"slug":"vaal-oewer-0f1e2d3c","name":"Vaal Oewer",)"
      R"("venue":"Vaaldam","dates":"5-7 April 2025","rulesName":"TREVAN Seniors",)"
      R"("bonusLabel":"PoC bonus","weightDecimals":3,"updatedAt":"2025-04-06T10:00:00.000Z",)"
      R"("days":[1,2,3],"daysWithResults":[1],)"
      R"("teams":[)"
      R"({"position":1,"name":"Beta","days":[{"points":1,"position":1}],"fish":7,"weightKg":20,"points":9.999},)"
      R"({"position":2,"name":"Alpha","days":[{"points":2.063,"position":2}],"fish":5,"weightKg":12.346,"points":-0.002},)"
      R"({"position":2,"name":"","days":[],"fish":0,"weightKg":0,"points":0}],)"
      R"("anglers":[)"
      R"({"position":1,"name":"Cas","team":"","averaged":true,)"
      R"("days":[{"peg":null,"points":2.063,"averaged":true},{"peg":"A3","points":4}],)"
      R"("fish":9,"weightKg":1.063,"points":6.063},)"
      R"({"position":2,"name":"Ann","team":"Alpha",)"
      R"("days":[{"peg":"B1","points":3},{"peg":null,"points":null}],)"
      R"("fish":4,"weightKg":0.5,"points":3}],)"
      R"("draw":[{"day":1,"zones":[)"
      R"({"zone":"A","pegs":[{"peg":"A1","subZone":1,"team":"","angler":""},)"
      R"({"peg":"A2","subZone":1,"team":"","angler":""},)"
      R"({"peg":"A3","subZone":2,"team":"Beta","angler":"Cas"}]},)"
      R"({"zone":"B","pegs":[{"peg":"B1","subZone":1,"team":"Alpha","angler":"Ann"},)"
      R"j({"peg":"x (A3)","subZone":1,"team":"","angler":"","filler":true}]}]},)j"
      R"({"day":3,"zones":[]}]})";
  EXPECT_EQ(toJsonText(buildPublishedResults(record, results)), expected);
}

TEST_F(PublishedResultsTest, AnEmptyVenueOrDatesIsLeftOut) {
  struct Case {
    std::optional<std::string> venue;
    std::optional<std::string> dates;
    bool hasVenue;
    bool hasDates;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, false, false},
      {"", "", false, false},
      {"Vaaldam", "", true, false},
      {"", "5 April", false, true},
  };
  for (const Case& c : cases) {
    record.competition.venue = c.venue;
    record.competition.dates = c.dates;
    const Json document = buildPublishedResults(record, results);
    EXPECT_EQ(document.contains("venue"), c.hasVenue);
    EXPECT_EQ(document.contains("dates"), c.hasDates);
    // Leaving out the optional fields must not disturb the order of the rest: "format" is still
    // the first key.
    EXPECT_EQ(document.begin().key(), "format");
  }
}

TEST_F(PublishedResultsTest, ThePublishedSlugAndNameGoOut) {
  // The stored slug wins although a new one would begin with second-name. The name, in contrast,
  // is always the record's current one, and not the competition's "Vaal Oewer".
  record.competition.publish = published("first-name-0f1e2d3c");
  record.name = "Second Name";
  const Json document = buildPublishedResults(record, results);
  EXPECT_EQ(document["slug"], "first-name-0f1e2d3c");
  EXPECT_EQ(document["name"], "Second Name");
}

}  // namespace
}  // namespace kelvora
