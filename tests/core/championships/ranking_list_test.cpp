/*
 * Follows a national ranking from one angler's day points to the finished list. First come the
 * parts: a percentage per championship, the window of years with the number of best years that
 * count, and the weight of one championship in another section's list. The remaining tests feed
 * whole records through nationalRankingList and check how years are chosen, cancelled years
 * filled, first-timers lifted, anglers matched and equal points placed. Championships are built by
 * held() and calledOff(), which differ just in the cancelled flag.
 */
#include "core/championships/ranking_list.h"

#include "support/championship_fixtures.h"
#include "support/scoring_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace kelvora {
namespace {

using test::AnglerPercent;
using test::ChampionshipInfo;

SlotResult slot(std::string zone, int subZone, SlotKind kind, std::optional<std::string> angler = {}) {
  SlotResult made;
  made.zone = std::move(zone);
  made.subZone = subZone;
  made.kind = kind;
  made.anglerId = std::move(angler);
  return made;
}

// One day: sub-zone A1 of `size` slots holding angler "a" (and a filler and an empty slot), with
// a second sub-zone beside it that must not count.
std::vector<SlotResult> daySlots(int size) {
  std::vector<SlotResult> slots = {slot("A", 1, SlotKind::Angler, "a"), slot("A", 1, SlotKind::Filler),
                                   slot("A", 1, SlotKind::Empty)};
  // The three fixed slots above are part of the size, so a size below 3 would still give a
  // sub-zone of three.
  for (int i = 3; i < size; ++i) slots.push_back(slot("A", 1, SlotKind::Angler, "other"));
  slots.push_back(slot("A", 2, SlotKind::Angler, "b"));
  slots.push_back(slot("B", 1, SlotKind::Angler, "c"));
  return slots;
}

// Descending points are taken as a share of the slots, fillers and empty ones included: 9 of 12
// gives 75. Ascending points count from the other end: 4 of 8 gives (8 - 4 + 1) / 8 = 62.5.
// Results are kept between 0 and 100; ascending 0 would otherwise come to 112.5. Cancelled days
// and days without a peg are left out of the mean altogether, so they do not pull it down. With no
// day left, or with averaged points, the angler has no percentage rather than 0.
TEST(RankingPercentages, FromTheDayPointsAndTheSubZoneSize) {
  struct Case {
    const char* what;
    PlacingScheme scheme;
    int size;
    std::vector<double> dayPoints;  // one day each; NaN: no peg that day
    std::vector<bool> cancelled;
    bool averaged;
    std::optional<double> expected;
  };
  const double noPeg = std::nan("");
  const Case cases[] = {
      {"descending: points 9 of 12 slots", PlacingScheme::Descending, 12, {9}, {false}, false, 75},
      {"ascending: points 4 of 8 slots", PlacingScheme::Ascending, 8, {4}, {false}, false, 62.5},
      {"descending: no points", PlacingScheme::Descending, 8, {0}, {false}, false, 0},
      {"descending: below none after a penalty", PlacingScheme::Descending, 8, {-1}, {false}, false, 0},
      {"ascending: points 0", PlacingScheme::Ascending, 8, {0}, {false}, false, 100},
      {"ascending: points above the slots", PlacingScheme::Ascending, 8, {9}, {false}, false, 0},
      {"the mean of the days", PlacingScheme::Descending, 10, {10, 5}, {false, false}, false, 75},
      {"a cancelled day adds nothing", PlacingScheme::Descending, 10, {10, 5}, {false, true}, false, 100},
      {"a day without a peg adds nothing", PlacingScheme::Descending, 10, {noPeg, 5}, {false, false}, false, 50},
      {"no counted day: none", PlacingScheme::Descending, 10, {noPeg}, {false}, false, std::nullopt},
      {"averaged points: none", PlacingScheme::Descending, 10, {10}, {false}, true, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RuleSet rules = test::bankRules();
    rules.zonePlacing.scheme = c.scheme;
    Competition competition;
    Angler angler;
    angler.id = "a";
    competition.anglers.push_back(angler);
    CompetitionResults results;
    AnglerResult result;
    result.anglerId = "a";
    result.averaged = c.averaged;
    for (std::size_t d = 0; d < c.dayPoints.size(); ++d) {
      CompetitionDay day;
      day.day = static_cast<int>(d) + 1;
      day.cancelled = c.cancelled[d];
      competition.days.push_back(day);
      // Slots are looked up by day number, which starts at 1, so this key must equal the day of
      // the matching AnglerDayResult.
      results.slots[day.day] = daySlots(c.size);
      AnglerDayResult dayResult;
      dayResult.day = day.day;
      // NaN never equals itself, so the marker has to be tested with isnan and not by comparison.
      if (!std::isnan(c.dayPoints[d])) {
        dayResult.peg = "A1";
        dayResult.points = c.dayPoints[d];
        result.fished = true;
      }
      result.days.push_back(dayResult);
    }
    results.anglers.push_back(result);
    const auto percentages = rankingPercentages(rules, results, competition);
    const auto found = percentages.find("a");
    // An angler missing from the map is turned into nullopt, which keeps "no percentage" apart
    // from a real 0.
    EXPECT_EQ(found == percentages.end() ? std::nullopt : std::optional<double>(found->second),
              c.expected);
  }
}

// The pair is the number of years looked at and how many of the best count: {4, 3} takes the best
// three of four. The first letter of the division decides, so "A&B" goes with A and "B&C" with B,
// and a missing or empty division is treated as A. An absent section falls back to a single year.
TEST(RankingWindowFor, BySectionAndDivisionLetter) {
  struct Case {
    std::optional<std::string_view> section;
    std::optional<std::string_view> division;
    RankingWindow expected;
  };
  const Case cases[] = {
      {"seniors", "A", {4, 3}},        {"seniors", std::nullopt, {4, 3}}, {"ladies", "", {4, 3}},
      {"masters", "A&B", {4, 3}},      {"seniors", "B", {3, 2}},         {"ladies", "B&C", {3, 2}},
      {"masters", "C", {1, 1}},        {"ladyMasters", "A", {4, 3}},     {"ladyMasters", "B", {1, 1}},
      {"juniors", "A", {3, 2}},        {"juniors", "B", {1, 1}},         {"veterans", "D", {3, 2}},
      {"disabled", std::nullopt, {3, 2}}, {"feeder", "A", {1, 1}},       {std::nullopt, "A", {1, 1}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(rankingWindowFor(c.section, c.division), c.expected)
        << c.section.value_or("-") << " " << c.division.value_or("-");
}

// Juniors B in the seniors list weigh 0.7 * 0.9 = 0.63, whereas "A&B" gets the full factor of A.
// The relation is one-way: seniors count fully towards masters, but masters weigh 0 in the seniors
// list. A championship without a section weighs 0 too.
TEST(RankingWeight, SectionFactorTimesDivisionFactor) {
  struct Case {
    std::optional<std::string> championship;
    std::optional<std::string> division;
    std::string list;
    double expected;
  };
  const Case cases[] = {
      {"seniors", "A", "seniors", 1},      {"seniors", std::nullopt, "seniors", 1},
      {"seniors", "B", "seniors", 0.9},    {"juniors", "B", "seniors", 0.63},
      {"juniors", "A&B", "seniors", 0.7},  {"seniors", "A", "masters", 1},
      {"ladies", "A", "ladyMasters", 1},   {"youngLadies", "A", "ladies", 0.7},
      {"juniors", "A", "ladies", 0.7},     {"masters", "A", "seniors", 0},
      {std::nullopt, "A", "seniors", 0},
  };
  for (const Case& c : cases) {
    Competition championship;
    championship.section = c.championship;
    championship.division = c.division;
    EXPECT_DOUBLE_EQ(rankingWeight(championship, c.list), c.expected)
        << c.championship.value_or("-") << " in " << c.list;
  }
}

ChampionshipInfo held(std::string name, std::string section, std::string division, int year) {
  ChampionshipInfo info;
  info.name = std::move(name);
  info.section = std::move(section);
  info.division = std::move(division);
  info.dates = std::to_string(year) + "-04-05";
  return info;
}

ChampionshipInfo calledOff(std::string name, std::string section, std::string division, int year) {
  ChampionshipInfo info = held(std::move(name), std::move(section), std::move(division), year);
  info.cancelled = true;
  return info;
}

// The compared part of a ranking entry. An unset firstTime is read as false, so the tests do not
// tell the two apart.
struct RankingLine {
  std::string name;
  double points;
  double position;
  bool firstTime = false;
  bool operator==(const RankingLine&) const = default;
};

std::ostream& operator<<(std::ostream& out, const RankingLine& line) {
  return out << line.name << " " << line.points << " @" << line.position
             << (line.firstTime ? " first time" : "");
}

std::vector<RankingLine> rankingLines(const std::vector<RankingEntry>& list) {
  std::vector<RankingLine> out;
  for (const RankingEntry& entry : list)
    out.push_back({entry.name, entry.points, entry.position, entry.firstTime.value_or(false)});
  return out;
}

// The window runs from 2025 back to 2022, newest first, so the 100 of 2021 is too old. The sum is
// divided by the three years that should count even though Jan has two, and a missing year
// therefore costs points. The result is rounded to two decimals.
TEST(NationalRankingList, TheBestYearsOfTheWindowOverTheirCount) {
  const std::vector<CompetitionRecord> records = {
      test::rankedChampionship(held("SA 2025", "seniors", "A", 2025), {{"Jan", 80}}),
      test::rankedChampionship(held("SA 2023", "seniors", "A", 2023), {{"Jan", 60}}),
      test::rankedChampionship(held("SA 2021", "seniors", "A", 2021), {{"Jan", 100}}),
      test::rankedChampionship(held("Klub 2024", "seniors", "A", 2024), {{"Jan", 100}}),
  };
  // The copy turns the 2024 event into a club competition. Had it counted, Jan would stand at (80
  // + 60 + 100) / 3 = 80.
  auto klub = records;
  klub[3].competition.level = "Klub";
  const auto list = nationalRankingList(klub, "seniors", "A", 2025);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].points, 46.67);  // (80 + 60 + 0) / 3
  EXPECT_EQ(list[0].years, (std::vector<std::optional<double>>{80, std::nullopt, 60, std::nullopt}));
  ASSERT_EQ(list[0].sources.size(), 2u);
  EXPECT_EQ(list[0].sources[1].competition, "SA 2023");
  EXPECT_EQ(list[0].sources[1].year, "2023");
}

// The choice is made after weighting: 90 * 0.7 = 63 and 75 * 0.9 = 67.5 both lose to the 70 at
// full weight. All three stay listed as sources, each with its unweighted percentage and its
// weight beside it.
TEST(NationalRankingList, AYearCountsItsBestWeightedChampionship) {
  const std::vector<CompetitionRecord> records = {
      test::rankedChampionship(held("Seniors", "seniors", "A", 2025), {{"Jan", 70}}),
      test::rankedChampionship(held("Juniors", "juniors", "A", 2025), {{"Jan", 90}}),
      test::rankedChampionship(held("Seniors B", "seniors", "B", 2025), {{"Jan", 75}}),
  };
  const auto list = nationalRankingList(records, "seniors", "A", 2025);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_DOUBLE_EQ(*list[0].years[0], 70);  // not 63, nor 67.5
  ASSERT_EQ(list[0].sources.size(), 3u);
  EXPECT_EQ(list[0].sources[1].percent, 90);
  EXPECT_DOUBLE_EQ(list[0].sources[1].weight, 0.7);
}

// In the first case 2024 is filled with the mean of 70 and 60, the best two of 2021 to 2023. The
// year 2021 lies outside the window yet may still serve for filling. The points are then (65 + 60
// + 70) / 3 = 65. A cancelled championship of another section or division letter fills nothing,
// which leaves (60 + 70) / 3 = 43.33.
TEST(NationalRankingList, ACancelledYearIsFilledFromTheBestTwoOfTheThreeBefore) {
  struct Case {
    const char* what;
    CompetitionRecord cancelled;
    std::optional<double> year2024;
    double points;
  };
  const std::vector<AnglerPercent> nobody = {};
  const Case cases[] = {
      {"the same section and division letter",
       test::rankedChampionship(calledOff("SA 2024", "seniors", "A&B", 2024), nobody), 65, 65},
      {"another division letter", test::rankedChampionship(calledOff("SA 2024", "seniors", "B", 2024), nobody),
       std::nullopt, 43.33},
      {"another section", test::rankedChampionship(calledOff("SA 2024", "masters", "A", 2024), nobody),
       std::nullopt, 43.33},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<CompetitionRecord> records = {
        test::rankedChampionship(held("SA 2021", "seniors", "A", 2021), {{"Jan", 50}}),
        test::rankedChampionship(held("SA 2022", "seniors", "A", 2022), {{"Jan", 70}}),
        test::rankedChampionship(held("SA 2023", "seniors", "A", 2023), {{"Jan", 60}}),
        c.cancelled,
    };
    const auto list = nationalRankingList(records, "seniors", "A", 2025);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].years[1], c.year2024);
    EXPECT_EQ(list[0].filled, (std::vector<bool>{false, c.year2024.has_value(), false, false}));
    EXPECT_EQ(list[0].points, c.points);
  }
}

