// Records for the results tab's tests: a small championship whose places are known in advance,
// and the large field of 60 teams that the pictures are taken with.
#pragma once

#include "core/model/competition.h"

#include <string>

namespace kelvora::test {

// Teams "Gauteng A", "Gauteng B" and "Vaal" of one angler each, placed 1, 2, 3 on day 1 with
// 100, 99 and 98 kg (weights to 3 decimals). Day 2 repeats day 1 without Vaal's angler. Gauteng
// B's angler has a penalty of 3 on day 1; an angler without a team never fished.
CompetitionRecord smallChampionship(const std::string& level = "SA Kampioenskappe");

// Species "Karp" and "Geelvis" weighed, "Baber" not; officials "Jan Smit" and "Piet Pompies".
void addHeavyFishRules(CompetitionRecord& record);

// Medals on, categories 1 and 2 in the handicap table.
void enableMedals(CompetitionRecord& record);

// 60 teams over 4 days with PoC substitutions, at a national championship, medals on (most
// anglers in category 1 or 2, a few without one) and three heavy fish, one with a record claim.
CompetitionRecord sixtyTeamField();

}  // namespace kelvora::test
