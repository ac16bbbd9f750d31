// What the teams tab derives from a record (its optional columns, each team's table lines, the
// substitute choices, the finding texts) and the changes it hands back, without widgets.
#pragma once

#include "core/championships/entry_checks.h"
#include "core/model/competition.h"
#include "core/model/rule_set.h"
#include "ui/texts/translate.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kelvora {

// The optional columns of the angler tables.
struct TeamsColumns {
  bool birthDate = false;
  bool sex = false;
  bool helper = false;
  bool category = false;
  bool poc = false;
  bool loan = false;
  // Zone, angler, federation number, nomination and delete, plus the optional ones shown.
  int count() const;
  bool operator==(const TeamsColumns&) const = default;
};

TeamsColumns teamsColumns(const RuleSet& rules, const Competition& competition);

// Medals are enabled and the category table has a key: each team gets its region field.
bool showsRegionField(const RuleSet& rules);

// One line of a team's angler table, top to bottom.
struct TeamLine {
  enum class Kind { angler, addAngler, reserve, addReserve };
  Kind kind = Kind::angler;
  std::string zone;          // angler and addAngler lines
  bool firstOfZone = false;  // the zone letter stands on this line
  std::string anglerId;      // angler and reserve lines
  bool operator==(const TeamLine&) const = default;
};

// Per zone as many lines as the larger of anglers per peg and the team's anglers starting there
// (an empty one offers to add an angler), then the reserves, then the add-reserve line while the
// team has fewer reserves than the structure asks for.
std::vector<TeamLine> teamLines(const RuleSet& rules, const Competition& competition,
                                const std::string& teamId);

// An entry of a reserve's substitute choice: start in `zone`, in place of `replacedId` if set.
struct SubstituteOption {
  std::string zone;
  std::optional<std::string> replacedId;
  std::string replacedName;
  bool operator==(const SubstituteOption&) const = default;
};

std::vector<SubstituteOption> substituteOptions(const RuleSet& rules, const Competition& competition,
                                                const std::string& teamId);

// The team's PoC anglers who start in one of the zones.
int pocAnglersInTeam(const RuleSet& rules, const Competition& competition, const std::string& teamId);

// The changes; the tab lays the days out again after those of teams and anglers.
void addTeam(Competition& competition, std::string id, std::string name);
void removeTeam(Competition& competition, const std::string& teamId);
// An angler with no name, not nominated, helper null, starting in `zone` (null: a reserve).
void addAngler(Competition& competition, std::string id, const std::string& teamId,
               Nullable<std::string> zone);
void removeAngler(Competition& competition, const std::string& anglerId);
// The reserve starts in the zone and the replaced angler, if any, becomes a reserve.
void substituteForCompetition(Competition& competition, const std::string& reserveId,
                              const SubstituteOption& option);
void editTeam(Competition& competition, const std::string& teamId,
              const std::function<void(Team&)>& edit);
void editAngler(Competition& competition, const std::string& anglerId,
                const std::function<void(Angler&)>& edit);

// The two day fields of the details card and what a pick of them stores.
struct DayPick {
  std::optional<std::string> first;  // YYYY-MM-DD
  std::optional<std::string> last;
  bool operator==(const DayPick&) const = default;
};
struct DatesOutcome {
  DayPick shown;  // the last day moved up to the first when it was empty or earlier
  enum class Store { nothing, set, remove } store = Store::nothing;
  std::string dates;  // for set
};
DatesOutcome pickDays(const DayPick& picked, Language lang);
// The fields of a stored dates text; both empty when it does not parse.
DayPick daysOfDates(const std::optional<std::string>& dates);

// The warning texts of the findings.
QString entryIssueText(const EntryIssue& issue, const Competition& competition, const Translate& t);
QString eligibilityIssueText(const EligibilityIssue& issue, const Competition& competition,
                             const Translate& t);

}  // namespace kelvora
