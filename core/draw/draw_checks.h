// The rule checks of a draw, the problems that make a draw impossible, and the standard penalty
// shown on the score cards. Checks return findings and never throw.
#pragma once

#include "core/draw/draw_issue.h"
#include "core/model/competition.h"
#include "core/model/rule_set.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kelvora {

// The rule set's zones in zone order, each once: a zone listed twice is drawn and checked once.
std::vector<std::string> drawnZones(const RuleSet& rules);

// A bank draw of at most 7 teams: one team order serves every zone of a day. Never a feeder draw.
bool isSmallField(int teams, const RuleSet& rules);

// The outside pegs (first and last of a zone) a team may fairly get:
// max(1, ceil(2 × days × zones / max(1, teams))), where a small field passes 1 zone.
int fairOutsideShare(int teams, int days, int zones);

// The broken draw rules of a draw order for the given teams: day by day (each day's zones in zone
// order, then its notSamePeg findings), the outsidePeg findings last. A feeder rule set is checked
// by feederDrawIssues.
std::vector<DrawIssue> drawIssues(const RuleSet& rules, const DrawOrder& drawOrder,
                                  const std::vector<std::string>& teamIds);

// The number of drawIssues, without building them.
std::size_t drawIssueCount(const RuleSet& rules, const DrawOrder& drawOrder,
                           const std::vector<std::string>& teamIds);

// What stops a draw: "zoneRepeats", "tooFewTeams", and per team and zone with more starters than
// a peg holds "duplicateZone:<team name>:<zone>:<anglers per peg>". Empty when a draw can be made.
std::vector<std::string> drawProblems(const RuleSet& rules, const Competition& competition);

// The penalty per offence in `zone` on `day`: the rule set's number, or for teamsInZone the most
// pegs (empty ones included, fillers not) of any of the zone's sub-zones that day; 0 when it has
// none.
double standardPenaltyFor(const RuleSet& rules, const CompetitionDay& day, const std::string& zone);

}  // namespace kelvora
