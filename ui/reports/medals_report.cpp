// The medals report: the medal count per region and the medallists of each angler category.
#include "core/championships/medals.h"
#include "ui/reports/report_common.h"
#include "ui/reports/reports.h"

#include <string>
#include <vector>

namespace kelvora {
namespace {

// Beyond this many the note gives the uncategorised anglers' count instead of their names.
constexpr size_t kMostNamesInNote = 20;

// Prints nothing when every angler has a category, so the caller needn't check first.
void uncategorisedNote(ReportDocument& doc, const MedalResult& medals, const RecordIndex& index,
                       const ReportTranslate& t) {
  if (medals.uncategorised.empty()) return;
  QString names;
  // Exactly 20 anglers are still listed by name; from 21 on the same placeholder of the note
  // receives the count text instead.
  if (medals.uncategorised.size() > kMostNamesInNote) {
    // The cast matters: reportTranslate takes only int, long long and double as numbers, and would
    // pass an unsigned size on as text.
    names = reportText(t, TextKey::anglerCount, {{QStringLiteral("count"), qlonglong(medals.uncategorised.size())}});
  } else {
    QStringList list;
    for (const AnglerResult& a : medals.uncategorised) list << index.anglerName(a.anglerId);
    names = list.join(QStringLiteral(", "));
  }
  doc.note(reportText(t, TextKey::uncategorisedNote, {{QStringLiteral("names"), names}}));
}

void medalTable(ReportDocument& doc, const MedalResult& medals, const ReportTranslate& t) {
  std::vector<TableRow> rows;
  for (const RegionMedals& region : medals.regions) {
    rows.push_back({numberText(region.position), QString::fromStdString(region.region), numberText(region.gold),
                    numberText(region.silver), numberText(region.bronze), numberText(region.total)});
  }
  TableOptions options;
  // The keys are column indexes and must follow the heads below. Column 1, the region, has no
  // entry and so no fixed width.
  options.columnStyles = {{0, fixedColumn(12, HAlign::Right)},
                          {2, fixedColumn(18, HAlign::Right)},
                          {3, fixedColumn(18, HAlign::Right)},
                          {4, fixedColumn(18, HAlign::Right)},
                          {5, fixedColumn(16, HAlign::Right)}};
  doc.table({reportText(t, TextKey::position), reportText(t, TextKey::region), reportText(t, TextKey::medal_gold),
             reportText(t, TextKey::medal_silver), reportText(t, TextKey::medal_bronze), reportText(t, TextKey::total)},
            rows, options, reportText(t, TextKey::medalTable));
}

// Prints one of two tables under the same title: two heads with a line of text when nobody won a
// medal, otherwise seven heads with a row per medallist.
void categoryTable(ReportDocument& doc, const MedalCategory& category, const RecordIndex& index, int decimals,
                   const ReportTranslate& t) {
  // The count in the title is that of the category's entrants, which can be larger than the number
  // of medallists listed below it.
  const QString title = reportText(t, TextKey::categoryEntrants, {{QStringLiteral("n"), QString::fromStdString(category.category)},
                                                           {QStringLiteral("count"), category.entrants}});
  TableOptions options;
  // Set before the branch because both forms of the table have the medal as their first column.
  // The other widths belong to the seven-column form only.
  options.columnStyles[0] = fixedColumn(20);
  if (category.medallists.empty()) {
    const TableRow row{TableCell::record(pdfText(reportText(t, TextKey::noCategoryAnglers)), {}, 2)};
    doc.table({reportText(t, TextKey::medal), reportText(t, TextKey::angler)}, {row}, options, title);
    return;
  }
  std::vector<TableRow> rows;
  for (const Medallist& m : category.medallists) {
    // The text key is put together at run time, so each entry of kMedalNames needs a catalogue
    // text under "medal_" plus its name. The entries must also stay in the order of the enum,
    // whose number is the index here.
    const std::string medalKey = "medal_" + std::string(kMedalNames[int(m.medal)]);
    const AnglerResult& r = m.result;
    rows.push_back({reportTextOf(t, medalKey.c_str()), index.anglerName(r.anglerId), index.teamName(r.teamId),
                    numberText(r.position), numberText(r.totalPoints), numberText(r.totalFish),
                    weightText(r.totalWeightKg, decimals)});
  }
  // Columns 1 and 2, the angler and the team, are left without a fixed width; the figures are
  // right-aligned so that their digits line up.
  options.columnStyles[3] = fixedColumn(12, HAlign::Right);
  options.columnStyles[4] = fixedColumn(14, HAlign::Right);
  options.columnStyles[5] = fixedColumn(12, HAlign::Right);
  options.columnStyles[6] = fixedColumn(22, HAlign::Right);
  doc.table({reportText(t, TextKey::medal), reportText(t, TextKey::angler), reportText(t, TextKey::team), reportText(t, TextKey::position),
             reportText(t, TextKey::points), reportText(t, TextKey::fish), reportText(t, TextKey::pdfWeight)},
            rows, options, title);
}

}  // namespace

// Runs in print order: the header, the note on uncategorised anglers, the table per region, then a
// table per category.
QByteArray medalsPdf(const CompetitionRecord& record, const CompetitionResults& results, const ReportTranslate& t,
                     const QDateTime& printedAt) {
  ReportDocument doc(reportHeading(record, t), t, printedAt);
  doc.header(reportText(t, TextKey::medals));
  const std::optional<MedalResult> medals = computeMedals(record.rules, record.competition, results);
  // Without a medal result the report is still a valid PDF, holding just the header and the
  // footer.
  if (medals) {
    const RecordIndex index(record);
    uncategorisedNote(doc, *medals, index, t);
    medalTable(doc, *medals, t);
    for (const MedalCategory& category : medals->categories) {
      categoryTable(doc, category, index, record.rules.catchRules.weightDecimals, t);
    }
  }
  return doc.finish();
}

}  // namespace kelvora
