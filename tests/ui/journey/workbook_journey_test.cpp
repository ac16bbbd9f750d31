// The federation's scoring workbook imported through the competitions list in the real window,
// and the results tab checked against the figures the workbook itself holds.
#include "journey_client.h"
#include "visible_texts.h"

#include "core/model/json.h"
#include "devserver/reference_server.h"
#include "support/fake_open_dialog.h"
#include "support/memory_record_store.h"
#include "ui/screens/competition/competition_screen.h"
#include "ui/screens/list/competitions_list_screen.h"
#include "ui/screens/results/result_table.h"
#include "ui/screens/results/results_tab.h"

#include <QFile>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace kelvora {
namespace {

using test::columnOf;
using test::JourneyClient;
using test::tableText;

const QString kFixtures = QStringLiteral(KELVORA_FIXTURES_DIR "/workbook/");

// The workbook's own results (its team sheet), as the data tests read them.
Json workbookFigures() {
  QFile file(kFixtures + QStringLiteral("federation_import.json"));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return parseJson(file.readAll().toStdString()).value("results", Json::object());
}

// Kilograms as the results show them: three decimals, halves upwards.
QString kilograms(double kg) {
  return QString::number(std::floor(kg * 1000 + 0.5) / 1000, 'f', 3);
}

class WorkbookJourney : public ::testing::TestWithParam<test::JourneyRun> {};

TEST_P(WorkbookJourney, TheImportedResultsAreTheWorkbooks) {
  test::ReferenceServer server;
  server.addUser("scorer", "demo-scorer", "Sam Scorer", test::Role::Scorer);
  const Language language = GetParam().language;
  const Theme theme = language == Language::af ? Theme::dark : Theme::light;
  JourneyClient scorer(language, theme, GetParam().store);
  ASSERT_TRUE(scorer.logIn(QString::fromStdString(server.baseUrl()), QStringLiteral("scorer"),
                           QStringLiteral("demo-scorer")));
  CompetitionsListScreen* list = scorer.listScreen();
  ASSERT_NE(list, nullptr);
  test::FakeOpenDialog chooser;
  chooser.answer = kFixtures + QStringLiteral("federation_workbook.xlsx");
  list->setOpenDialog(&chooser);
  QTest::mouseClick(list->importButton(), Qt::LeftButton);
  ASSERT_TRUE(scorer.waitForCompetition())
      << (scorer.listScreen() ? scorer.listScreen()->errorText().toStdString() : std::string());
  scorer.settle(1000);

  auto* results = qobject_cast<ResultsTab*>(scorer.openTab(TabId::results));
  ASSERT_NE(results, nullptr);
  scorer.picture(QStringLiteral("workbook-results"));
  if (language == Language::af) {
    const QStringList left = test::englishTextsLeft(*scorer.window);
    EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1String(" / ")).toStdString();
  }

  // The workbook works its figures out by the disabled anglers' rules that its section brings in,
  // so every team's places and points, each day's and overall, must be the workbook's, as must the
  // catches that no rule set may change.
  const Translate t(language);
  const ScreenTable& table = results->teamModel()->content();
  const Json figures = workbookFigures()["teams"];
  ASSERT_EQ(table.rows.size(), figures.size()) << tableText(table).toStdString();
  const int positionColumn = columnOf(table, t(TextKey::position));
  const int teamColumn = columnOf(table, t(TextKey::team));
  const int fishColumn = columnOf(table, t(TextKey::fish));
  const int weightColumn = columnOf(table, t(TextKey::weight));
  const int pointsColumn = columnOf(table, t(TextKey::points));
  ASSERT_TRUE(positionColumn >= 0 && teamColumn >= 0 && fishColumn >= 0 && weightColumn >= 0 &&
              pointsColumn >= 0)
      << tableText(table).toStdString();
  // Compared as UTF-8 so that a difference prints as text.
  const auto same = [](const QString& shown, const QString& wanted) {
    EXPECT_EQ(shown.toStdString(), wanted.toStdString());
  };
  for (const auto& row : table.rows) {
    const std::string team = row[teamColumn].text.toStdString();
    SCOPED_TRACE(team);
    ASSERT_TRUE(figures.contains(team)) << tableText(table).toStdString();
    const Json& expected = figures[team];
    same(row[positionColumn].text, QString::number(expected["position"].get<double>()));
    for (int day = 1; day <= 3; ++day) {
      SCOPED_TRACE(day);
      const int dayColumn = columnOf(table, t(TextKey::day) + QLatin1Char(' ') + QString::number(day));
      ASSERT_GE(dayColumn, 0) << tableText(table).toStdString();
      same(row[dayColumn].text, QString::number(expected["dayPoints"][day - 1].get<double>()));
      same(row[dayColumn].after,
           QLatin1Char('(') + QString::number(expected["dayPositions"][day - 1].get<double>()) + QLatin1Char(')'));
    }
    same(row[pointsColumn].text, QString::number(expected["points"].get<double>()));
    same(row[fishColumn].text, QString::number(expected["fish"].get<int>()));
    same(row[weightColumn].text, kilograms(expected["weightKg"].get<double>()));
  }
}

INSTANTIATE_TEST_SUITE_P(BothLanguagesAndStores, WorkbookJourney, ::testing::ValuesIn(test::journeyRuns()),
                         [](const auto& info) { return test::journeyRunName(info.param); });

}  // namespace
}  // namespace kelvora
