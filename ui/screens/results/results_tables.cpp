/*
 * Turns computed results into the columns and ready-formatted cells that the results tab and the
 * medals panel show. Each table function lays down its columns first and then builds one row per
 * result in that same order, as the model matches cells to columns by position alone. Team and
 * angler rows are sorted here by position, while regions and medallists keep the order they come
 * in. Ids become names on the way, and weights take the number of decimals the record's rules ask
 * for.
 */
#include "ui/screens/results/results_tables.h"

#include "core/model/numbers.h"

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace kelvora {

namespace {

// The dash stands for a value that does not exist, which keeps it apart from a real 0.
const QString kDash = u"\u2013"_s;
const QString kMinus = u"\u2212"_s;

// A string_view need not end in a zero character, so the length is passed along.
QString latin1(std::string_view text) { return QString::fromLatin1(text.data(), qsizetype(text.size())); }
QString number(double value) { return QString::fromStdString(formatNumber(value)); }
QString fixed(double value, int decimals) { return QString::fromStdString(formatFixed(value, decimals)); }

ScreenColumn textColumn(const QString& head, bool stretch = false) {
  return ScreenColumn(head, Qt::AlignLeft, false, stretch);
}
ScreenColumn numberColumn(const QString& head, bool bold = false) {
  return ScreenColumn(head, Qt::AlignRight, bold);
}

QString dayHead(const Translate& t, int day) { return t(TextKey::day) + u" "_s + QString::number(day); }

// The columns both results tables end with: one per day, then fish, weight and points.
void addDayAndTotalColumns(ScreenTable& table, const std::vector<int>& days, const Translate& t) {
  // The row loops of both results tables push their cells in this same order, so a column added or
  // moved here needs the same change in both.
  for (int day : days) table.columns.push_back(numberColumn(dayHead(t, day)));
  table.columns.push_back(numberColumn(t(TextKey::fish)));
  table.columns.push_back(numberColumn(t(TextKey::weight)));
  table.columns.push_back(numberColumn(t(TextKey::points), true));
}

// Takes each day's own number, not its place in the list: days numbered 2 and 3 get heads with 2
// and 3, and results are looked up by those numbers.
std::vector<int> dayNumbers(const Competition& competition) {
  std::vector<int> days;
  days.reserve(competition.days.size());
  for (const CompetitionDay& day : competition.days) days.push_back(day.day);
  return days;
}

// The items by position, lowest first; equal positions keep their order.
template <typename Result>
std::vector<const Result*> byPosition(const std::vector<Result>& results) {
  // The pointers lead into the caller's vector, which must stay unchanged while they are in use.
  // Positions 2, 1, 2 come out as 1, then the first 2, then the second.
  std::vector<const Result*> sorted;
  sorted.reserve(results.size());
  for (const Result& result : results) sorted.push_back(&result);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Result* a, const Result* b) { return a->position < b->position; });
  return sorted;
}

template <typename Day>
const Day* dayOf(const std::vector<Day>& days, int number) {
  // A null result means that there is no entry for that day, and callers have to check for it.
  for (const Day& day : days)
    if (day.day == number) return &day;
  return nullptr;
}

}  // namespace

// An id that matches no team is shown as it is, so the row still says whom it concerns.
QString teamNameOrId(const Competition& competition, const std::string& teamId) {
  const Team* team = competition.findTeam(teamId);
  return QString::fromStdString(team ? team->name : teamId);
}

QString anglerNameOrId(const Competition& competition, const std::string& anglerId) {
  const Angler* angler = competition.findAngler(anglerId);
  return QString::fromStdString(angler ? angler->name : anglerId);
}

ScreenTable teamResultsTable(const CompetitionRecord& record, const CompetitionResults& results,
                              const std::optional<std::map<std::string, double>>& cupPoints,
                              const Translate& t) {
  const Competition& competition = record.competition;
  const std::vector<int> days = dayNumbers(competition);
  ScreenTable table;
  table.columns.push_back(numberColumn(t(TextKey::position), true));
  table.columns.push_back(textColumn(t(TextKey::team), true));
  addDayAndTotalColumns(table, days, t);
  // The row loop tests the same condition and adds its cup cell last, so that rows and columns
  // stay equally long.
  if (cupPoints) {
    ScreenColumn cup = numberColumn(t(TextKey::halvardCup));
    cup.hover = t(TextKey::halvardCupTitle);
    table.columns.push_back(cup);
  }
  const int decimals = record.rules.catchRules.weightDecimals;
  for (const TeamResult* team : byPosition(results.teams)) {
    std::vector<ScreenCell> row;
    row.push_back({number(team->position)});
    row.push_back({teamNameOrId(competition, team->teamId)});
    // The trailing underscore keeps the loop variable from hiding the number() function used
    // inside the loop.
    for (int number_ : days) {
      const TeamDayResult* day = dayOf(team->days, number_);
      // No result for the day leaves an empty cell, so the later ones still fall under their
      // heads. Otherwise 12 points at position 3 read "12" with a small "(3)" after them.
      if (!day) row.emplace_back();
      else row.push_back({number(day->points), u"("_s + number(day->position) + u")"_s});
    }
    row.push_back({number(team->totalFish)});
    row.push_back({fixed(team->totalWeightKg, decimals)});
    row.push_back({number(team->totalPoints)});
    if (cupPoints) {
      const auto found = cupPoints->find(team->teamId);
      // A team missing from the cup points gets a dash, while one that is listed with 0 shows 0.
      row.push_back({found == cupPoints->end() ? kDash : number(found->second)});
    }
    table.rows.push_back(std::move(row));
  }
  return table;
}

