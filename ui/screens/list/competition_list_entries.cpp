/*
 * Turns stored records and the server's competitions into one sorted list, groups it for display,
 * and makes new records from the form or an import. An entry's sort key, fixed when the entry is
 * built, drives both the order and the year it is grouped under, so grouping expects the list
 * already sorted. New records share one path: pick a rule set, fit it to the section and division,
 * settle the name, then build the record. Nothing here reads or writes storage; ids and the
 * current time are passed in.
 */
#include "ui/screens/list/competition_list_entries.h"

#include "core/model/built_in_rule_sets.h"
#include "core/model/rule_validation.h"
#include "core/model/sections.h"
#include "core/model/text_util.h"

#include <QDateTime>

#include <algorithm>
#include <set>

namespace kelvora {

namespace {

ListEntry entryFrom(std::string id, std::string name, std::string updatedAt,
                    std::optional<std::string> dates) {
  ListEntry entry;
  entry.id = std::move(id);
  entry.name = std::move(name);
  entry.updatedAt = std::move(updatedAt);
  entry.dates = std::move(dates);
  if (entry.dates) entry.range = parseDateRange(std::string_view(*entry.dates));
  // The first day if the dates can be read, otherwise the day of the last update:
  // "2025-03-01T08:00:00Z" gives "2025-03-01". Both are year first, so comparing them as text puts
  // them in date order.
  entry.sortKey = entry.range ? entry.range->first : entry.updatedAt.substr(0, 10);
  return entry;
}

std::string_view languageName(Language language) {
  return language == Language::en ? "en" : "af";
}

std::string_view localeName(Language language) {
  return language == Language::en ? "en-ZA" : "af-ZA";
}

// ISO dates compare correctly as text. The same day twice is in order, for a competition of one
// day.
bool datesInOrder(const NewCompetitionValues& values) {
  return !values.firstDay.empty() && !values.lastDay.empty() && values.lastDay >= values.firstDay;
}

bool divisionApplies(const NewCompetitionValues& values) {
  return !values.section.empty() && values.section != "disabled" && !values.division.empty();
}

}  // namespace

std::vector<ListEntry> buildListEntries(const std::vector<RecordSummary>& local,
                                        const std::vector<RemoteCompetition>& remote,
                                        const RevisionMap& revisions) {
  std::vector<ListEntry> entries;
  std::set<std::string, std::less<>> localIds;
  // Collected first, so that the loop over the server's list can skip what is already shown as a
  // stored entry.
  for (const RecordSummary& summary : local) localIds.insert(summary.id);
  for (const RecordSummary& summary : local) {
    ListEntry entry = entryFrom(summary.id, summary.name, summary.updatedAt, summary.dates);
    entry.local = true;
    // Looked up without regard to the deleted mark, so a stored entry also keeps a server row that
    // is marked deleted.
    const auto server = std::find_if(remote.begin(), remote.end(),
                                     [&](const RemoteCompetition& r) { return r.id == summary.id; });
    if (server != remote.end()) entry.server = *server;
    entries.push_back(std::move(entry));
  }
  for (const RemoteCompetition& r : remote) {
    // A held revision of 5 hides a server row at revision 5 or below; at revision 6 it shows
    // again.
    if (r.deleted || localIds.contains(r.id)) continue;
    // Deleted here: the server's list from before the deletion reached it still shows it.
    if (const auto held = revisions.find(r.id); held != revisions.end() && held->second >= r.rev) continue;
    ListEntry entry = entryFrom(r.id, r.name, r.updatedAt, r.dates);
    entry.server = r;
    entries.push_back(std::move(entry));
  }
  // Newest first, then the latest update. Entries equal in both keep their order, stored ones
  // before the server's.
  std::stable_sort(entries.begin(), entries.end(), [](const ListEntry& a, const ListEntry& b) {
    if (a.sortKey != b.sortKey) return a.sortKey > b.sortKey;
    return a.updatedAt > b.updatedAt;
  });
  return entries;
}

ListGroups groupListEntries(const std::vector<ListEntry>& sorted, const std::string& today) {
  ListGroups groups;
  // Finds the year's group or adds it. The reference holds only until the next group is added, as
  // the vector may move, so it is used at once.
  auto groupOf = [&](const std::string& year) -> YearGroup& {
    auto found = std::find_if(groups.years.begin(), groups.years.end(),
                              [&](const YearGroup& g) { return g.year == year; });
    if (found != groups.years.end()) return *found;
    groups.years.push_back(YearGroup{year, {}, {}});
    return groups.years.back();
  };
  for (const ListEntry& entry : sorted) {
    // Both ends count, so a competition is under today on its first and last day too. Entries
    // without a readable range always go to a year.
    const bool isToday = entry.range && entry.range->first <= today && entry.range->last >= today;
    if (isToday)
      groups.today.push_back(entry);
    else
      groupOf(entry.sortKey.substr(0, 4)).entries.push_back(entry);
  }
  // Stored entries count for their year's table even when they run today.
  for (const ListEntry& entry : sorted) {
    if (!entry.local) continue;
    const std::string year = entry.sortKey.substr(0, 4);
    for (YearGroup& group : groups.years)
      if (group.year == year) group.localIds.push_back(entry.id);
  }
  std::stable_sort(groups.years.begin(), groups.years.end(),
                   [](const YearGroup& a, const YearGroup& b) { return a.year > b.year; });
  return groups;
}

// An admin may delete any stored entry and other editors one with no known revision. Once it has a
// revision, only its creator may; if the server's row or its creator is unknown, the answer is no.
bool mayDelete(const ListEntry& entry, const std::optional<Session>& session,
               const RevisionMap& revisions) {
  // Must stay first: the session is dereferenced below, relying on canEdit() to refuse a missing
  // one.
  if (!entry.local || !canEdit(session)) return false;
  if (session->user.role() == QStringLiteral("admin")) return true;
  if (!revisions.contains(entry.id)) return true;
  return entry.server && entry.server->createdBy &&
         *entry.server->createdBy == session->user.id().toStdString();
}

QString localUpdateText(const std::string& updatedAt, Language language) {
  QDateTime time = QDateTime::fromString(QString::fromStdString(updatedAt), Qt::ISODateWithMs);
  // A time that cannot be read is shown as it was stored.
  if (!time.isValid()) return QString::fromStdString(updatedAt);
  time = time.toLocalTime();
  return time.toString(language == Language::en ? QStringLiteral("yyyy/MM/dd, HH:mm:ss")
                                                 : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Built-in sets come first, and offeredRuleSet() takes the first match, so a library set with the
// same id does not replace a built-in one. Library sets with validation errors are left out.
std::vector<RuleSet> offeredRuleSets(const std::vector<RuleSet>& library) {
  std::vector<RuleSet> offered = builtInRuleSets();
  for (const RuleSet& rules : library)
    if (validateRuleSet(rules).empty()) offered.push_back(rules);
  return offered;
}

// An unknown or empty id falls back to the first built-in set. A match refers into `offered`,
// which must outlive the result.
const RuleSet& offeredRuleSet(const std::vector<RuleSet>& offered, const std::string& id) {
  const auto found =
      std::find_if(offered.begin(), offered.end(), [&](const RuleSet& r) { return r.id == id; });
  return found != offered.end() ? *found : builtInRuleSets().front();
}

QString ruleSetLabel(const RuleSet& rules) {
  // Both values go in with one arg() call, so a "%2" inside the name is not taken for a
  // placeholder.
  return QStringLiteral("%1 (%2)").arg(QString::fromStdString(rules.name),
                                       QString::fromStdString(rules.version));
}

std::string lastDayFor(const std::string& firstDay, const RuleSet& rules) {
  if (!isValidIsoDate(firstDay)) return {};
  // The first day counts: three days from 2025-03-07 end on 2025-03-09. A set with no days counts
  // as one day.
  return addDays(firstDay, std::max(rules.structure.days, 1) - 1);
}

// Copies only what is usable: blank fields stay unset, the division is dropped where it does not
// apply, and dates are written only when both are valid and in order.
CompetitionDetails formDetails(const NewCompetitionValues& values, Language language) {
  CompetitionDetails details;
  if (!values.section.empty()) details.section = values.section;
  if (divisionApplies(values)) details.division = values.division;
  const std::string_view level = trimText(values.level);
  if (!level.empty()) details.level = std::string(level);
  if (datesInOrder(values) && isValidIsoDate(values.firstDay) && isValidIsoDate(values.lastDay))
    details.dates = formatDateRange(values.firstDay, values.lastDay, localeName(language));
  return details;
}

std::string generatedName(const NewCompetitionValues& values, Language language) {
  return competitionTitle(formDetails(values, language), languageName(language));
}

// The days must be in order and the other fields must yield a name.
bool formComplete(const NewCompetitionValues& values, Language language) {
  return datesInOrder(values) && !generatedName(values, language).empty();
}

CompetitionRecord recordFromForm(const NewCompetitionValues& values,
                                 const std::vector<RuleSet>& offered, Language language,
                                 std::string id, const std::string& now) {
  CompetitionDetails details = formDetails(values, language);
  const RuleSet rules = applySectionStructure(offeredRuleSet(offered, values.ruleSetId),
                                              values.section, details.division);
  details.venue = values.officials.venue;
  details.organisers = values.officials.organisers;
  // Rows with a blank name are dropped; if none is left the officials stay unset rather than
  // become an empty list.
  if (values.officials.officials) {
    std::vector<Official> named;
    for (const Official& official : *values.officials.officials)
      if (!trimText(official.name).empty()) named.push_back(official);
    if (!named.empty()) details.officials = std::move(named);
  }
  // Titled only once the details are complete, from the same details the competition gets.
  const std::string name = competitionTitle(details, languageName(language));
  Competition competition = newCompetition(name, rules, details);
  return newRecord(name, rules, std::move(competition), std::move(id), now);
}

CompetitionRecord recordFromImport(Competition imported, const QString& fileName,
                                   const std::vector<RuleSet>& offered,
                                   const std::string& formRuleSetId, std::string id,
                                   const std::string& now) {
  // A known section brings its own template; without one, the set chosen in the form is used.
  const Section* section = imported.section ? findSection(*imported.section) : nullptr;
  const RuleSet& chosen =
      offeredRuleSet(offered, section ? std::string(section->templateId) : formRuleSetId);
  std::optional<std::string_view> division;
  // This view points into `imported`, so it must be used before the move in the last line. The
  // name is copied out before it for the same reason.
  if (imported.division) division = *imported.division;
  const RuleSet rules =
      applySectionStructure(chosen, imported.section.value_or(std::string()), division);
  const std::string name = imported.name.empty() ? fileName.toStdString() : imported.name;
  return newRecord(name, rules, std::move(imported), std::move(id), now);
}

}  // namespace kelvora
