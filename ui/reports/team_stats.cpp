// The team statistics: one table per team, its anglers day by day and the team's total.
#include "core/championships/species_names.h"
#include "ui/reports/report_common.h"
#include "ui/reports/reports.h"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace kelvora {

namespace {

// Up to this many days each day gets a fish / kg column beside its points.
constexpr size_t kMaxDetailedDays = 3;


// The column plan, worked out once per report. The row builders read detailed to emit as many
// cells for a day as the day has headings.
struct StatsLayout {
  bool detailed = false;
  int decimals = 0;
  QStringList heads;
  TableOptions options;
};

// The columns are number, angler, the days, then four totals: three days give 2 + 3 * 2 + 4 = 12
// columns, four days give 2 + 4 + 4 = 10. A column added or moved here needs the same change in
// anglerDayCells, anglerRow and teamRow, which fill cells by order alone.
StatsLayout statsLayout(const CompetitionRecord& record, const ReportTranslate& t) {
  const auto& days = record.competition.days;
  StatsLayout layout;
  layout.detailed = days.size() <= kMaxDetailedDays;
  layout.decimals = record.rules.catchRules.weightDecimals;
  const auto add = [&](const QString& head, double width) {
    // The number of heads so far is the index of the column about to be added, so the style must
    // be set before the head is appended.
    layout.options.columnStyles[int(layout.heads.size())] = fixedColumn(width, HAlign::Right);
    layout.heads << head;
  };
  add(reportText(t, TextKey::pdfNo), 13);
  // Appended directly rather than through add, so the angler column gets no fixed width or right
  // alignment.
  layout.heads << reportText(t, TextKey::angler);
  for (const CompetitionDay& day : days) {
    const QString dayHead = reportText(t, TextKey::day) + u' ' + QString::number(day.day);
    if (layout.detailed) {
      add(dayHead + u'\n' + reportText(t, TextKey::fishKg), 20);
      add(reportText(t, TextKey::points), 11);
    } else {
      add(dayHead, 13);
    }
  }
  add(reportText(t, TextKey::fish), 10);
  add(reportText(t, TextKey::pdfWeight), 16);
  add(reportText(t, TextKey::points), 11);
  add(reportText(t, TextKey::position), 10);
  return layout;
}

QString catchText(double fish, double weightKg, int decimals) {
  return numberText(fish) + QStringLiteral(" / ") + fixedText(weightKg, decimals);
}

// Appends two cells in the detailed layout and one otherwise, fished or not, so the columns after
// it stay under their headings.
void anglerDayCells(TableRow& row, const StatsLayout& layout, const AnglerDayResult& day) {
  if (!day.peg) {
    // Also a PoC-averaged day: the average is no day he fished.
    row.insert(row.end(), layout.detailed ? 2 : 1, TableCell(QStringLiteral("-")));
    return;
  }
  QString points = numberText(day.points);
  // The penalty is only shown beside the points, not subtracted here: 12 points with a penalty of
  // 2 read "12 (-2)".
  if (day.penalty != 0) points += QStringLiteral(" (-") + numberText(day.penalty) + u')';
  if (layout.detailed) row.emplace_back(catchText(day.fish, day.weightKg, layout.decimals));
  row.emplace_back(points);
}

// A null result is allowed and still gives a full row. With a result the cells follow
// result->days, which must match the competition's days in number and order to sit under the right
// headings.
TableRow anglerRow(const StatsLayout& layout, const RecordIndex& index, const CompetitionRecord& record,
                   const Angler& angler, const AnglerResult* result) {
  TableRow row{index.affiliationNo(angler.id), QString::fromStdString(angler.name)};
  if (result) {
    for (const AnglerDayResult& day : result->days) anglerDayCells(row, layout, day);
  } else {
    // No result for him (results of another state of the record): no day was fished.
    for (const CompetitionDay& day : record.competition.days) {
      AnglerDayResult unfished;
      unfished.day = day.day;
      anglerDayCells(row, layout, unfished);
    }
  }
  // False for a null result too, which is what guards the dereferences below. Without a fished day
  // the three totals are dashes and the position stays empty.
  const bool fished = result && result->fished;
  const QString none = QStringLiteral("-");
  row.emplace_back(fished ? numberText(result->totalFish) : none);
  row.emplace_back(fished ? fixedText(result->totalWeightKg, layout.decimals) : none);
  row.emplace_back(fished ? numberText(result->totalPoints) : none);
  row.emplace_back(fished ? numberText(result->position) : QString());
  return row;
}

// Follows the cell order of anglerRow, with the number column left empty. A team day prints its
// figures even when they are zero; there is no dash for it.
TableRow teamRow(const StatsLayout& layout, const ReportTranslate& t, const TeamResult& team) {
  TableRow row{QString(), reportText(t, TextKey::teamTotal)};
  for (const TeamDayResult& day : team.days) {
    if (layout.detailed) row.emplace_back(catchText(day.fish, day.weightKg, layout.decimals));
    row.emplace_back(numberText(day.points));
  }
  row.emplace_back(numberText(team.totalFish));
  row.emplace_back(fixedText(team.totalWeightKg, layout.decimals));
  row.emplace_back(numberText(team.totalPoints));
  row.emplace_back(numberText(team.position));
  return row;
}

}  // namespace

QByteArray teamStatsPdf(const CompetitionRecord& record, const CompetitionResults& results, const ReportTranslate& t,
                        const QDateTime& printedAt) {
  ReportDocument doc(reportHeading(record, t), t, printedAt);
  doc.header(reportText(t, TextKey::teamStats));
  const RecordIndex index = recordIndex(record);
  const StatsLayout layout = statsLayout(record, t);

  std::unordered_map<std::string_view, const AnglerResult*> anglerResults;
  // The keys view the ids inside results and the values point at its entries, so the map is valid
  // only while results stays unchanged.
  for (const AnglerResult& result : results.anglers) anglerResults.emplace(result.anglerId, &result);

  std::vector<const TeamResult*> teams;
  for (const TeamResult& team : results.teams) teams.push_back(&team);
  // Sorting pointers leaves results as it is; teams with equal positions keep their order there.
  std::stable_sort(teams.begin(), teams.end(),
                   [](const TeamResult* a, const TeamResult* b) { return a->position < b->position; });

  for (const TeamResult* team : teams) {
    std::vector<TableRow> rows;
    for (const Angler& angler : record.competition.anglers) {
      // An angler without a team, or whose team has no result, appears in no table.
      if (!angler.teamId || *angler.teamId != team->teamId) continue;
      const auto result = anglerResults.find(angler.id);
      rows.push_back(anglerRow(layout, index, record, angler,
                               result == anglerResults.end() ? nullptr : result->second));
    }
    // The total must be the last row, since the hook below finds it by the row count. A team
    // without anglers still gets a table with this row alone.
    rows.push_back(teamRow(layout, t, *team));
    // Copied for each team because the hook depends on that team's number of rows.
    TableOptions options = layout.options;
    options.cellHook = boldLastRow(int(rows.size()));
    doc.table(layout.heads, rows, options, numberText(team->position) + QStringLiteral(". ") + index.teamName(std::string_view(team->teamId)));
  }

  const std::string bonus = speciesDisplayName(record.rules.team.bonus.label, reportLanguage(t).toStdString());
  doc.note(reportText(t, TextKey::teamStatsNote, {{QStringLiteral("bonus"), QString::fromStdString(bonus)}}));
  return doc.finish();
}

}  // namespace kelvora
