/*
 * Fills in the claim form for one heavy fish. The fish is found by its id, the angler, team and
 * catch date are looked up from it, and the age class follows from the birth date and that date.
 * Along the way an empty string means "not known"; just before printing it turns into a line of
 * underscores to be completed by hand. Signature lines and a note with the claim deadline close
 * the form. An unknown fish id yields a PDF with only the header and footer.
 */
#include "core/championships/record_fish.h"
#include "core/championships/species_names.h"
#include "core/model/numbers.h"
#include "ui/reports/report_common.h"
#include "ui/reports/reports.h"

#include <utility>
#include <vector>

namespace kelvora {

namespace {

constexpr int kFillLine = 20;       // underscores where the form leaves a value to fill in
constexpr int kSignatureLine = 30;  // underscores to sign on
constexpr double kBeforeSignatures = 6;

QString underscores(int count) { return QString(count, u'_'); }

QString orFillLine(const QString& value) { return value.isEmpty() ? underscores(kFillLine) : value; }

// Millimetres with at most `decimals` decimals; empty when not measured.
QString millimetres(const std::optional<double>& mm, int decimals) {
  return mm ? QString::fromStdString(formatNumber(*mm, decimals)) + QStringLiteral(" mm") : QString();
}

QString juniorClassText(const ReportTranslate& t, std::optional<JuniorAgeClass> junior) {
  if (!junior) return {};
  // Every class other than U13 prints the general junior text, so a new class would need its own
  // case here.
  return reportText(t, *junior == JuniorAgeClass::U13 ? TextKey::recordU13 : TextKey::recordJunior);
}

QString lineClassText(const ReportTranslate& t, std::optional<LineClass> lineClass) {
  if (!lineClass) return {};
  // The enum's number is the index into kLineClassNames, so the two must keep the same order.
  const std::string key = "line_" + std::string(kLineClassNames[size_t(*lineClass)]);
  return reportTextOf(t, key.c_str());
}

// Null both when the competition has no list of heavy fish and when no entry has the id. The
// pointer leads into the competition's own list, so it holds only while that list is unchanged.
const HeavyFish* findHeavyFish(const Competition& competition, const std::string& id) {
  if (!competition.heavyFish) return nullptr;
  for (const HeavyFish& fish : *competition.heavyFish) {
    if (fish.id == id) return &fish;
  }
  return nullptr;
}

}  // namespace

QByteArray recordCertificatePdf(const CompetitionRecord& record, const std::string& heavyFishId,
                                const ReportTranslate& t, const QDateTime& printedAt) {
  ReportDocument doc(reportHeading(record, t), t, printedAt);
  doc.header(reportText(t, TextKey::recordCertificate));
  const Competition& competition = record.competition;
  const HeavyFish* fish = findHeavyFish(competition, heavyFishId);
  if (!fish) return doc.finish();

  const RecordIndex index = recordIndex(record);
  // Both look-ups may end in null, for a fish without an angler or an angler without a team; the
  // rows below test for it and leave the value empty.
  const Angler* angler = fish->anglerId.empty() ? nullptr : index.angler(fish->anglerId);
  const Team* team = angler && angler->teamId ? index.team(*angler->teamId) : nullptr;
  const std::optional<std::string> catchDate = competitionDayDate(competition, fish->day);
  // An empty claim stands in for a missing one, so the rows can read its fields without testing
  // each time. The line class is worked out from fish->record itself, which still tells the two
  // apart.
  const RecordFish claim = fish->record.value_or(RecordFish{});
  const std::optional<JuniorAgeClass> junior =
      juniorAgeClass(angler ? angler->birthDate : std::nullopt, catchDate);

  // Without a date the official writes it on the line; the day in brackets still helps him.
  QString date = orFillLine(QString::fromStdString(catchDate.value_or(std::string())));
  // The date already holds its underscores here, because the day is added behind them. With no
  // date and day 2 the row shows twenty underscores and then the day in brackets, and the later
  // orFillLine leaves it alone.
  if (fish->day) date += QStringLiteral(" (") + reportText(t, TextKey::day) + u' ' + numberText(*fish->day) + u')';

  // The order here is the order on the form. The weight and the weighed-at-once answer print a
  // value even when there is no claim, so those rows aren't left to be filled in.
  const std::vector<std::pair<TextKey, QString>> rows = {
      {TextKey::competition, QString::fromStdString(record.name)},
      {TextKey::venue, QString::fromStdString(competition.venue.value_or(std::string()))},
      {TextKey::recordDate, date},
      {TextKey::angler, angler ? QString::fromStdString(angler->name) : QString()},
      {TextKey::trevanNumber, angler && angler->affiliationNo ? QString::number(*angler->affiliationNo) : QString()},
      {TextKey::team, team ? QString::fromStdString(team->name) : QString()},
      {TextKey::recordAgeClass, juniorClassText(t, junior)},
      {TextKey::species, QString::fromStdString(speciesDisplayName(fish->species, reportLanguage(t).toStdString()))},
      {TextKey::weight, fixedText(fish->weightKg, record.rules.catchRules.weightDecimals)},
      {TextKey::recordLength, millimetres(claim.lengthMm, 0)},
      {TextKey::recordGirth, millimetres(claim.girthMm, 0)},
      {TextKey::recordLine, millimetres(claim.lineMm, 2)},
      {TextKey::recordWeighedAtOnce, reportText(t, claim.weighedAtOnce ? TextKey::yes : TextKey::no)},
      {TextKey::recordLineClass, lineClassText(t, recordLineClass(fish->record))},
      {TextKey::recordOfficial, QString::fromStdString(claim.official.value_or(std::string()))},
  };
  std::vector<std::pair<QString, QString>> values;
  values.reserve(rows.size());
  for (const auto& [label, value] : rows) values.emplace_back(reportText(t, label), orFillLine(value));
  doc.keyValues(values);

  // This only moves the position down; if the signatures no longer fit, keyValues starts the new
  // page.
  doc.setY(doc.y() + kBeforeSignatures);
  doc.keyValues({{reportText(t, TextKey::recordOfficialSignature), underscores(kSignatureLine)},
                 {reportText(t, TextKey::recordAnglerSignature), underscores(kSignatureLine)}});
  const std::optional<std::string> deadline = recordClaimDeadline(catchDate);
  // With no deadline the note shows "-", since a fill line would ask for something nobody has to
  // enter.
  doc.note(reportText(t, TextKey::recordNote,
                      {{QStringLiteral("deadline"), QString::fromStdString(deadline.value_or(std::string("-")))}}));
  return doc.finish();
}

}  // namespace kelvora
