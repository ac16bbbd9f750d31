// The draw report: the peg list of each chosen day, a page per day and a table per zone.
#include "ui/reports/report_common.h"
#include "ui/reports/report_days.h"
#include "ui/reports/reports.h"

#include <algorithm>

namespace kelvora {

namespace {

// Each slot kind fills the same four cells, in the order of drawPdf's heads: peg, sub-zone, team,
// angler.
TableRow drawRow(const Slot& slot, const QString& subZone, const RecordIndex& index,
                 const ReportTranslate& t) {
  switch (slot.kind) {
    case SlotKind::Filler:
      // A filler prints "x" where the others print their peg. Its text, which names the source
      // peg, goes into the team column and the angler cell stays empty.
      return {QStringLiteral("x"), subZone,
              reportText(t, TextKey::filler, {{QStringLiteral("peg"), QString::fromStdString(slot.sourcePeg.value_or(""))}}),
              QString()};
    case SlotKind::Empty:
      return {QString::fromStdString(slot.peg), subZone, QString(), reportText(t, TextKey::emptyPeg)};
    case SlotKind::Angler:
      break;
  }
  // An id the index doesn't know leaves the team empty but still prints the id itself in the
  // angler column, so the slot is never dropped from the list.
  const std::string id = slot.anglerId.value_or("");
  const Angler* angler = index.angler(id);
  return {QString::fromStdString(slot.peg), subZone, angler ? index.teamName(angler->teamId) : QString(),
          index.anglerName(id)};
}

TableOptions drawTableOptions() {
  TableOptions options;
  options.pageBreak = PageBreakMode::Avoid;
  options.styles = CellStyle{.fontSize = 7.5, .padding = Padding{0.7, 1.2, 0.7, 1.2}};
  options.columnStyles[0] = CellStyle{.width = 12};
  options.columnStyles[1] = CellStyle{.width = 12, .halign = HAlign::Center};
  return options;
}

}  // namespace

QByteArray drawPdf(const CompetitionRecord& record, const ReportTranslate& t, const QDateTime& printedAt,
                   const std::vector<int>& days) {
  ReportDocument doc(reportHeading(record, t), t, printedAt);
  const RecordIndex index(record);
  const QStringList heads = {reportText(t, TextKey::peg), reportText(t, TextKey::pdfSubZone), reportText(t, TextKey::team),
                             reportText(t, TextKey::angler)};
  const TableOptions options = drawTableOptions();
  const QString dot = QStringLiteral(" \u00b7 ");
  bool first = true;
  for (const int number : days) {
    // The document already starts with one page, so breaking before the first day would leave a
    // blank sheet in front.
    if (!first) doc.newPage();
    first = false;
    // The header is printed before the day is looked up, so a number the competition lacks still
    // gets its own page, with no table on it.
    doc.header(reportText(t, TextKey::draw) + dot + reportText(t, TextKey::day) + u' ' + QString::number(number));
    const CompetitionDay* day = dayByNumber(record.competition, number);
    if (!day) continue;
    // The tables follow the order of the zones in the rules, not that of the day's sub-zones.
    for (const std::string& zone : record.rules.structure.zones) {
      const auto inZone = [&](const SubZone& s) { return s.zone == zone; };
      // A zone without sub-zones on this day is left out; otherwise it would print as a title and
      // heads with no rows.
      if (std::none_of(day->subZones.begin(), day->subZones.end(), inZone)) continue;
      std::vector<TableRow> rows;
      for (const SubZone& subZone : day->subZones) {
        if (!inZone(subZone)) continue;
        const QString subZoneText = QString::number(subZone.index);
        for (const Slot& slot : subZone.slots) rows.push_back(drawRow(slot, subZoneText, index, t));
      }
      doc.table(heads, rows, options, reportText(t, TextKey::zone) + u' ' + QString::fromStdString(zone));
    }
  }
  return doc.finish();
}

}  // namespace kelvora
