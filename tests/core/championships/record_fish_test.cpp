/*
 * Checks what a record claim needs: line class, catch date, junior age class, deadline, heaviest
 * fish per species and species names. The table tests stream each row's input into the failure
 * message, so a failing row can be told from its neighbours. Input that is missing or cannot be
 * read must give an empty result, not a guess.
 */
#include "core/championships/record_fish.h"
#include "core/championships/species_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kelvora {
namespace {

// A fish not weighed at once is Open whatever its line. Otherwise each upper bound belongs to the
// lighter class: 0.22 is Light but 0.221 Medium, 0.30 is Medium but 0.31 Heavy.
TEST(RecordLineClass, OpenUnlessWeighedAtOnceThenByLine) {
  struct Case {
    bool weighedAtOnce;
    std::optional<double> lineMm;
    std::optional<LineClass> expected;
  };
  const Case cases[] = {
      {false, 0.18, LineClass::Open},   {false, std::nullopt, LineClass::Open},
      {true, 0.22, LineClass::Light},   {true, 0.1, LineClass::Light},
      {true, 0.221, LineClass::Medium}, {true, 0.30, LineClass::Medium},
      {true, 0.31, LineClass::Heavy},   {true, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    RecordFish record;
    record.weighedAtOnce = c.weighedAtOnce;
    record.lineMm = c.lineMm;
    EXPECT_EQ(recordLineClass(record), c.expected) << c.weighedAtOnce << " " << c.lineMm.value_or(-1);
  }
  EXPECT_EQ(recordLineClass(std::nullopt), std::nullopt);
}

// Days count from 1, so day 3 from 30 April is 2 May, and a missing day number gives the first
// day. In a written range the first date borrows its year from the last.
TEST(CompetitionDayDate, FirstDayPlusTheDayNumber) {
  struct Case {
    std::optional<std::string> dates;
    std::optional<double> day;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"30 April - 02 May 2025", 3, "2025-05-02"},
      {"30 April - 02 May 2025", std::nullopt, "2025-04-30"},
      {"2024-12-31", 2, "2025-01-01"},
      {"2024-02-28 tot 2024-03-01", 2, "2024-02-29"},
      {"whenever", 1, std::nullopt},
      {std::nullopt, 1, std::nullopt},
      {"2025-02-30", 1, std::nullopt},  // no day of the calendar
      {"31 Februarie 2025", 1, std::nullopt},
      {"2025-04-05", 1e12, std::nullopt},
  };
  for (const Case& c : cases) {
    Competition competition;
    competition.dates = c.dates;
    EXPECT_EQ(competitionDayDate(competition, c.day), c.expected)
        << c.dates.value_or("(none)") << " day " << c.day.value_or(0);
  }
}

// The birthday itself counts: someone born on 2012-06-15 turns 13 on 2025-06-15 and is Junior from
// that day, and the eighteenth birthday ends the class. A month without its leading zero is
// refused.
TEST(JuniorAgeClass, UnderThirteenThenJuniorUntilEighteen) {
  struct Case {
    std::optional<std::string> birthDate;
    std::optional<std::string> date;
    std::optional<JuniorAgeClass> expected;
  };
  const Case cases[] = {
      {"2012-06-15", "2025-06-14", JuniorAgeClass::U13},
      {"2012-06-15", "2025-06-15", JuniorAgeClass::Junior},
      {"2007-06-15", "2025-06-14", JuniorAgeClass::Junior},
      {"2007-06-15", "2025-06-15", std::nullopt},
      {"2012-6-15", "2025-06-15", std::nullopt},
      {"2012-02-30", "2025-06-15", std::nullopt},
      {"2012-06-15", std::nullopt, std::nullopt},
      {std::nullopt, "2025-06-15", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(juniorAgeClass(c.birthDate, c.date), c.expected)
        << c.birthDate.value_or("-") << " on " << c.date.value_or("-");
}

// The catch day is day 0: from 15 November, 15 days reach the month's end, then 31 and 31 make 77,
// and 13 more give 13 February.
TEST(RecordClaimDeadline, NinetyDaysAfterTheCatch) {
  EXPECT_EQ(recordClaimDeadline("2025-11-15"), "2026-02-13");
  EXPECT_EQ(recordClaimDeadline("2024-01-01"), "2024-03-31");
  EXPECT_EQ(recordClaimDeadline(std::nullopt), std::nullopt);
  EXPECT_EQ(recordClaimDeadline("2025-02-30"), std::nullopt);
  EXPECT_EQ(recordClaimDeadline("soon"), std::nullopt);
}

HeavyFish fish(std::string id, std::string species, double weightKg) {
  HeavyFish made;
  made.id = std::move(id);
  made.species = std::move(species);
  made.weightKg = weightKg;
  return made;
}

// Species match without regard to case or outer spaces, also for the letter Ë. The result follows
// the order in which species first appear, so k3 stands before the heavier b1.
TEST(HeaviestPerSpecies, FirstOfEqualWeightsStaysAndAHeavierOneTakesItsPlace) {
  const std::vector<HeavyFish> caught = {
      fish("k1", "Karp", 5.2),    fish("b1", "Baber", 7.0), fish("k2", "Karp", 5.2),
      fish("k3", " karp ", 5.3),  fish("b2", "BABER", 6.9), fish("s1", "Ëel", 1.0),
      fish("s2", "ëel", 1.5),
  };
  std::vector<std::string> ids;
  for (const HeavyFish& kept : heaviestPerSpecies(caught)) ids.push_back(kept.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"k3", "b1", "s2"}));
  EXPECT_TRUE(heaviestPerSpecies(std::optional<std::vector<HeavyFish>>{}).empty());
}

// The lookup is exact, trailing space and capital included, so "karp" passes through unchanged.
TEST(SpeciesDisplayName, EnglishForTheDefaultNamesOnly) {
  struct Case {
    std::string name;
    std::string language;
    std::string expected;
  };
  const Case cases[] = {
      {"Karp ", "en", "Carp"},
      {"karp", "en", "karp"},
      {"Karp ", "af", "Karp "},
      {"Blou kurper", "en", "Blue kurper"},
      {"Beskermd (TOPS): dadelik vrylaat, nie weeg nie", "en",
       "Protected (TOPS): release immediately, do not weigh"},
      {"Tilapia", "en", "Tilapia"},
      {"Geelvis", "de", "Geelvis"},
  };
  for (const Case& c : cases) EXPECT_EQ(speciesDisplayName(c.name, c.language), c.expected) << c.name;
}

}  // namespace
}  // namespace kelvora
