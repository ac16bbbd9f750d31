/*
 * Turns the rules and a competition into plain values for the teams tab and applies the tab's
 * changes to the competition. The deriving functions read their arguments and build new values,
 * keeping no state between calls, so they have to be called again after a change. An angler's team
 * and start zone drive most of it: the table lines, the substitute choices and the PoC count all
 * filter the one angler list by them. The changing functions edit that list or the team list in
 * place by id, and the last functions turn findings into texts.
 */
#include "ui/screens/teams/teams_model.h"

#include "core/draw/day_layout.h"
#include "core/draw/peg_layout.h"
#include "core/draw/substitutes.h"
#include "core/model/dates.h"
#include "core/model/sections.h"
#include "core/scoring/poc_rules.h"

#include <algorithm>

namespace kelvora {

namespace {

// An angler without a team belongs to none.
bool belongsTo(const Angler& angler, const std::string& teamId) {
  return angler.teamId && *angler.teamId == teamId;
}

// False in every zone for an angler without a start zone, which is how a reserve is stored.
bool startsIn(const Angler& angler, const std::string& zone) {
  return angler.startZone && *angler.startZone == zone;
}

QString qs(const std::string& text) {
  return QString::fromStdString(text);
}

// A missing id and an id of no team both read as a question mark, so a finding still gives a full
// sentence.
QString teamNameOf(const Competition& competition, const std::optional<std::string>& teamId) {
  const Team* team = teamId ? competition.findTeam(*teamId) : nullptr;
  return team ? qs(team->name) : QStringLiteral("?");
}

}  // namespace

// Each shown optional column adds one: with birth date and PoC on, 5 + 2 = 7.
int TeamsColumns::count() const {
  return 5 + int(birthDate) + int(sex) + int(helper) + int(category) + int(poc) + int(loan);
}

bool showsRegionField(const RuleSet& rules) {
  return rules.medalsEnabled() && !rules.handicaps.category.empty();
}

TeamsColumns teamsColumns(const RuleSet& rules, const Competition& competition) {
  TeamsColumns columns;
  const Section* section = competition.section ? findSection(*competition.section) : nullptr;
  // Without a section, or with one that has no eligibility rules, birth date and sex stay hidden.
  // An age limit at either end is enough to show the birth date.
  if (section && section->eligibility) {
    columns.birthDate = section->eligibility->minAge || section->eligibility->maxAge;
    columns.sex = section->eligibility->sex.has_value();
  }
  columns.helper = !rules.handicaps.helperRating.empty();
  const auto& categories = rules.handicaps.category;
  // The region field brings the category column with it even when every handicap in the table is
  // 0; otherwise one entry other than 0 is needed.
  columns.category = showsRegionField(rules) ||
                     std::any_of(categories.begin(), categories.end(),
                                 [](const auto& entry) { return entry.second != 0; });
  columns.poc = isPocBonus(rules) || feederPocApplies(competition, rules);
  columns.loan = !section || section->id != "games";
  return columns;
}

std::vector<TeamLine> teamLines(const RuleSet& rules, const Competition& competition,
                                const std::string& teamId) {
  std::vector<TeamLine> lines;
  const int perPeg = anglersPerPeg(rules);
  for (const std::string& zone : rules.structure.zones) {
    // Where this zone's lines begin, so that the fill-up and the zone letter below count from here
    // and not from the top of the table.
    const std::size_t first = lines.size();
    for (const Angler& angler : competition.anglers)
      if (belongsTo(angler, teamId) && startsIn(angler, zone))
        lines.push_back({TeamLine::Kind::angler, zone, false, angler.id});
    // With 2 anglers per peg, a zone with one angler gets one add line and a zone with three gets
    // none; surplus anglers keep their lines.
    while (lines.size() - first < std::size_t(perPeg))
      lines.push_back({TeamLine::Kind::addAngler, zone, false, {}});
    // Marked only now, because the first line may be an angler or an add line.
    lines[first].firstOfZone = true;
  }
  const auto reserves = teamReserves(rules, competition, teamId);
  for (const Angler* reserve : reserves)
    lines.push_back({TeamLine::Kind::reserve, {}, false, reserve->id});
  // At most one add line, however many reserves are lacking: with 1 of 3 present the table ends in
  // a single one, and the next appears once that reserve is added.
  if (int(reserves.size()) < rules.structure.reserves)
    lines.push_back({TeamLine::Kind::addReserve, {}, false, {}});
  return lines;
}

// For each zone, its anglers as ones to replace, then a free place if there is one. With 2 anglers
// per peg and one angler in the zone that gives two options: take over from that angler, or start
// beside them.
std::vector<SubstituteOption> substituteOptions(const RuleSet& rules, const Competition& competition,
                                                const std::string& teamId) {
  std::vector<SubstituteOption> options;
  const int perPeg = anglersPerPeg(rules);
  for (const std::string& zone : rules.structure.zones) {
    int inZone = 0;
    for (const Angler& angler : competition.anglers) {
      if (!belongsTo(angler, teamId) || !startsIn(angler, zone)) continue;
      ++inZone;
      options.push_back({zone, angler.id, angler.name});
    }
    // One entry stands for all free places of the zone, since they would be identical choices.
    if (inZone < perPeg) options.push_back({zone, std::nullopt, {}});
  }
  return options;
}

int pocAnglersInTeam(const RuleSet& rules, const Competition& competition, const std::string& teamId) {
  return int(std::count_if(competition.anglers.begin(), competition.anglers.end(), [&](const Angler& a) {
    return belongsTo(a, teamId) && a.isPoc() && hasStartZone(rules, a);
  }));
}

// The id should be new to the competition, because the functions below act on every team or angler
// that carries it.
void addTeam(Competition& competition, std::string id, std::string name) {
  Team team;
  team.id = std::move(id);
  team.name = std::move(name);
  competition.teams.push_back(std::move(team));
}

// The team's anglers go with it, reserves included, so that none is left pointing to a team that
// is gone.
void removeTeam(Competition& competition, const std::string& teamId) {
  std::erase_if(competition.teams, [&](const Team& team) { return team.id == teamId; });
  std::erase_if(competition.anglers, [&](const Angler& angler) { return belongsTo(angler, teamId); });
}

void addAngler(Competition& competition, std::string id, const std::string& teamId,
               Nullable<std::string> zone) {
  Angler angler;
  angler.id = std::move(id);
  angler.teamId = teamId;
  angler.startZone = std::move(zone);
  angler.helperRating = nullptr;
  angler.nominated = false;
  competition.anglers.push_back(std::move(angler));
}

void removeAngler(Competition& competition, const std::string& anglerId) {
  std::erase_if(competition.anglers, [&](const Angler& angler) { return angler.id == anglerId; });
}

// Both changes happen in one pass. With no replacedId only the reserve's zone is set and nobody
// gives up a place.
void substituteForCompetition(Competition& competition, const std::string& reserveId,
                              const SubstituteOption& option) {
  for (Angler& angler : competition.anglers) {
    if (angler.id == reserveId) angler.startZone = option.zone;
    else if (option.replacedId && angler.id == *option.replacedId) angler.startZone = nullptr;
  }
}

// An id that is not found leaves the competition as it was, and edit is not called. The same holds
// for editAngler.
void editTeam(Competition& competition, const std::string& teamId,
              const std::function<void(Team&)>& edit) {
  for (Team& team : competition.teams)
    if (team.id == teamId) edit(team);
}

void editAngler(Competition& competition, const std::string& anglerId,
                const std::function<void(Angler&)>& edit) {
  for (Angler& angler : competition.anglers)
    if (angler.id == anglerId) edit(angler);
}

// Both days set, after the correction, store a text; both empty remove it. A last day alone
// matches neither case, so store stays at nothing and the stored dates are kept.
DatesOutcome pickDays(const DayPick& picked, Language lang) {
  DatesOutcome out;
  out.shown = picked;
  DayPick& days = out.shown;
  // ISO dates compare as texts.
  if (days.first && (!days.last || *days.last < *days.first)) days.last = days.first;
  if (days.first && days.last) {
    out.store = DatesOutcome::Store::set;
    out.dates = formatDateRange(*days.first, *days.last, lang == Language::af ? "af-ZA" : "en-ZA");
  } else if (!days.first && !days.last) {
    out.store = DatesOutcome::Store::remove;
  }
  return out;
}

DayPick daysOfDates(const std::optional<std::string>& dates) {
  const auto range = parseDateRange(dates ? std::optional<std::string_view>(*dates) : std::nullopt);
  if (!range) return {};
  return {range->first, range->last};
}

QString entryIssueText(const EntryIssue& issue, const Competition& competition, const Translate& t) {
  // A number the finding lacks is passed on as a null argument instead of a made-up 0.
  const TextArg count = issue.count ? TextArg(*issue.count) : TextArg(nullptr);
  switch (issue.kind) {
    case EntryIssueKind::TeamCount:
      return t(TextKey::issueTeamCount, {{"count", count}});
    case EntryIssueKind::ProvinceCount:
      return t(TextKey::issueProvinceCount, {{"count", count}});
    case EntryIssueKind::SameProvince:
      return t(TextKey::issueSameProvince, {{"province", qs(issue.province.value_or(std::string()))}});
    case EntryIssueKind::TooManyLoans:
      return t(TextKey::issueTooManyLoans,
               {{"team", teamNameOf(competition, issue.teamId)},
                {"count", count},
                {"max", issue.max ? TextArg(*issue.max) : TextArg(nullptr)}});
    case EntryIssueKind::FeederNoPoc:
      return t(TextKey::issueFeederNoPoc, {{"team", teamNameOf(competition, issue.teamId)}});
  }
  // The switch has no default, which lets a compiler warn about a kind added later; a value
  // outside the listed kinds gives an empty text.
  return {};
}

QString eligibilityIssueText(const EligibilityIssue& issue, const Competition& competition,
                             const Translate& t) {
  const Angler* angler = competition.findAngler(issue.anglerId);
  // An angler who is not found and one whose name is still empty both appear as a question mark.
  const QString name = angler && !angler->name.empty() ? qs(angler->name) : QStringLiteral("?");
  const TextArg age = issue.age ? TextArg(*issue.age) : TextArg(nullptr);
  const TextArg limit = issue.limit ? TextArg(*issue.limit) : TextArg(nullptr);
  switch (issue.kind) {
    case EligibilityIssueKind::TooYoung:
      return t(TextKey::issueTooYoung, {{"name", name}, {"age", age}, {"limit", limit}});
    case EligibilityIssueKind::TooOld:
      return t(TextKey::issueTooOld, {{"name", name}, {"age", age}, {"limit", limit}});
    case EligibilityIssueKind::Sex:
      // F selects the ladies' text and any other value the men's.
      return t(issue.sex == 'F' ? TextKey::issueOnlyLadies : TextKey::issueOnlyMen, {{"name", name}});
  }
  return {};
}

}  // namespace kelvora
