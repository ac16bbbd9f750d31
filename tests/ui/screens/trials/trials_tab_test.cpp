// The trials tab driven with real key and mouse events over a stand-in competition screen: adding
// trialists, the draw and its question, places giving totals with the ranking share, rows that
// keep still while typed in, and ranking loads answered out of order.
#include "ui/screens/trials/trials_tab.h"

#include "core/championships/trials.h"
#include "core/model/numbers.h"
#include "support/scoring_fixtures.h"
#include "support/ui/services_harness.h"
#include "support/ui/tab_host.h"
#include "ui/screens/trials/trials_table.h"
#include "ui/widgets/number_input.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kelvora {
namespace {

Angler trialist(const std::string& id, const std::string& name) {
  Angler angler;
  angler.id = id;
  angler.name = name;
  angler.teamId = nullptr;
  return angler;
}

CompetitionRecord trialsRecord(int trialists) {
  CompetitionRecord record;
  record.id = "trials-1";
  record.name = "Keuringsproewe";
  record.rules = test::bankRules();
  Competition& c = record.competition;
  c.name = record.name;
  c.level = "Selection trials";
  c.section = "seniors";
  c.division = "A";
  c.dates = "2025-03-14 to 2025-03-15";
  const char* const names[] = {"Anna", "Ben", "Carla", "Dawid", "Elsa", "Frik"};
  for (int i = 0; i < trialists; ++i) c.anglers.push_back(trialist("t" + std::to_string(i + 1), names[i]));
  return record;
}

class TrialsTabTest : public ::testing::Test {
protected:
  explicit TrialsTabTest(int trialists = 3) : host(trialsRecord(trialists)) {
    services->language().setLang(Language::en);
    tab = std::make_unique<TrialsTab>(*services, host.actions());
    // Every load waits for the test to answer it.
    tab->setRankingLoader([this](const TrialsTab::RankingQuery& query, auto answer) {
      queries.push_back(query);
      answers.push_back(std::move(answer));
    });
    host.attach(tab.get());
    tab->resize(1024, 700);
    tab->show();
    QApplication::setActiveWindow(tab.get());
  }

  static void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }
  void typeInto(QWidget* field, const QString& text) {
    click(field);
    QTest::keyClicks(field, text);
  }
  const Angler& angler(const std::string& id) const { return *host.record.competition.findAngler(id); }

  test::ServicesHarness services;
  test::TabHost host;
  std::unique_ptr<TrialsTab> tab;
  std::vector<TrialsTab::RankingQuery> queries;
  std::vector<std::function<void(std::optional<std::vector<RankingEntry>>)>> answers;
};

TEST_F(TrialsTabTest, FourTrialistsDrawAtOnceAndTheSecondDrawAsks) {
  EXPECT_FALSE(tab->drawButton()->isEnabled());
  // A name of spaces is refused, by the button and by Enter.
  typeInto(tab->nameField(), QStringLiteral("   "));
  EXPECT_FALSE(tab->addButton()->isEnabled());
  QTest::keyClick(tab->nameField(), Qt::Key_Return);
  EXPECT_EQ(host.record.competition.anglers.size(), 3u);

  tab->nameField()->clear();
  typeInto(tab->nameField(), QStringLiteral("  Dawid Dlamini "));
  QTest::keyClick(tab->nameField(), Qt::Key_Return);
  ASSERT_EQ(host.record.competition.anglers.size(), 4u);
  EXPECT_EQ(host.record.competition.anglers.back().name, "Dawid Dlamini");
  EXPECT_TRUE(tab->nameField()->text().isEmpty());
  ASSERT_TRUE(tab->drawButton()->isEnabled());

  click(tab->drawButton());
  EXPECT_TRUE(services.confirmer->asked.empty());
  for (const Angler& a : host.record.competition.anglers) EXPECT_TRUE(a.trial && a.trial->zone) << a.id;
  EXPECT_EQ(tab->drawButton()->text(), QStringLiteral("Draw again"));

  const Competition drawn = host.record.competition;
  services.confirmer->nextAnswer = false;
  click(tab->drawButton());
  ASSERT_EQ(services.confirmer->asked.size(), 1u);
  EXPECT_EQ(services.confirmer->asked[0].title, QStringLiteral("Draw again"));
  EXPECT_EQ(host.record.competition, drawn);
  services.confirmer->nextAnswer = true;
  const int changes = host.changes;
  click(tab->drawButton());
  EXPECT_EQ(host.changes, changes + 1);
}

