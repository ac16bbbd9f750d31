// The results tab's tables as cell texts, worked out from the record and its results: the team
// results, the individual results and the medal tables.
#pragma once

#include "core/championships/medals.h"
#include "core/model/competition.h"
#include "core/scoring/competition_results.h"
#include "ui/screens/results/result_table.h"
#include "ui/texts/translate.h"

#include <map>
#include <optional>
#include <string>

namespace kelvora {

// A team's name, or its id when the competition has no such team.
QString teamNameOrId(const Competition& competition, const std::string& teamId);
// An angler's name, or his id when he is not in the competition.
QString anglerNameOrId(const Competition& competition, const std::string& anglerId);

// One row per team by position; the cup column only when cup points are given.
ScreenTable teamResultsTable(const CompetitionRecord& record, const CompetitionResults& results,
                              const std::optional<std::map<std::string, double>>& cupPoints,
                              const Translate& t);

// One row per angler who fished, by position.
ScreenTable individualResultsTable(const CompetitionRecord& record, const CompetitionResults& results,
                                    const Translate& t);

// Whether an angler who fished is averaged: the individual table then carries its note.
bool listsAveragedAngler(const CompetitionResults& results);

// The medal count per region, in the result's order.
ScreenTable medalRegionTable(const MedalResult& medals, const Translate& t);

// The medallists of one category.
ScreenTable medalCategoryTable(const CompetitionRecord& record, const MedalCategory& category,
                                const Translate& t);

// The names of the uncategorised anglers, or their number when there are more than 20.
QString uncategorisedNames(const Competition& competition, const MedalResult& medals, const Translate& t);

}  // namespace kelvora