ScreenTable individualResultsTable(const CompetitionRecord& record, const CompetitionResults& results,
                                    const Translate& t) {
  const Competition& competition = record.competition;
  const std::vector<int> days = dayNumbers(competition);
  ScreenTable table;
  table.columns.push_back(numberColumn(t(TextKey::position), true));
  table.columns.push_back(textColumn(t(TextKey::angler), true));
  table.columns.push_back(textColumn(t(TextKey::team), true));
  addDayAndTotalColumns(table, days, t);
  const int decimals = record.rules.catchRules.weightDecimals;
  const QString averagedTitle = t(TextKey::averagedTitle);
  for (const AnglerResult* angler : byPosition(results.anglers)) {
    // Anglers who did not fish get no row. The others keep the positions they were given and are
    // not numbered anew.
    if (!angler->fished) continue;
    std::vector<ScreenCell> row;
    ScreenCell position{number(angler->position)};
    // The asterisk refers to the note that the results tab puts under this table; hovering over
    // the position gives the same explanation.
    if (angler->averaged) {
      position.text += u"*"_s;
      position.hover = averagedTitle;
    }
    row.push_back(position);
    row.push_back({anglerNameOrId(competition, angler->anglerId)});
    row.push_back({angler->teamId ? teamNameOrId(competition, *angler->teamId) : QString()});
    for (int number_ : days) {
      const AnglerDayResult* day = dayOf(angler->days, number_);
      ScreenCell cell;
      // The averaged case must be tested first, because such a day shows its points whether or not
      // there was a peg: 7.5 reads "7.5*". With a peg, the points show even when they are 0; a day
      // with neither, or with no entry at all, shows the dash.
      if (day && day->averaged) cell.text = number(day->points) + u"*"_s;
      else if (day && day->peg) cell.text = number(day->points);
      else cell.text = kDash;
      // Decided apart from the cell's main text, so a penalty also shows beside a dash. A penalty
      // of 5 appears as a red 5 with a minus sign.
      if (day && day->penalty != 0) {
        cell.after = kMinus + number(day->penalty);
        cell.afterIsError = true;
      }
      row.push_back(cell);
    }
    row.push_back({number(angler->totalFish)});
    row.push_back({fixed(angler->totalWeightKg, decimals)});
    row.push_back({number(angler->totalPoints)});
    table.rows.push_back(std::move(row));
  }
  return table;
}

// Tests fished as well because an averaged angler who did not fish has no row, and so no marked
// position for the note to explain.
bool listsAveragedAngler(const CompetitionResults& results) {
  return std::any_of(results.anglers.begin(), results.anglers.end(),
                     [](const AnglerResult& angler) { return angler.fished && angler.averaged; });
}

ScreenTable medalRegionTable(const MedalResult& medals, const Translate& t) {
  ScreenTable table;
  table.columns = {numberColumn(t(TextKey::position), true), textColumn(t(TextKey::region), true),
                   numberColumn(t(TextKey::medal_gold)),       numberColumn(t(TextKey::medal_silver)),
                   numberColumn(t(TextKey::medal_bronze)),     numberColumn(t(TextKey::total), true)};
  for (const RegionMedals& region : medals.regions) {
    // The order is that of the medal result; nothing is sorted here, and the position is shown as
    // given.
    table.rows.push_back({{number(region.position)},
                          {QString::fromStdString(region.region)},
                          {QString::number(region.gold)},
                          {QString::number(region.silver)},
                          {QString::number(region.bronze)},
                          {QString::number(region.total)}});
  }
  return table;
}

ScreenTable medalCategoryTable(const CompetitionRecord& record, const MedalCategory& category,
                                const Translate& t) {
  const Competition& competition = record.competition;
  ScreenTable table;
  ScreenColumn medal = textColumn(t(TextKey::medal));
  // textColumn has no parameter for bold, so it is set before the column is copied into the table.
  medal.bold = true;
  table.columns = {medal,
                   textColumn(t(TextKey::angler), true),
                   textColumn(t(TextKey::team)),  // narrow cards: the names get the room
                   numberColumn(t(TextKey::position)),
                   numberColumn(t(TextKey::fish)),
                   numberColumn(t(TextKey::weight))};
  const int decimals = record.rules.catchRules.weightDecimals;
  for (const Medallist& medallist : category.medallists) {
    const AnglerResult& result = medallist.result;
    // The medal's enum value is the index into kMedalNames, so the names must stay in the enum's
    // order. The name found is then translated as a medal value.
    table.rows.push_back(
        {{t.value(ValueFamily::medal, latin1(kMedalNames[int(medallist.medal)]))},
         {anglerNameOrId(competition, result.anglerId)},
         {result.teamId ? teamNameOrId(competition, *result.teamId) : QString()},
         {number(result.position)},
         {number(result.totalFish)},
         {fixed(result.totalWeightKg, decimals)}});
  }
  return table;
}

QString uncategorisedNames(const Competition& competition, const MedalResult& medals, const Translate& t) {
  // Up to 20 anglers are named; from 21 on, the text gives only their number, so that the note
  // stays short. An empty list would give an empty text, but the medals panel hides its note in
  // that case and does not ask.
  if (medals.uncategorised.size() > 20) return t(TextKey::anglerCount, {{"count", medals.uncategorised.size()}});
  QStringList names;
  for (const AnglerResult& result : medals.uncategorised) names.append(anglerNameOrId(competition, result.anglerId));
  return names.join(u", "_s);
}

}  // namespace kelvora
