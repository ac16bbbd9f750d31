// The figures of a record claim and of the heaviest fish: line class, junior age class, the day's
// date, the claim deadline, and the heaviest fish of each species.
#pragma once

#include "core/model/competition.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

enum class LineClass { Open, Light, Medium, Heavy };
inline constexpr std::string_view kLineClassNames[] = {"open", "light", "medium", "heavy"};

enum class JuniorAgeClass { U13, Junior };
inline constexpr std::string_view kJuniorAgeClassNames[] = {"u13", "junior"};

// A claim must reach the records officer within this many days of the catch.
inline constexpr int kRecordClaimDays = 90;

// open when not weighed straight away; else by line: up to 0.22 mm light, up to 0.30 mm medium,
// thicker heavy; nothing without a claim, or weighed straight away without a line.
std::optional<LineClass> recordLineClass(const std::optional<RecordFish>& record);

// The date of a competition day (day 1 when absent); nothing when the dates name no real days.
std::optional<std::string> competitionDayDate(const Competition& competition,
                                              std::optional<double> day);

// u13 under 13 on the date, junior from 13 to 17; nothing from 18 or without real dates.
std::optional<JuniorAgeClass> juniorAgeClass(const std::optional<std::string>& birthDate,
                                             const std::optional<std::string>& date);

// The last day on which a claim for a catch on `date` may arrive; nothing without a real date.
std::optional<std::string> recordClaimDeadline(const std::optional<std::string>& date);

// The heaviest fish of each species (its name trimmed and in lower case), in the order the
// species first occur; of equal weights the earlier fish stays.
std::vector<HeavyFish> heaviestPerSpecies(const std::vector<HeavyFish>& heavyFish);
std::vector<HeavyFish> heaviestPerSpecies(const std::optional<std::vector<HeavyFish>>& heavyFish);

}  // namespace kelvora
