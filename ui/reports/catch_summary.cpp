// The catch summary: each day's catch, handicap and points per angler, then a page of totals.
#include "core/championships/species_names.h"
#include "core/scoring/catch_arithmetic.h"
#include "ui/reports/report_common.h"
#include "ui/reports/reports.h"
#include "ui/reports/summary_reports.h"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace kelvora {

namespace {

// Totals print day columns only up to this many days; more would not fit across the page.
constexpr size_t kMaxTotalsDays = 4;

// A category entry of 0 does not count, so rules that list categories with zeros alone print no
// handicap columns. Any helper rating entry counts, whatever its value.
bool showsHandicaps(const RuleSet& rules) {
  if (!rules.handicaps.helperRating.empty()) return true;
  return std::any_of(rules.handicaps.category.begin(), rules.handicaps.category.end(),
                     [](const auto& entry) { return entry.second != 0; });
}

// The day tables' columns, heads and group head, the same for every day.
struct DayLayout {
  std::vector<CatchGroup> groups;  // the score-card columns; empty for a single catch column
  bool handicaps = false;
  QStringList heads;
  TableOptions options;
  std::optional<TableRow> groupHead;
};

// Builds the columns from left to right. slotRow() must add its cells in the same order and under
// the same conditions, or values land under the wrong heads.
DayLayout dayLayout(const RuleSet& rules, const ReportTranslate& t) {
  DayLayout layout;
  if (hasCatchGroups(rules)) layout.groups = rules.catchRules.groups;
  layout.handicaps = showsHandicaps(rules);
  const bool grouped = !layout.groups.empty();

  auto& styles = layout.options.columnStyles;
  const auto add = [&](TextKey key, CellStyle style) {
    // The current number of heads is the index of the column being added, so the style has to be
    // stored before the head is appended.
    styles[int(layout.heads.size())] = style;
    layout.heads << reportText(t, key);
  };
  add(TextKey::peg, fixedColumn(10));
  // Added without a style entry, so the name is the one column with no fixed width.
  layout.heads << reportText(t, TextKey::angler);
  add(TextKey::pdfNo, fixedColumn(13, HAlign::Right));
  add(TextKey::team, fixedColumn(26));
  // At least one fish and weight pair is made: no groups give one pair, three groups give three.
  // Grouped pairs are narrower, 8 and 14 instead of 10 and 16.
  const size_t catchColumns = std::max<size_t>(1, layout.groups.size());
  for (size_t i = 0; i < catchColumns; ++i) {
    add(TextKey::fish, fixedColumn(grouped ? 8 : 10, HAlign::Right));
    add(TextKey::pdfWeight, fixedColumn(grouped ? 14 : 16, HAlign::Right));
  }
  add(TextKey::pdfCatchPts, fixedColumn(13, HAlign::Right));
  if (layout.handicaps) {
    add(TextKey::pdfHandicap, fixedColumn(11, HAlign::Right));
    add(TextKey::pdfAdjusted, fixedColumn(15, HAlign::Right));
  }
  add(TextKey::pdfZonePts, fixedColumn(11, HAlign::Right));
  add(TextKey::pdfPenalty, fixedColumn(9, HAlign::Right));

  if (grouped) {
    const std::string lang = reportLanguage(t).toStdString();
    TableRow head{TableCell::record(QString(), {}, 4)};
    for (const CatchGroup& group : layout.groups) {
      head.push_back(TableCell::record(QString::fromStdString(speciesDisplayName(group.name, lang)),
                                       alignCenter(), 2));
    }
    // The group head's spans must add up to the number of columns. With three groups and handicaps
    // there are 15 heads: 4 in front, 6 for the groups and 5 left for this cell; without handicaps
    // 13 heads leave 3.
    const int rest = int(layout.heads.size()) - 4 - 2 * int(layout.groups.size());
    head.push_back(TableCell::record(QString(), {}, rest));
    layout.groupHead = std::move(head);
  }
  return layout;
}

// The first angler slot of each angler on one day.
std::unordered_map<std::string_view, const SlotResult*> anglerSlots(const std::vector<SlotResult>& slots) {
  // Keys and pointers refer into `slots` and copy nothing, so the map must not outlive that vector
  // or be used after it changes.
  std::unordered_map<std::string_view, const SlotResult*> byAngler;
  for (const SlotResult& slot : slots) {
    // emplace() leaves an existing entry alone, which is what makes the first slot win. Slots of
    // another kind or without an angler are passed over.
    if (slot.kind == SlotKind::Angler && slot.anglerId) byAngler.emplace(*slot.anglerId, &slot);
  }
  return byAngler;
}

// Makes one line of a day table. `layout` must come from the same rules as `record`, since it
// decides how many catch cells and whether handicap cells are added.
TableRow slotRow(const CompetitionRecord& record, const RecordIndex& index, const DayLayout& layout,
                 const CompetitionDay& day, const Angler& angler, const SlotResult& slot) {
  const RuleSet& rules = record.rules;
  const int decimals = rules.catchRules.weightDecimals;
  TableRow row{QString::fromStdString(slot.peg), QString::fromStdString(angler.name),
               index.affiliationNo(angler.id), index.teamName(angler.teamId)};
  const auto catchCells = [&](double fish, double weightKg) {
    row.emplace_back(numberText(fish));
    row.emplace_back(fixedText(weightKg, decimals));
  };
  if (layout.groups.empty()) {
    catchCells(slot.fish, slot.weightKg);
  } else {
    // Gathers the slot's overall and per-group catch in the form groupTotals() takes, which then
    // gives the figures for one group at a time.
    const CatchTotals totals{slot.fish, slot.weightKg, slot.groups};
    for (const CatchGroup& group : layout.groups) {
      const GroupTotals column = groupTotals(rules, &totals, group.id);
      catchCells(column.fish, column.weightKg);
    }
  }
  row.emplace_back(numberText(slot.catchPoints));
  if (layout.handicaps) {
    row.emplace_back(handicapPercent(slot.handicap));
    row.emplace_back(numberText(slot.adjustedCatchPoints));
  }
  row.emplace_back(numberText(slot.zonePoints));
  const double* penalty = day.anglerPenalties.find(angler.id);
  // No penalty entry and a penalty of 0 both leave the cell empty, so that real penalties stand
  // out.
  row.emplace_back(penalty && *penalty != 0 ? numberText(*penalty) : QString());
  return row;
}

void dayPage(ReportDocument& doc, const CompetitionRecord& record, const CompetitionResults& results,
             const ReportTranslate& t, const DayLayout& layout, const CompetitionDay& day) {
  doc.header(reportText(t, TextKey::catchSummary) + QStringLiteral(" \u00b7 ") + reportText(t, TextKey::day) + u' ' +
             QString::number(day.day));
  const RecordIndex index = recordIndex(record);
  // Results are looked up by day number. A day without any results is not an error: `rows` stays
  // empty and the page says so below.
  const auto slots = results.slots.find(day.day);
  std::vector<TableRow> rows;
  if (slots != results.slots.end()) {
    const auto byAngler = anglerSlots(slots->second);
    // The order comes from the team list, not from the slots; anglers without a slot that day get
    // no line.
    for (const Angler* angler : anglersByTeam(record)) {
      const auto slot = byAngler.find(angler->id);
      if (slot != byAngler.end()) rows.push_back(slotRow(record, index, layout, day, *angler, *slot->second));
    }
  }
  // The header is already printed at this point, so the day keeps its page even without a table.
  if (rows.empty()) {
    noDrawLine(doc, t);
    return;
  }
  doc.table(layout.heads, rows, layout.options, std::nullopt, layout.groupHead);
}

void totalsPage(ReportDocument& doc, const CompetitionRecord& record, const CompetitionResults& results,
                const ReportTranslate& t) {
  doc.header(reportText(t, TextKey::catchSummary) + QStringLiteral(" \u00b7 ") + reportText(t, TextKey::totals));
  const RecordIndex index = recordIndex(record);
  const int decimals = record.rules.catchRules.weightDecimals;
  const auto& days = record.competition.days;
  // Four days give ten columns: three in front, four for the days and three totals. With five days
  // all day columns are dropped, not just the fifth, and the totals remain.
  const bool dayColumns = days.size() <= kMaxTotalsDays;

  QStringList heads{reportText(t, TextKey::position), reportText(t, TextKey::angler), reportText(t, TextKey::team)};
  TableOptions options;
  // Styles are keyed by column index: 0 is the position and 2 the team. The angler's name at 1 has
  // no fixed width. Adding a head in front would shift these numbers.
  options.columnStyles = {{0, fixedColumn(10, HAlign::Right)}, {2, fixedColumn(26)}};
  if (dayColumns) {
    for (const CompetitionDay& day : days) {
      options.columnStyles[int(heads.size())] = fixedColumn(20, HAlign::Right);
      heads << reportText(t, TextKey::day) + u' ' + QString::number(day.day) + u'\n' + reportText(t, TextKey::fishKg);
    }
  }
  // The indexes continue from the heads so far, so the totals get their styles with or without day
  // columns: they start at 3 without them and at 5 with two days.
  for (const auto& [key, width] : {std::pair{TextKey::fish, 10.0}, {TextKey::pdfWeight, 16.0}, {TextKey::points, 12.0}}) {
    options.columnStyles[int(heads.size())] = fixedColumn(width, HAlign::Right);
    heads << reportText(t, key);
  }

  std::vector<const AnglerResult*> fished;
  for (const AnglerResult& angler : results.anglers) {
    // Anglers who did not fish are left out of the totals altogether. The pointers refer into
    // results.anglers, which stays unchanged here.
    if (angler.fished) fished.push_back(&angler);
  }
  // The stable sort keeps anglers who share a position in the order the results list them.
  std::stable_sort(fished.begin(), fished.end(),
                   [](const AnglerResult* a, const AnglerResult* b) { return a->position < b->position; });

  std::vector<TableRow> rows;
  rows.reserve(fished.size());
  for (const AnglerResult* angler : fished) {
    TableRow row{numberText(angler->position), index.anglerName(angler->anglerId), index.teamName(angler->teamId)};
    // Must follow the same condition and day order as the heads above, or the totals would slide
    // under the wrong columns.
    if (dayColumns) {
      for (const CompetitionDay& day : days) {
        const auto result = std::find_if(angler->days.begin(), angler->days.end(),
                                         [&](const AnglerDayResult& d) { return d.day == day.day; });
        // The dash stands for a day with no result or no peg. An angler who had a peg but caught
        // nothing gets the zero figures instead.
        const bool pegged = result != angler->days.end() && result->peg;
        row.emplace_back(pegged ? numberText(result->fish) + QStringLiteral(" / ") + fixedText(result->weightKg, decimals)
                                : QStringLiteral("-"));
      }
    }
    row.emplace_back(numberText(angler->totalFish));
    row.emplace_back(fixedText(angler->totalWeightKg, decimals));
    row.emplace_back(numberText(angler->totalPoints));
    rows.push_back(std::move(row));
  }
  doc.table(heads, rows, options);
}

}  // namespace

QByteArray catchSummaryPdf(const CompetitionRecord& record, const CompetitionResults& results, const ReportTranslate& t,
                           const QDateTime& printedAt) {
  ReportDocument doc(reportHeading(record, t), t, printedAt);
  const DayLayout layout = dayLayout(record.rules, t);
  // Tells whether a page has been used yet. Breaks go before a page, not after it, so no blank
  // page ends the report: two days cause two breaks and give at least three pages, the last part
  // being the totals.
  bool first = true;
  for (const CompetitionDay& day : record.competition.days) {
    if (!first) doc.newPage();
    first = false;
    dayPage(doc, record, results, t, layout, day);
  }
  // Without days the totals take the first page rather than leave it blank.
  if (!first) doc.newPage();
  totalsPage(doc, record, results, t);
  return doc.finish();
}

}  // namespace kelvora
