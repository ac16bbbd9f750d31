// What every report shares: the catalogue as a report text function, the page heading of a record,
// look-ups of anglers and teams by id, and the small text forms the tables print.
#pragma once

#include "core/model/competition.h"
#include "core/model/nullable.h"
#include "ui/reports/report_document.h"
#include "ui/texts/translate.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kelvora {

// The catalogue's text function as the report pages take it; a key the catalogue lacks comes
// back as itself.
ReportTranslate reportTranslate(const Translate& t);

// The header of a record's reports: its name, its rule set's name and the section label in the
// report's language.
ReportHeading reportHeading(const CompetitionRecord& record, const ReportTranslate& t);

// The anglers and teams of one record by id; the record must outlive the index.
class RecordIndex {
public:
  explicit RecordIndex(const CompetitionRecord& record);

  const Angler* angler(std::string_view id) const;
  const Team* team(std::string_view id) const;
  // Empty for no id; the team's name when known; otherwise the id itself.
  QString teamName(std::string_view id) const;
  QString teamName(const std::optional<std::string>& id) const { return teamName(id ? *id : std::string_view()); }
  QString teamName(const Nullable<std::string>& id) const { return id ? teamName(std::string_view(*id)) : QString(); }
  // The angler's name; his id when the competition has no such angler.
  QString anglerName(std::string_view id) const;
  // The angler's federation number as text; empty without one.
  QString affiliationNo(std::string_view id) const;

private:
  std::unordered_map<std::string_view, const Angler*> m_anglers;
  std::unordered_map<std::string_view, const Team*> m_teams;
};

inline RecordIndex recordIndex(const CompetitionRecord& record) { return RecordIndex(record); }

// formatNumber / formatFixed as report cell texts.
QString numberText(double value);
QString fixedText(double value, int decimals);
// The kilograms to the given decimals followed by " kg".
QString weightText(double kg, int decimals);

// A cell hook that prints every cell of the last of rowCount body rows bold.
std::function<void(CellHookData&)> boldLastRow(int rowCount);

// "There is no draw for this day yet." where a day's table would start.
void noDrawLine(ReportDocument& doc, const ReportTranslate& t);

}  // namespace kelvora
