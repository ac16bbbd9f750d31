/*
 * Turns the findings of the draw checks into translated lines for the user. drawWarningTexts is
 * given the problems by its caller, asks for the other kinds of finding itself and appends them in
 * a fixed order, while the other two public functions word a single finding each. Ids become names
 * on the way.
 */
#include "ui/screens/draw/draw_findings.h"

#include "core/draw/day_layout.h"
#include "core/draw/draw_checks.h"
#include "core/scoring/poc_rules.h"

#include <string_view>

namespace kelvora {
namespace {

QString text(const std::string& value) { return QString::fromStdString(value); }

// A team's or an angler's name; "?" when unknown or empty.
QString nameOr(const std::string* name) {
  return name && !name->empty() ? text(*name) : QStringLiteral("?");
}

QString teamName(const Competition& competition, const std::string& id) {
  const Team* team = competition.findTeam(id);
  return nameOr(team ? &team->name : nullptr);
}

QString anglerName(const Competition& competition, const std::string& id) {
  const Angler* angler = competition.findAngler(id);
  return nameOr(angler ? &angler->name : nullptr);
}

}  // namespace

QString drawProblemText(const Translate& t, const std::string& problem) {
  if (problem == "zoneRepeats") return t(TextKey::problemZoneRepeats);
  if (problem == "tooFewTeams") return t(TextKey::problemTooFewTeams);
  constexpr std::string_view kDuplicate = "duplicateZone:";
  if (problem.starts_with(kDuplicate)) {
    // kind:team:zone:max, where only the team's name may hold the separator
    const std::string rest = problem.substr(kDuplicate.size());
    // Reading from the end keeps a separator inside the team's name: "Reef:Two:B:2" has its last
    // one at 10 and the one before at 8, which gives team "Reef:Two", zone "B" and max "2".
    const auto maxAt = rest.rfind(':');
    // A separator at 0 is ruled out first, because maxAt - 1 would wrap round and search the whole
    // text again. With fewer than two separators the finding is shown unparsed.
    const auto zoneAt = maxAt == std::string::npos || maxAt == 0 ? std::string::npos
                                                                  : rest.rfind(':', maxAt - 1);
    if (zoneAt != std::string::npos) {
      return t(TextKey::problemDuplicateZone,
               {{"team", text(rest.substr(0, zoneAt))},
                {"zone", text(rest.substr(zoneAt + 1, maxAt - zoneAt - 1))},
                {"max", text(rest.substr(maxAt + 1))}});
    }
  }
  return text(problem);
}

QString drawIssueText(const Translate& t, const DrawIssue& issue, const Competition& competition) {
  const auto kind = static_cast<std::size_t>(issue.kind);
  // The kind is used as an index, so the table of keys must follow the order of the enum and have
  // an entry for every kind.
  const std::string_view key = kDrawIssueTextKeys[kind];
  return t(QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size())),
           {{"team", teamName(competition, issue.team)},
            {"day", issue.day},
            {"peg", text(issue.peg)},
            {"zone", text(issue.zone)},
            {"next", text(issue.next)},
            {"times", issue.times},
            {"limit", issue.limit}});
}

QStringList drawWarningTexts(const Translate& t, const RuleSet& rules,
                             const Competition& competition,
                             const std::vector<std::string>& problems) {
  QStringList out;
  for (const auto& problem : problems) out.append(drawProblemText(t, problem));
  for (const auto& replaced : pocSubstitutionWarnings(competition, rules)) {
    out.append(t(TextKey::pocReplaced, {{"day", replaced.day},
                                        {"reserve", anglerName(competition, replaced.reserveId)},
                                        {"name", anglerName(competition, replaced.anglerId)},
                                        {"required", replaced.required}}));
  }
  // The rules can be checked only against a draw order, which is optional; the teams not drawn are
  // asked for either way.
  if (competition.drawOrder) {
    std::vector<std::string> teamIds;
    teamIds.reserve(competition.teams.size());
    for (const auto& team : competition.teams) teamIds.push_back(team.id);
    for (const auto& issue : drawIssues(rules, *competition.drawOrder, teamIds))
      out.append(drawIssueText(t, issue, competition));
  }
  const auto notDrawn = teamsNotInDraw(competition);
  if (!notDrawn.empty()) {
    QStringList names;
    for (const auto& id : notDrawn) {
      const Team* team = competition.findTeam(id);
      // A team without a name shows its id here, not "?", so that several of them in the joined
      // list can be told apart.
      names.append(team && !team->name.empty() ? text(team->name) : text(id));
    }
    out.append(t(TextKey::teamsNotDrawn, {{"teams", names.join(QStringLiteral(", "))}}));
  }
  return out;
}

}  // namespace kelvora
