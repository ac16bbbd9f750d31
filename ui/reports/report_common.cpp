/*
 * Links the reports to the text catalogue, the record and the number formats. reportTranslate
 * wraps the typed catalogue function so that reports can ask by key name with Qt values.
 * RecordIndex maps ids to the record's own anglers and teams, and its text methods fall back to
 * the id or to nothing, so a table can print a cell for any id.
 */
#include "ui/reports/report_common.h"

#include "core/model/numbers.h"
#include "core/model/sections.h"
#include "ui/texts/text_catalogue.h"

#include <string>

namespace kelvora {

ReportTranslate reportTranslate(const Translate& t) {
  // The catalogue function is captured by copy, so the result stays usable after the caller's own
  // is gone.
  return [t](const char* key, const QVariantMap& params) {
    const QString name = QString::fromUtf8(key);
    const std::optional<TextKey> found = findTextKey(name);
    if (!found) return name;
    // The names are complete before the second loop uses them, so the vector no longer grows while
    // parameters are built from its entries. Both loops walk the unchanged map in the same order,
    // which is why names[i] belongs to the current value.
    std::vector<std::string> names;
    names.reserve(size_t(params.size()));
    for (auto it = params.begin(); it != params.end(); ++it) names.push_back(it.key().toStdString());
    std::vector<TextParam> values;
    values.reserve(names.size());
    size_t i = 0;
    for (auto it = params.begin(); it != params.end(); ++it, ++i) {
      // Only int, long long and double go on as numbers. Other types, bool and unsigned ones
      // included, end in the last branch as text.
      const QVariant& v = it.value();
      if (v.isNull()) {
        values.push_back({names[i], TextArg(nullptr)});
      } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
        values.push_back({names[i], TextArg(v.toLongLong())});
      } else if (v.typeId() == QMetaType::Double) {
        values.push_back({names[i], TextArg(v.toDouble())});
      } else {
        values.push_back({names[i], TextArg(v.toString())});
      }
    }
    return t(*found, values);
  };
}

ReportHeading reportHeading(const CompetitionRecord& record, const ReportTranslate& t) {
  const std::string lang = reportLanguage(t).toStdString();
  return {QString::fromStdString(record.name), QString::fromStdString(record.rules.name),
          QString::fromStdString(sectionLabel(record.competition, lang))};
}

RecordIndex::RecordIndex(const CompetitionRecord& record) {
  const Competition& c = record.competition;
  // Keys and values both point into the record, so adding, removing or renaming entries there also
  // breaks the index, not just destroying the record.
  m_anglers.reserve(c.anglers.size());
  m_teams.reserve(c.teams.size());
  // The first of two entries with one id answers, as a search through the list would.
  for (const Angler& a : c.anglers) m_anglers.emplace(a.id, &a);
  for (const Team& team : c.teams) m_teams.emplace(team.id, &team);
}

const Angler* RecordIndex::angler(std::string_view id) const {
  const auto it = m_anglers.find(id);
  return it == m_anglers.end() ? nullptr : it->second;
}

const Team* RecordIndex::team(std::string_view id) const {
  const auto it = m_teams.find(id);
  return it == m_teams.end() ? nullptr : it->second;
}

QString RecordIndex::teamName(std::string_view id) const {
  if (id.empty()) return {};
  const Team* found = team(id);
  return QString::fromStdString(found ? found->name : std::string(id));
}

QString RecordIndex::anglerName(std::string_view id) const {
  // There is no test for an empty id as in teamName: when no angler has it, the fallback prints
  // the id, which is empty text anyway.
  const Angler* found = angler(id);
  return QString::fromStdString(found ? found->name : std::string(id));
}

QString RecordIndex::affiliationNo(std::string_view id) const {
  const Angler* found = angler(id);
  if (!found || !found->affiliationNo) return {};
  return QString::number(*found->affiliationNo);
}

QString numberText(double value) { return QString::fromStdString(formatNumber(value)); }

QString fixedText(double value, int decimals) { return QString::fromStdString(formatFixed(value, decimals)); }

QString weightText(double kg, int decimals) { return fixedText(kg, decimals) + QStringLiteral(" kg"); }

std::function<void(CellHookData&)> boldLastRow(int rowCount) {
  return [rowCount](CellHookData& data) {
    // Rows count from 0, so of 5 rows number 4 is bold. The section test keeps a head row with the
    // same number plain.
    if (data.section == TableSection::Body && data.row == rowCount - 1) data.style.bold = true;
  };
}

void noDrawLine(ReportDocument& doc, const ReportTranslate& t) {
  doc.setFont({false, 10});
  doc.setTextColour(grey(110));
  // The position is fixed at 30 mm, where header() leaves off, and the document's own position
  // doesn't move. Anything laid out next would start at the same height.
  doc.text(pdfText(reportText(t, TextKey::noDraw)), pageMargin, 30);
}

}  // namespace kelvora