class DrawnTrialsTest : public TrialsTabTest {
protected:
  DrawnTrialsTest() : TrialsTabTest(4) { click(tab->drawButton()); }
};

TEST_F(DrawnTrialsTest, PlacesGiveTheTotalsWithTheRankingShare) {
  ASSERT_EQ(queries.size(), 1u);
  EXPECT_EQ(queries[0].section, "seniors");
  EXPECT_EQ(queries[0].division, std::optional<std::string>("A"));
  EXPECT_EQ(queries[0].year, 2025);
  RankingEntry carla;
  carla.key = "carla";
  carla.name = "Carla";
  carla.points = 50;
  answers[0](std::vector<RankingEntry>{carla});

  TrialsTable* table = tab->table();
  typeInto(table->field("t3", QStringLiteral("place0")), QStringLiteral("1"));
  typeInto(table->field("t3", QStringLiteral("of0")), QStringLiteral("4"));
  typeInto(table->field("t3", QStringLiteral("selectors")), QStringLiteral("16"));
  const AnglerTrial& trial = *angler("t3").trial;
  ASSERT_TRUE(trial.places && trial.of);
  EXPECT_EQ((*trial.places)[0], 1.0);
  EXPECT_EQ((*trial.of)[0], 4.0);
  EXPECT_FALSE((*trial.places)[1].has_value());

  const std::vector<TrialTotal> totals = trialTotals(host.record.competition, tab->rankingList());
  const auto carlaTotal = std::find_if(totals.begin(), totals.end(), [](const TrialTotal& t) { return t.anglerId == "t3"; });
  ASSERT_NE(carlaTotal, totals.end());
  EXPECT_DOUBLE_EQ(carlaTotal->rankingShare, 20);
  EXPECT_EQ(table->label("t3", QStringLiteral("ranking"))->text(), QStringLiteral("20"));
  EXPECT_EQ(table->label("t3", QStringLiteral("total"))->text(), QString::fromStdString(formatNumber(carlaTotal->total)));
  EXPECT_EQ(table->label("t1", QStringLiteral("ranking"))->text(), QStringLiteral("–"));

  // A Tarnby point above the ranking points counts instead, marked T.
  typeInto(table->field("t3", QStringLiteral("tarnby")), QStringLiteral("60"));
  EXPECT_EQ(table->label("t3", QStringLiteral("ranking"))->text(), QStringLiteral("24 T"));
  // Clearing a field stores null.
  QLineEdit* tarnby = qobject_cast<QLineEdit*>(table->field("t3", QStringLiteral("tarnby")));
  tarnby->selectAll();
  QTest::keyClick(tarnby, Qt::Key_Backspace);
  EXPECT_TRUE(angler("t3").trial->tarnby.isNull());
}

TEST_F(DrawnTrialsTest, RowsFollowTheTotalsOnlyWhenTheFocusLeavesTheTable) {
  TrialsTable* table = tab->table();
  const std::vector<std::string> before = table->shownOrder();
  const std::string last = before.back();
  typeInto(table->field(last, QStringLiteral("selectors")), QStringLiteral("20"));
  // The row now has the best total, but stays where it is while typed in.
  EXPECT_EQ(trialTotals(host.record.competition, {}).front().anglerId, last);
  EXPECT_EQ(table->shownOrder(), before);
  EXPECT_TRUE(table->field(last, QStringLiteral("selectors"))->hasFocus());

  click(tab->nameField());
  EXPECT_EQ(table->shownOrder().front(), last);
}

TEST_F(DrawnTrialsTest, ALoadAnsweredAfterANewerOneIsIgnored) {
  ASSERT_EQ(answers.size(), 1u);
  host.record.competition.section = "disabled";
  host.show();
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(queries[1].division, std::nullopt);  // the disabled anglers' section ranks without one

  RankingEntry newer;
  newer.key = "anna";
  newer.points = 10;
  RankingEntry older = newer;
  older.points = 99;
  answers[1](std::vector<RankingEntry>{newer});
  answers[0](std::vector<RankingEntry>{older});
  ASSERT_EQ(tab->rankingList().size(), 1u);
  EXPECT_DOUBLE_EQ(tab->rankingList()[0].points, 10);

  // A failed load keeps the list; without a section nothing counts.
  host.record.competition.section = "seniors";
  host.show();
  answers.back()(std::nullopt);
  EXPECT_EQ(tab->rankingList().size(), 1u);
  host.record.competition.section.reset();
  host.show();
  EXPECT_TRUE(tab->rankingList().empty());
}

}  // namespace
}  // namespace kelvora
