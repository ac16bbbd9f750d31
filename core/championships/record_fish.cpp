/*
 * Works out the figures of a record claim and thins a list of heavy fish, in functions that share
 * no state. Missing or unusable input gives an empty result, so optional fields can be passed
 * straight in. Dates are parsed or checked before addDays moves them.
 */
#include "core/championships/record_fish.h"

#include "core/championships/entry_checks.h"
#include "core/championships/name_order.h"
#include "core/model/dates.h"
#include "core/model/text_util.h"

#include <cmath>
#include <unordered_map>

namespace kelvora {
namespace {

// Beyond this many days from the first day a day number is no real day of a competition.
constexpr double kMaxDayOffset = 100000;

}  // namespace

std::optional<LineClass> recordLineClass(const std::optional<RecordFish>& record) {
  if (!record) return std::nullopt;
  if (!record->weighedAtOnce) return LineClass::Open;
  if (!record->lineMm) return std::nullopt;
  const double line = *record->lineMm;
  if (line <= 0.22) return LineClass::Light;
  if (line <= 0.30) return LineClass::Medium;
  return LineClass::Heavy;
}

std::optional<std::string> competitionDayDate(const Competition& competition,
                                              std::optional<double> day) {
  const auto range = parseDateRange(competition.dates);
  if (!range) return std::nullopt;
  // Day 1 is the first date itself, hence the minus one: 3 gives offset 2, and 2.7 is cut to 2 and
  // gives 1.
  const double offset = std::trunc(day.value_or(1)) - 1;
  // Must come before the cast: converting a NaN, infinite or far too large double to int is
  // undefined.
  if (!std::isfinite(offset) || std::fabs(offset) > kMaxDayOffset) return std::nullopt;
  return addDays(range->first, static_cast<int>(offset));
}

std::optional<JuniorAgeClass> juniorAgeClass(const std::optional<std::string>& birthDate,
                                             const std::optional<std::string>& date) {
  if (!birthDate || !date) return std::nullopt;
  const auto age = ageOnRealDates(*birthDate, *date);
  if (!age) return std::nullopt;
  if (*age < 13) return JuniorAgeClass::U13;
  if (*age < 18) return JuniorAgeClass::Junior;
  return std::nullopt;
}

std::optional<std::string> recordClaimDeadline(const std::optional<std::string>& date) {
  if (!date || !isValidIsoDate(*date)) return std::nullopt;
  return addDays(*date, kRecordClaimDays);
}

std::vector<HeavyFish> heaviestPerSpecies(const std::vector<HeavyFish>& heavyFish) {
  std::vector<HeavyFish> kept;
  std::unordered_map<std::string, std::size_t> bySpecies;
  for (const HeavyFish& fish : heavyFish) {
    // The map holds positions in kept, not pointers, which push_back could invalidate. kept.size()
    // is the slot a new species is about to take.
    const auto [at, added] =
        bySpecies.try_emplace(lowerCaseText(trimText(fish.species)), kept.size());
    if (added) {
      kept.push_back(fish);
    } else if (fish.weightKg > kept[at->second].weightKg) {
      // The heavier fish takes over the species' first slot: Karp 4, Baber 6, karp 5 gives karp 5,
      // Baber 6.
      kept[at->second] = fish;
    }
  }
  return kept;
}

std::vector<HeavyFish> heaviestPerSpecies(const std::optional<std::vector<HeavyFish>>& heavyFish) {
  return heavyFish ? heaviestPerSpecies(*heavyFish) : std::vector<HeavyFish>{};
}

}  // namespace kelvora
