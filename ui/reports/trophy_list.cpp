/*
 * Prints the prize-giving sheet as one PDF that goes from the competition's details through the
 * fish, bag, team, angler and day awards. The constructor prepares what the sections share: the
 * record index, the language, the weight decimals, the trophy summary and the open document.
 * build() then calls the sections one after another, and each appends its table to that document,
 * so the order of the calls is the order on paper. The team, champion and day tables run from the
 * lower places up to the winner, while the bag and fish awards start with the best. Place texts
 * come from ordinals().
 */
#include "ui/reports/trophy_list.h"

#include "core/championships/species_names.h"
#include "core/championships/trophy_summary.h"
#include "ui/reports/report_common.h"
#include "ui/reports/reports.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace kelvora {
namespace {

// The names of the officials of one role, in list order.
QString officialNames(const Competition& competition, const char* role) {
  // A role nobody holds gives an empty string, which makes details() leave out its row.
  QStringList names;
  if (competition.officials) {
    for (const Official& official : *competition.officials) {
      if (official.role == role) names << QString::fromStdString(official.name);
    }
  }
  return names.join(QStringLiteral(", "));
}

QString optionalText(const std::optional<std::string>& text) {
  return text ? QString::fromStdString(*text) : QString();
}

// Builds a single sheet: build() finishes the document, so an object is meant for one call. The
// record, results and translator are held by reference and must outlive it.
class TrophyList {
public:
  TrophyList(const CompetitionRecord& record, const CompetitionResults& results, const ReportTranslate& t,
             const QDateTime& printedAt)
      : m_record(record),
        m_results(results),
        m_t(t),
        m_index(record),
        m_language(reportLanguage(t)),
        m_decimals(record.rules.catchRules.weightDecimals),
        m_summary(trophySummary(record.rules, record.competition, results)),
        m_doc(reportHeading(record, t), t, printedAt) {}

  // The calls set the printed order, and finish() must come last because it closes the document
  // the sections write to.
  QByteArray build() {
    m_doc.header(text(TextKey::trophyList));
    details();
    heaviestFish();
    anglerAwards(TextKey::heaviestBag, m_summary.heaviestBags, true);
    anglerAwards(TextKey::mostFish, m_summary.mostFish, false);
    teams();
    championAngler();
    dayWinners();
    return m_doc.finish();
  }

private:
  // These helpers fix the translator, language and weight decimals, so the sections cannot differ
  // in them.
  QString text(TextKey key, const QVariantMap& params = {}) const { return reportText(m_t, key, params); }
  QString place(double position) const { return ordinals(position, m_language); }
  QString weight(double kg) const { return weightText(kg, m_decimals); }
  // Looks the team up through the record, for heavy fish, where only the angler's id is used; an
  // unknown angler gives an empty team.
  QString teamOfAngler(const std::string& anglerId) const {
    const Angler* angler = m_index.angler(anglerId);
    return angler ? m_index.teamName(angler->teamId) : QString();
  }

  // Rows without a value are dropped, so a sparse record leaves no empty labels. The two totals
  // are added afterwards without that test and appear even when they are zero.
  void details() {
    const Competition& c = m_record.competition;
    QStringList organisers;
    if (c.organisers) {
      for (const std::string& name : *c.organisers) organisers << QString::fromStdString(name);
    }
    const std::pair<TextKey, QString> optionalRows[] = {
        {TextKey::venue, optionalText(c.venue)},
        {TextKey::dates, optionalText(c.dates)},
        {TextKey::organisers, organisers.join(QStringLiteral(", "))},
        {TextKey::official_chief, officialNames(c, "chief")},
        {TextKey::official_control, officialNames(c, "control")},
        {TextKey::official_zone, officialNames(c, "zone")},
        {TextKey::official_computer, officialNames(c, "computer")},
    };
    std::vector<std::pair<QString, QString>> rows;
    for (const auto& [key, value] : optionalRows) {
      if (!value.isEmpty()) rows.emplace_back(text(key), value);
    }
    rows.emplace_back(text(TextKey::totalFish), numberText(m_summary.totalFish));
    rows.emplace_back(text(TextKey::totalWeight), weight(m_summary.totalWeightKg));
    m_doc.keyValues(rows);
  }

