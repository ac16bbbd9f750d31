/*
 * Settles how many PoC anglers a team must field for the automatic bonus, whether it gets the
 * bonus on a day, and what a substitution does to that. requiredPocAnglers is the common gate: the
 * label must name PoC, then a table by section and division answers, and team size fills its gaps.
 * The full teamGetsBonus lets an entry made by hand win before it weighs that number against the
 * count on the pegs. No state is kept between calls, so the functions that look anglers up index
 * the competition afresh each time.
 */
#include "core/scoring/poc_rules.h"

#include "core/scoring/day_index.h"

#include <array>
#include <cctype>
#include <cstddef>

namespace kelvora {
namespace {

// Marks a table cell without an answer of its own. It has to differ from 0, which is a real answer
// meaning that there is no automatic bonus.
constexpr int kNone = -1;

struct SectionRequirement {
  std::string_view section;
  std::array<int, 3> premier;  // divisions A, B, C
  std::array<int, 3> president;
};

// A kNone cell falls back to the team size: ladies in division C with 6 anglers a team need 2.
// Masters in division C under premier have 0 instead, which ends the search there.
constexpr SectionRequirement kBySection[] = {
    {"juniors", {2, 1, kNone}, {2, 1, kNone}},
    {"ladies", {1, 1, kNone}, {1, 1, kNone}},
    {"seniors", {2, 2, 2}, {2, 2, kNone}},
    {"masters", {2, 1, 0}, {2, 1, kNone}},
};

// A size outside these four gives no requirement, and so no automatic bonus.
std::optional<int> requiredByTeamSize(int anglersPerTeam) {
  switch (anglersPerTeam) {
    case 4:
    case 8:
      return 1;
    case 6:
    case 12:
      return 2;
    default:
      return std::nullopt;
  }
}

// Only the text is lowered, so lowerWord must already be in lower case or it can never match.
bool containsIgnoringCase(std::string_view text, std::string_view lowerWord) {
  if (lowerWord.size() > text.size()) return false;
  for (std::size_t at = 0; at + lowerWord.size() <= text.size(); ++at) {
    std::size_t i = 0;
    // The cast matters: std::tolower is undefined for a negative char, which bytes outside ASCII
    // can be.
    while (i < lowerWord.size() &&
           std::tolower(static_cast<unsigned char>(text[at + i])) == lowerWord[i])
      ++i;
    if (i == lowerWord.size()) return true;
  }
  return false;
}

// A, B or C by the division's first character; an absent or empty division counts as A.
std::optional<std::size_t> divisionIndex(const std::optional<std::string>& division) {
  // This is an optional holding index 0, not an empty one. An unknown letter, lower-case ones
  // included, gives the empty one and makes the caller skip the table.
  if (!division || division->empty()) return 0;
  switch ((*division)[0]) {
    case 'A':
      return 0;
    case 'B':
      return 1;
    case 'C':
      return 2;
    default:
      return std::nullopt;
  }
}

// An id that the competition does not know counts as not PoC.
bool isPoc(const CompetitionIndex& index, std::string_view id) {
  const int i = index.anglerIndex(id);
  return i >= 0 && index.angler(i).isPoc();
}

}  // namespace

bool isPocBonus(const RuleSet& rules) { return containsIgnoringCase(rules.team.bonus.label, "poc"); }

std::optional<int> requiredPocAnglers(const Competition& competition, const RuleSet& rules) {
  if (!isPocBonus(rules)) return std::nullopt;
  const std::string_view section = competition.section ? *competition.section : "";
  // Leaves before the team-size fallback, which would otherwise ask these sections for 1 or 2
  // anglers.
  if (section == "disabled" || section == "games") return std::nullopt;
  const std::optional<std::size_t> index = divisionIndex(competition.division);
  for (const SectionRequirement& row : kBySection) {
    if (row.section != section || !index) continue;
    const bool president = competition.level && containsIgnoringCase(*competition.level, "president");
    const int entry = (president ? row.president : row.premier)[*index];
    // A 0 is returned as it is; only kNone goes on to the team size.
    if (entry != kNone) return entry;
  }
  return requiredByTeamSize(rules.structure.anglersPerTeam);
}

// Counts slots rather than distinct anglers, so an angler entered on two pegs counts twice. The
// team comes from the angler's own entry in the competition, and ids not found there are skipped.
int pocAnglersOnPegs(const Competition& competition, const CompetitionDay& day,
                     std::string_view teamId) {
  const CompetitionIndex index = indexCompetition(competition.anglers, competition.teams);
  int count = 0;
  for (const SubZone& subZone : day.subZones) {
    for (const Slot& slot : subZone.slots) {
      if (slot.kind != SlotKind::Angler || !slot.anglerId) continue;
      const int i = index.anglerIndex(*slot.anglerId);
      if (i < 0) continue;
      const Angler& angler = index.angler(i);
      if (angler.isPoc() && angler.teamId.hasValue() && *angler.teamId == teamId) ++count;
    }
  }
  return count;
}

bool teamGetsBonus(const Competition& competition, const RuleSet& rules, const CompetitionDay& day,
                   std::string_view teamId) {
  // The lookup yields a pointer so that a bonus refused by hand (false) is told apart from no
  // entry at all.
  if (const bool* byHand = day.teamBonus.find(teamId)) return *byHand;
  const std::optional<int> required = requiredPocAnglers(competition, rules);
  // Without the test for 0, a team with no PoC angler on a peg would pass, since 0 >= 0.
  if (!required || *required == 0) return false;
  return pocAnglersOnPegs(competition, day, teamId) >= *required;
}

bool teamGetsBonus(const CompetitionDay& day, std::string_view teamId,
                   std::optional<int> requiredPoc, int pocOnPegs) {
  if (const bool* byHand = day.teamBonus.find(teamId)) return *byHand;
  return requiredPoc && *requiredPoc != 0 && pocOnPegs >= *requiredPoc;
}

std::set<std::string, std::less<>> pocAveragedAnglers(const Competition& competition,
                                                      const RuleSet& rules) {
  std::set<std::string, std::less<>> ids;
  if (!isPocBonus(rules)) return ids;
  const CompetitionIndex index = indexCompetition(competition.anglers, competition.teams);
  for (const CompetitionDay& day : competition.days) {
    if (!day.substitutes) continue;
    for (const auto& [anglerId, reserveId] : *day.substitutes) {
      // One PoC angler on either side of the swap is enough to add both ids. The set covers the
      // whole competition, so a swap on one day marks the pair for all its days.
      if (!isPoc(index, anglerId) && !isPoc(index, reserveId)) continue;
      ids.insert(anglerId);
      ids.insert(reserveId);
    }
  }
  return ids;
}

std::vector<PocSubstitution> pocSubstitutionWarnings(const Competition& competition,
                                                     const RuleSet& rules) {
  std::vector<PocSubstitution> warnings;
  const std::optional<int> required = requiredPocAnglers(competition, rules);
  if (!required || *required == 0) return warnings;
  const CompetitionIndex index = indexCompetition(competition.anglers, competition.teams);
  for (const CompetitionDay& day : competition.days) {
    if (!day.substitutes) continue;
    for (const auto& [anglerId, reserveId] : *day.substitutes) {
      const int i = index.anglerIndex(anglerId);
      if (i < 0 || !index.angler(i).isPoc()) continue;
      const std::optional<std::string> team = index.angler(i).teamId.get();
      // The count includes the replaced angler when he has a start zone. With 2 required, three
      // such anglers leave one to spare and give no warning, while two give one.
      int pocWithZone = 0;
      for (const Angler& mate : competition.anglers)
        if (mate.teamId.get() == team && mate.isPoc() && mate.startZone.hasValue() &&
            !mate.startZone->empty())
          ++pocWithZone;
      if (pocWithZone <= *required) warnings.push_back({day.day, anglerId, reserveId, *required});
    }
  }
  return warnings;
}

}  // namespace kelvora
