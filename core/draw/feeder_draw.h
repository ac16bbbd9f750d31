// The feeder draw: every sector drawn separately, day 1 spread over the fifths of the sectors and
// no angler on an end peg two days running; and the checks of those two rules.
#pragma once

#include "core/draw/draw_issue.h"
#include "core/model/competition.h"
#include "core/model/random_source.h"
#include "core/model/rule_set.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kelvora {

// The end positions (from 0, ascending) of a sector of `positions` pegs split into sub-sectors by
// maxSubZoneSize: per sub-sector the two pegs at each end with 8 or more pegs, the end pegs with 3
// to 7, none with fewer.
std::vector<int> endPegIndexes(const RuleSet& rules, int positions);

// The fifth (0 to 4) of position p in a list of `length`: floor(p × 5 / length); 0 for an empty
// list, and a position outside the list is held to it.
int fifthOf(int position, int length);

// feederFifths findings of day 1 (teams in the given order), then feederEnds findings day by day,
// sector by sector, team by team.
std::vector<DrawIssue> feederDrawIssues(const RuleSet& rules, const DrawOrder& drawOrder,
                                        const std::vector<std::string>& teamIds);

// The number of feederDrawIssues, without building them.
std::size_t feederDrawIssueCount(const RuleSet& rules, const DrawOrder& drawOrder,
                                 const std::vector<std::string>& teamIds);

// Up to 20 attempts, the first with the fewest findings kept. The source is read attempt by
// attempt, day by day, sector by sector: on day 1 each candidate's shuffle, on later days the
// shuffles of the non-end positions, the end positions, yesterday's end-peg teams and the others.
DrawOrder makeFeederDraw(const RuleSet& rules, const std::vector<std::string>& teamIds,
                         const RandomSource& random);

}  // namespace kelvora
