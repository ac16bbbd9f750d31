// The federation's scoring workbook as another program writes it (python3-xlsxwriter, from
// tests/fixtures/workbook/make_federation_workbook.py), imported whole and checked against the
// record it stands for: reserves standing in on days 2 and 3, an empty peg, zone F split with a
// filler, a lower-case peg, bonus flags, penalties and heavy fish of an unknown angler.
#include "data/workbook/workbook_import.h"

#include "core/model/json.h"

#include <QFile>

#include <gtest/gtest.h>

namespace kelvora {
namespace {

QByteArray readFile(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll();
}

Json resultsJson(const WorkbookResults& results) {
  Json zonePoints = Json::object();
  for (const auto& [day, points] : results.zonePoints) {
    Json pegs = Json::object();
    for (const auto& [peg, value] : points) pegs[peg] = value;
    zonePoints[std::to_string(day)] = std::move(pegs);
  }
  Json anglers = Json::object();
  for (const auto& [id, a] : results.anglers)
    anglers[id] = {{"points", a.points}, {"fish", a.fish}, {"weightKg", a.weightKg},
                   {"position", a.position}};
  Json teams = Json::object();
  for (const auto& [name, t] : results.teams)
    teams[name] = {{"dayPoints", t.dayPoints},   {"dayPositions", t.dayPositions},
                   {"points", t.points},         {"fish", t.fish},
                   {"weightKg", t.weightKg},     {"position", t.position}};
  return {{"zonePoints", zonePoints}, {"anglers", anglers}, {"teams", teams}};
}

TEST(FederationImport, TheWholeWorkbookGivesItsExpectedRecord) {
  const QString fixtures = QStringLiteral(KELVORA_FIXTURES_DIR "/workbook/");
  const auto imported =
      importTrevanWorkbook(readFile(fixtures + QStringLiteral("federation_workbook.xlsx")));
  EXPECT_TRUE(imported.duplicates.empty());
  const Json actual = {{"competition", imported.competition.toJson()},
                       {"results", resultsJson(imported.results)}};
  const Json expected = parseJson(
      readFile(fixtures + QStringLiteral("federation_import.json")).toStdString());
  if (actual != expected) {
    // Written beside the build for a side-by-side look at what changed.
    QFile out(QStringLiteral(KELVORA_BINARY_DIR "/federation_import.actual.json"));
    if (out.open(QIODevice::WriteOnly))
      out.write(QByteArray::fromStdString(toJsonText(actual, 2) + "\n"));
  }
  EXPECT_EQ(toJsonText(actual["competition"], 2), toJsonText(expected.value("competition", Json()), 2));
  EXPECT_EQ(toJsonText(actual["results"], 2), toJsonText(expected.value("results", Json()), 2));
}

}  // namespace
}  // namespace kelvora
