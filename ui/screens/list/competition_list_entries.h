// What the competitions list shows, apart from its widgets: the entries from the local summaries
// and the cached server list, their order, today's entries and the year groups, who may delete,
// and the new-competition form's values with the record they make.
#pragma once

#include "core/model/competition.h"
#include "core/model/dates.h"
#include "core/model/rule_set.h"
#include "data/store/record_store.h"
#include "data/sync/account_api.h"
#include "data/sync/session.h"
#include "ui/widgets/officials_editor.h"
#include "ui/texts/translate.h"

#include <optional>
#include <string>
#include <vector>

namespace kelvora {

struct ListEntry {
  std::string id;
  std::string name;
  std::string updatedAt;
  bool local = false;                       // stored on this computer
  std::optional<RemoteCompetition> server;  // the server's line for this id, if any
  std::optional<std::string> dates;
  std::optional<DateRange> range;
  std::string sortKey;  // the range's first day, else the date of updatedAt
};

// Local entries, then the server's entries that are neither deleted nor stored here; latest sort
// key first, the same key by updatedAt, latest first. A server entry that this computer held at
// its revision or a later one (`revisions`) and no longer stores was deleted here: it is left out
// until the server has a newer revision of it.
std::vector<ListEntry> buildListEntries(const std::vector<RecordSummary>& local,
                                        const std::vector<RemoteCompetition>& remote,
                                        const RevisionMap& revisions = {});

struct YearGroup {
  std::string year;
  std::vector<ListEntry> entries;     // not today's
  std::vector<std::string> localIds;  // every stored entry of the year, today's included
};

struct ListGroups {
  std::vector<ListEntry> today;
  std::vector<YearGroup> years;  // latest year first
};

// Today's entries are those whose range covers `today` (YYYY-MM-DD); the rest go by year.
ListGroups groupListEntries(const std::vector<ListEntry>& sorted, const std::string& today);

// Whether the user may delete the entry: only stored entries, only users who may edit, and then
// admins, never-synced entries or the entry's creator.
bool mayDelete(const ListEntry& entry, const std::optional<Session>& session,
               const RevisionMap& revisions);

// The entry's update time in the user's time zone, written as the language's South African form.
QString localUpdateText(const std::string& updatedAt, Language language);

// The form's values: kept while the list stays shown.
struct NewCompetitionValues {
  std::string firstDay;  // YYYY-MM-DD or empty
  std::string lastDay;
  std::string section;   // empty: none
  std::string division;  // empty: none
  std::string level;
  std::string ruleSetId;
  OfficialsFields officials;
};

// The built-in rule sets, then the library's sets that validate cleanly.
std::vector<RuleSet> offeredRuleSets(const std::vector<RuleSet>& library);
// The offered set with the id, else the first built-in set.
const RuleSet& offeredRuleSet(const std::vector<RuleSet>& offered, const std::string& id);
// "name (version)".
QString ruleSetLabel(const RuleSet& rules);

// The last day a first day sets: the rules' days on from it (at least one day).
std::string lastDayFor(const std::string& firstDay, const RuleSet& rules);

CompetitionDetails formDetails(const NewCompetitionValues& values, Language language);
std::string generatedName(const NewCompetitionValues& values, Language language);
bool formComplete(const NewCompetitionValues& values, Language language);

// The new competition's record under the id and time stamp given.
CompetitionRecord recordFromForm(const NewCompetitionValues& values,
                                 const std::vector<RuleSet>& offered, Language language,
                                 std::string id, const std::string& now);

// An imported competition's record: its section's template when the section is known, else the
// form's rule set, fitted to the section; named after the file when the workbook has no name.
CompetitionRecord recordFromImport(Competition imported, const QString& fileName,
                                   const std::vector<RuleSet>& offered,
                                   const std::string& formRuleSetId, std::string id,
                                   const std::string& now);

}  // namespace kelvora