// Old's 90 from 2020 could fill 2023, but without a result of his own inside the window he gets no
// line. The 90 in the cancelled record itself does not count either.
TEST(NationalRankingList, ACancelledYearNeverCreatesALine) {
  const std::vector<CompetitionRecord> records = {
      test::rankedChampionship(held("SA 2020", "seniors", "A", 2020), {{"Old", 90}}),
      test::rankedChampionship(calledOff("SA 2023", "seniors", "A", 2023), {{"Old", 90}}),
  };
  EXPECT_TRUE(nationalRankingList(records, "seniors", "A", 2025).empty());
}

// A juniors A championship counts here at its full 80, although this is the B list. Once cancelled
// it brings nobody in.
TEST(NationalRankingList, JuniorsBListTakesTheYearsJuniorsChampionships) {
  const auto cancelledA =
      test::rankedChampionship(calledOff("Juniors", "juniors", "A", 2025), {{"Piet", 80}});
  EXPECT_TRUE(nationalRankingList({cancelledA}, "juniors", "B", 2025).empty());
  const auto heldA = test::rankedChampionship(held("Juniors", "juniors", "A", 2025), {{"Piet", 80}});
  const auto list = nationalRankingList({heldA}, "juniors", "B", 2025);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].points, 80);
}

// The best two of three years count. X, Y and Z have two years each and average (40 + 45 + 51.5) /
// 3 = 45.5. New has 80 / 2 = 40 and is lifted to that mean, while Best keeps the higher 100 / 2 =
// 50 and is still marked. Oud fished in 2020, outside the window, so he is no first-timer and
// stays at 35, and his 35 is not part of the mean.
TEST(NationalRankingList, FirstTimersGetTheMeanOfTheExperiencedAnglersOfTheirChampionship) {
  const std::vector<CompetitionRecord> records = {
      test::rankedChampionship(held("Vets 2020", "veterans", "A", 2020), {{"Oud", 10}}),
      test::rankedChampionship(held("Vets 2023", "veterans", "A", 2023), {{"Y", 45}}),
      test::rankedChampionship(held("Vets 2024", "veterans", "A", 2024), {{"X", 40}, {"Z", 53}}),
      test::rankedChampionship(
          held("Vets 2025", "veterans", "A", 2025),
          {{"X", 40}, {"Y", 45}, {"Z", 50}, {"New", 80}, {"Best", 100}, {"Oud", 70}}),
  };
  EXPECT_EQ(rankingLines(nationalRankingList(records, "veterans", "A", 2025)),
            (std::vector<RankingLine>{{"Z", 51.5, 1},
                               {"Best", 50, 2, true},
                               {"New", 45.5, 3, true},
                               {"Y", 45, 4},
                               {"X", 40, 5},
                               {"Oud", 35, 6}}));

  // In a one-year list the rule does not apply.
  auto u13 = records;
  for (auto& record : u13) record.competition.section = "u13";
  const auto oneYear = rankingLines(nationalRankingList(u13, "u13", "A", 2025));
  ASSERT_EQ(oneYear.size(), 6u);
  EXPECT_EQ(oneYear[0], (RankingLine{"Best", 100, 1}));
  EXPECT_EQ(oneYear[1], (RankingLine{"New", 80, 2}));
}