  void heaviestFish() {
    // With no heavy fish the whole table is skipped, title included; the bag, fish and day tables
    // have no such check.
    if (m_summary.heaviestFish.empty()) return;
    const std::string language = m_language.toStdString();
    std::vector<TableRow> rows;
    for (const HeavyFish& fish : m_summary.heaviestFish) {
      rows.push_back({QString::fromStdString(speciesDisplayName(fish.species, language)),
                      m_index.anglerName(fish.anglerId), teamOfAngler(fish.anglerId), weight(fish.weightKg)});
    }
    TableOptions options;
    options.columnStyles = {{0, fixedColumn(36)}, {3, fixedColumn(22, HAlign::Right)}};
    m_doc.table({text(TextKey::species), text(TextKey::angler), text(TextKey::team), text(TextKey::pdfWeight)}, rows, options,
                text(TextKey::heaviestFish));
  }

  // The heaviest bags or the most fish, best first.
  void anglerAwards(TextKey title, const std::vector<AnglerResult>& anglers, bool weightFirst) {
    // The place is the index in the list plus one, not the angler's own position in the
    // competition, so the summary's order decides it and equal catches still get 1st and 2nd.
    std::vector<TableRow> rows;
    for (size_t i = 0; i < anglers.size(); ++i) {
      const AnglerResult& a = anglers[i];
      const QString fish = numberText(a.totalFish);
      const QString kg = weight(a.totalWeightKg);
      // weightFirst puts the deciding figure in front. The cells here and the heads below must be
      // swapped together; the styles need no swap because columns 3 and 4 have the same width and
      // alignment.
      rows.push_back({place(double(i + 1)), m_index.anglerName(a.anglerId), m_index.teamName(a.teamId),
                      weightFirst ? kg : fish, weightFirst ? fish : kg});
    }
    TableOptions options;
    options.columnStyles = {{0, fixedColumn(16)}, {3, fixedColumn(20, HAlign::Right)}, {4, fixedColumn(20, HAlign::Right)}};
    const QStringList heads = weightFirst
                                  ? QStringList{text(TextKey::place), text(TextKey::angler), text(TextKey::team), text(TextKey::pdfWeight), text(TextKey::fish)}
                                  : QStringList{text(TextKey::place), text(TextKey::angler), text(TextKey::team), text(TextKey::fish), text(TextKey::pdfWeight)};
    m_doc.table(heads, rows, options, text(title));
  }

  // Splits the teams into two tables. Positions 1 to 5 are sorted as 5, 4, 3, 2, 1; then 5 and 4
  // go to the team places and 3, 2, 1 to the champions, so the winner is the last row of the last
  // table.
  void teams() {
    std::vector<const TeamResult*> byPlace;
    for (const TeamResult& team : m_results.teams) byPlace.push_back(&team);
    // The last place first, the winner last.
    std::stable_sort(byPlace.begin(), byPlace.end(),
                     [](const TeamResult* a, const TeamResult* b) { return a->position > b->position; });
    std::vector<TableRow> awards;
    std::vector<TableRow> champions;
    for (const TeamResult* team : byPlace) {
      TableRow row{place(team->position), m_index.teamName(std::string_view(team->teamId)),
                   numberText(team->totalPoints), numberText(team->totalFish), weight(team->totalWeightKg)};
      (team->position > 3 ? awards : champions).push_back(std::move(row));
    }
    const QStringList heads{text(TextKey::place), text(TextKey::team), text(TextKey::points), text(TextKey::fish), text(TextKey::pdfWeight)};
    TableOptions options;
    options.columnStyles = {{0, fixedColumn(16)},
                            {2, fixedColumn(18, HAlign::Right)},
                            {3, fixedColumn(16, HAlign::Right)},
                            {4, fixedColumn(24, HAlign::Right)}};
    // With no team below third place this table is left out, while the champions' table is always
    // written.
    if (!awards.empty()) m_doc.table(heads, awards, options, text(TextKey::teamPlaces));
    // Set only now, so that the bold row applies to the champions' table alone, where the last row
    // is the winner.
    options.cellHook = boldLastRow(int(champions.size()));
    m_doc.table(heads, champions, options, text(TextKey::championTeam));
  }

