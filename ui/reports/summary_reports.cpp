/*
 * Orders a competition's anglers by team and formats handicap fractions for printing, as two
 * independent helpers that keep no state.
 */
#include "ui/reports/summary_reports.h"

#include "core/model/numbers.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace kelvora {

std::vector<const Angler*> anglersByTeam(const CompetitionRecord& record) {
  const Competition& c = record.competition;
  std::unordered_map<std::string_view, size_t> teamPlace;
  // emplace keeps the first entry of a repeated team id, so the earlier place counts.
  for (size_t i = 0; i < c.teams.size(); ++i) teamPlace.emplace(c.teams[i].id, i);
  const auto placeOf = [&](const Angler* angler) {
    if (!angler->teamId) return c.teams.size();
    const auto it = teamPlace.find(*angler->teamId);
    return it == teamPlace.end() ? c.teams.size() : it->second;
  };

  // The pointers lead into the record, so the record must outlive the returned list and its
  // anglers must not be moved meanwhile.
  std::vector<const Angler*> anglers;
  anglers.reserve(c.anglers.size());
  for (const Angler& angler : c.anglers) anglers.push_back(&angler);
  std::stable_sort(anglers.begin(), anglers.end(),
                   [&](const Angler* a, const Angler* b) { return placeOf(a) < placeOf(b); });
  return anglers;
}

QString handicapPercent(std::optional<double> fraction) {
  if (!fraction || *fraction == 0) return {};
  return QString::fromStdString(formatNumber(*fraction * 100, 1)) + u'%';
}

}  // namespace kelvora