// With nobody to take a mean from, 80 / 2 = 40 stands and the entry is not marked as a
// first-timer's.
TEST(NationalRankingList, FirstTimersWithoutExperiencedCompanionsKeepTheirPoints) {
  const std::vector<CompetitionRecord> records = {
      test::rankedChampionship(held("Vets 2025", "veterans", "A", 2025), {{"New", 80}}),
  };
  EXPECT_EQ(rankingLines(nationalRankingList(records, "veterans", "A", 2025)),
            (std::vector<RankingLine>{{"New", 40, 1}}));
}

// Jan matches across case and spaces because neither entry has a number. Koos and Koos Renamed
// share number 8 and become one line under the first name, with the better 60. The two Piets have
// different numbers and stay apart in spite of the same name.
TEST(NationalRankingList, AnglersMatchByFederationNumberElseByName) {
  // Two championships of one year in a one-year list: a matched angler counts his better one.
  const std::vector<CompetitionRecord> records = {
      test::rankedChampionship(held("Heat 1", "u13", "A", 2025),
                               {{"Jan Smit", 90}, {"Piet", 60, 7}, {"Koos", 30, 8}}),
      test::rankedChampionship(held("Heat 2", "u13", "A", 2025),
                               {{" jan SMIT ", 60}, {"Piet", 60, 9}, {"Koos Renamed", 60, 8}}),
  };
  const auto list = nationalRankingList(records, "u13", "A", 2025);
  EXPECT_EQ(rankingLines(list), (std::vector<RankingLine>{{"Jan Smit", 90, 1},
                                            {"Koos", 60, 2},
                                            {"Piet", 60, 2},
                                            {"Piet", 60, 2}}));
  EXPECT_EQ(list[0].key, "jan smit");
  EXPECT_EQ(list[0].sources.size(), 2u);
  EXPECT_EQ(list[1].key, "#8");
  EXPECT_EQ(list[1].affiliationNo, 8);
}

// Plain byte order would put Étienne after willem; here accents and case do not move a name away
// from its letter.
TEST(NationalRankingList, EqualPointsShareThePositionAndAreListedByName) {
  const std::vector<CompetitionRecord> records = {
      test::rankedChampionship(held("SA", "feeder", "A", 2025),
                               {{"willem", 50}, {"Anna", 50}, {"Étienne", 50}, {"Zoë", 70}}),
  };
  EXPECT_EQ(rankingLines(nationalRankingList(records, "feeder", "A", 2025)),
            (std::vector<RankingLine>{{"Zoë", 70, 1}, {"Anna", 50, 2}, {"Étienne", 50, 2}, {"willem", 50, 2}}));
}

}  // namespace
}  // namespace kelvora