  void championAngler() {
    std::vector<const AnglerResult*> champions;
    for (const AnglerResult& a : m_results.anglers) {
      // Anglers who did not fish and averaged results cannot take an award. The limit is on the
      // position, not on the number of rows, so a shared place can give more than three.
      if (a.fished && !a.averaged && a.position <= 3) champions.push_back(&a);
    }
    std::stable_sort(champions.begin(), champions.end(),
                     [](const AnglerResult* a, const AnglerResult* b) { return a->position > b->position; });
    std::vector<TableRow> rows;
    for (const AnglerResult* a : champions) {
      // The title of the winner is printed as it stands in both languages; the other places get
      // their ordinal.
      rows.push_back({a->position == 1 ? QStringLiteral("Victor Ludorum") : place(a->position),
                      m_index.anglerName(a->anglerId), m_index.teamName(a->teamId), numberText(a->totalPoints),
                      numberText(a->totalFish), weight(a->totalWeightKg)});
    }
    TableOptions options;
    options.columnStyles = {{0, fixedColumn(26)},
                            {3, fixedColumn(14, HAlign::Right)},
                            {4, fixedColumn(12, HAlign::Right)},
                            {5, fixedColumn(22, HAlign::Right)}};
    options.cellHook = boldLastRow(int(rows.size()));
    m_doc.table({text(TextKey::place), text(TextKey::angler), text(TextKey::team), text(TextKey::points), text(TextKey::fish), text(TextKey::pdfWeight)}, rows,
                options, text(TextKey::championAngler));
  }

  void dayWinners() {
    std::vector<TableRow> rows;
    for (const DayWinners& day : m_summary.dayWinners) {
      // From the 3rd up to the day's winner.
      for (size_t i = day.winners.size(); i-- > 0;) {
        const DayWinner& w = day.winners[i];
        rows.push_back({numberText(day.day), place(double(i + 1)), m_index.anglerName(w.anglerId),
                        m_index.teamName(w.teamId), numberText(w.points), numberText(w.fish), weight(w.weightKg)});
      }
    }
    TableOptions options;
    options.columnStyles = {{0, fixedColumn(10, HAlign::Center)},
                            {1, fixedColumn(12)},
                            {4, fixedColumn(14, HAlign::Right)},
                            {5, fixedColumn(12, HAlign::Right)},
                            {6, fixedColumn(22, HAlign::Right)}};
    m_doc.table({text(TextKey::day), text(TextKey::place), text(TextKey::angler), text(TextKey::team), text(TextKey::points), text(TextKey::fish),
                 text(TextKey::pdfWeight)},
                rows, options, text(TextKey::dayWinners));
  }

  // Members are initialised in the order declared here, whatever the order in the constructor's
  // list, so a member that reads another must stand after it.
  const CompetitionRecord& m_record;
  const CompetitionResults& m_results;
  const ReportTranslate& m_t;
  RecordIndex m_index;
  QString m_language;
  int m_decimals;
  TrophySummary m_summary;
  ReportDocument m_doc;
};

}  // namespace

// A language other than "en" gets the Afrikaans endings: "ste" for 1, 8 and from 20 up, "de" for
// the rest, so 19 is 19de and 20 is 20ste.
QString ordinals(double place, const QString& language) {
  const QString number = numberText(place);
  if (language == QStringLiteral("en")) {
    // The last two digits single out 11, 12 and 13: 21 has units 1 and tens 21 and gives 21st, but
    // 111 has tens 11 and gives 111th. fmod keeps fractions, so 2.5 equals none of the units and
    // ends in "th".
    const double tens = std::fmod(place, 100);
    const double units = std::fmod(place, 10);
    if (units == 1 && tens != 11) return number + QStringLiteral("st");
    if (units == 2 && tens != 12) return number + QStringLiteral("nd");
    if (units == 3 && tens != 13) return number + QStringLiteral("rd");
    return number + QStringLiteral("th");
  }
  return number + (place == 1 || place == 8 || place >= 20 ? QStringLiteral("ste") : QStringLiteral("de"));
}

QByteArray trophyListPdf(const CompetitionRecord& record, const CompetitionResults& results, const ReportTranslate& t,
                         const QDateTime& printedAt) {
  // The temporary lives until build() has returned, and the bytes are returned by value, so
  // nothing refers back to it.
  return TrophyList(record, results, t, printedAt).build();
}

}  // namespace kelvora
