// The trials tab driven with real key and mouse events over a stand-in competition screen: adding
// trialists, the draw and its question, places giving totals with the ranking share, rows that
// keep still while typed in, and ranking loads answered out of order.
#include "ui/screens/trials/trials_tab.h"

#include "core/championships/trials.h"
#include "core/model/numbers.h"
#include "support/scoring_fixtures.h"
#include "support/ui/services_harness.h"
#include "support/ui/tab_host.h"
#include "support/ui/trials_records.h"
#include "ui/screens/trials/trials_table.h"
#include "ui/widgets/number_input.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kelvora {
namespace {

// Drives the trials tab with simulated mouse and key input and checks the outcome in the host's
// record, in the table's fields and labels, and in the loader calls it makes. trialsRecord takes
// the first names from a fixed list of six, so the number passed must lie between 0 and 6. The
// fixture attaches the tab to the host and keeps each ranking query with its callback, so a test
// decides when, and in which order, loads finish. DrawnTrialsTest starts from four trialists whose
// draw has already been made.
CompetitionRecord trialsRecord(int trialists) {
  const std::vector<std::string> names{"Anna", "Ben", "Carla", "Dawid", "Elsa", "Frik"};
  return test::trialsRecord({names.begin(), names.begin() + trialists});
}

// Members are destroyed in reverse order, so the tab goes before the services and the host it was
// built on. Keep it declared after both of them.
class TrialsTabTest : public ::testing::Test {
protected:
  // Three trialists is one short of a draw: the draw button is off at three and on at four.
  explicit TrialsTabTest(int trialists = 3) : host(trialsRecord(trialists)) {
    // English is chosen before the tab is built, because the tests compare English texts such as
    // "Draw again".
    services->language().setLang(Language::en);
    tab = std::make_unique<TrialsTab>(*services, host.actions());
    // Every load waits for the test to answer it.
    tab->setRankingLoader([this](const TrialsTab::RankingQuery& query, auto answer) {
      // Both vectors grow together, so queries[i] and answers[i] belong to the same load.
      queries.push_back(query);
      answers.push_back(std::move(answer));
    });
    // The loader is set before this, so loads started from here on land in the vectors.
    host.attach(tab.get());
    tab->resize(1024, 700);
    tab->show();
    // Qt gives keyboard focus only inside the active window. Without this, focusWidget() would
    // stay null and the focus checks would fail.
    QApplication::setActiveWindow(tab.get());
  }

  static void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }
  // The click gives the field the focus first. The keys add to text already there, so a test that
  // wants a fresh value must clear or select the old one.
  void typeInto(QWidget* field, const QString& text) {
    click(field);
    QTest::keyClicks(field, text);
  }
  // The lookup result is dereferenced unchecked, so the id must be in the record.
  const Angler& angler(const std::string& id) const { return *host.record.competition.findAngler(id); }

  test::ServicesHarness services;
  test::TabHost host;
  std::unique_ptr<TrialsTab> tab;
  std::vector<TrialsTab::RankingQuery> queries;
  // nullopt answers as a failed load, which differs from a successful one with an empty list.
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
  // The blanks at both ends are cut and the one between the names stays.
  EXPECT_EQ(host.record.competition.anglers.back().name, "Dawid Dlamini");
  EXPECT_TRUE(tab->nameField()->text().isEmpty());
  ASSERT_TRUE(tab->drawButton()->isEnabled());

  click(tab->drawButton());
  // The first draw replaces nothing, so no question may come up.
  EXPECT_TRUE(services.confirmer->asked.empty());
  for (const Angler& a : host.record.competition.anglers) EXPECT_TRUE(a.trial && a.trial->zone) << a.id;
  EXPECT_EQ(tab->drawButton()->text(), QStringLiteral("Draw again"));

  // A full copy, so that the comparison after the refused question covers the whole competition
  // and not just the zones.
  const Competition drawn = host.record.competition;
  services.confirmer->nextAnswer = false;
  click(tab->drawButton());
  ASSERT_EQ(services.confirmer->asked.size(), 1u);
  EXPECT_EQ(services.confirmer->asked[0].title, QStringLiteral("Draw again"));
  EXPECT_EQ(host.record.competition, drawn);
  services.confirmer->nextAnswer = true;
  // Only the number of changes is checked: one confirmed draw reports one change. Whether the new
  // zones differ from the old ones is left open.
  const int changes = host.changes;
  click(tab->drawButton());
  EXPECT_EQ(host.changes, changes + 1);
}

TEST_F(TrialsTabTest, TheFocusStaysInTheTableWhenATrialistIsRemoved) {
  TrialsTable* table = tab->table();
  // The order is taken once, before any removal, so before[1] and before[2] still name the same
  // trialists after the first line is gone.
  const std::vector<std::string> before = table->shownOrder();
  QWidget* remove = table->field(before[0], QStringLiteral("remove"));
  remove->setFocus();
  QTest::keyClick(remove, Qt::Key_Space);
  ASSERT_EQ(host.record.competition.anglers.size(), 2u);
  EXPECT_EQ(QApplication::focusWidget(), table->field(before[1], QStringLiteral("remove"))) << "the line moved up";
  // This is now the last of two lines, so there is no next line to take the focus. The button is
  // looked up again because the earlier one belonged to a removed line.
  remove = table->field(before[2], QStringLiteral("remove"));
  remove->setFocus();
  QTest::keyClick(remove, Qt::Key_Space);
  ASSERT_EQ(host.record.competition.anglers.size(), 1u);
  EXPECT_EQ(QApplication::focusWidget(), tab->nameField()) << "no line below: where a trialist is added";
}

class DrawnTrialsTest : public TrialsTabTest {
protected:
  // The base constructor has finished by now, so the tab is shown and the button is enabled for
  // four trialists.
  DrawnTrialsTest() : TrialsTabTest(4) { click(tab->drawButton()); }
};

TEST_F(DrawnTrialsTest, PlacesGiveTheTotalsWithTheRankingShare) {
  // Still one query after the draw: drawing does not load the ranking again.
  ASSERT_EQ(queries.size(), 1u);
  EXPECT_EQ(queries[0].section, "seniors");
  EXPECT_EQ(queries[0].division, std::optional<std::string>("A"));
  EXPECT_EQ(queries[0].year, 2025);
  RankingEntry carla;
  // The entry holds no trialist id. It has to be matched to t3 by what it does hold, its key and
  // name.
  carla.key = "carla";
  carla.name = "Carla";
  carla.points = 50;
  answers[0](std::vector<RankingEntry>{carla});

  TrialsTable* table = tab->table();
  typeInto(table->field("t3", QStringLiteral("place0")), QStringLiteral("1"));
  typeInto(table->field("t3", QStringLiteral("of0")), QStringLiteral("4"));
  typeInto(table->field("t3", QStringLiteral("selectors")), QStringLiteral("16"));
  // Fetched after the typing, so that it reads the state the keys left behind.
  const AnglerTrial& trial = *angler("t3").trial;
  ASSERT_TRUE(trial.places && trial.of);
  EXPECT_EQ((*trial.places)[0], 1.0);
  EXPECT_EQ((*trial.of)[0], 4.0);
  // place0 and of0 write index 0 of their lists. The next session was not typed in and must stay
  // without a value, not become 0.
  EXPECT_FALSE((*trial.places)[1].has_value());

  const std::vector<TrialTotal> totals = trialTotals(host.record.competition, tab->rankingList());
  const auto carlaTotal = std::find_if(totals.begin(), totals.end(), [](const TrialTotal& t) { return t.anglerId == "t3"; });
  ASSERT_NE(carlaTotal, totals.end());
  // 50 ranking points give a share of 20, and the 60 typed below gives 24: two fifths in both
  // cases.
  EXPECT_DOUBLE_EQ(carlaTotal->rankingShare, 20);
  EXPECT_EQ(table->label("t3", QStringLiteral("ranking"))->text(), QStringLiteral("20"));
  EXPECT_EQ(table->label("t3", QStringLiteral("total"))->text(), QString::fromStdString(formatNumber(carlaTotal->total)));
  EXPECT_EQ(table->label("t1", QStringLiteral("ranking"))->text(), QStringLiteral("–"));

  // A Tarnby point above the ranking points counts instead, marked T.
  typeInto(table->field("t3", QStringLiteral("tarnby")), QStringLiteral("60"));
  EXPECT_EQ(table->label("t3", QStringLiteral("ranking"))->text(), QStringLiteral("24 T"));
  // Clearing a field stores null.
  QLineEdit* tarnby = qobject_cast<QLineEdit*>(table->field("t3", QStringLiteral("tarnby")));
  // With the whole text selected, one Backspace empties the field.
  tarnby->selectAll();
  QTest::keyClick(tarnby, Qt::Key_Backspace);
  EXPECT_TRUE(angler("t3").trial->tarnby.isNull());
}

TEST_F(DrawnTrialsTest, FieldsOfferTheirBoundsAndStepsAndMarkAValueBeyondThem) {
  // The cases run one after another on the same row, and what an earlier case stored stays. Steps
  // stop at a bound: 3 with five Downs ends at 1, and 99.98 with three Ups ends at 100. Typed
  // values are not held back: 150 is stored as 150.
  const struct Case {
    const char* field;
    const char* typed;
    int steps;  // Up presses, or Down for a negative number
    double stored;
    const char* tip;  // the over-limit tip, empty for none
  } cases[] = {
      {"place0", "", 1, 1, ""},  // from nothing, the first step lands on the lowest place
      {"place1", "3", -5, 1, ""},
      {"of0", "0", 0, 0, "Below the minimum (1)"},  // typed: stored as it stands, and marked
      {"tarnby", "99.98", 3, 100, ""},
      {"tarnby", "150", 0, 150, "Above the maximum (100)"},
      {"selectors", "19.5", 1, 19.6, ""},
      {"selectors", "25", 0, 25, "Above the maximum (20)"},
  };
  // Reads the stored value by field name. For places and field sizes the last character is the
  // index, so "place1" reads places[1]. A list not yet made counts as no value.
  const auto stored = [this](const QString& field) -> std::optional<double> {
    const AnglerTrial& trial = *angler("t1").trial;
    if (field == QStringLiteral("tarnby")) return trial.tarnby.get();
    if (field == QStringLiteral("selectors")) return trial.selectors.get();
    const auto& list = field.startsWith(QStringLiteral("place")) ? trial.places : trial.of;
    return list ? (*list)[std::size_t(field.back().digitValue())] : std::nullopt;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.typed);
    const QString name = QString::fromLatin1(c.field);
    // The cast is unchecked, so each field named in the cases must be a NumberField.
    auto* field = static_cast<NumberField*>(tab->table()->field("t1", name));
    field->setFocus();
    // Selecting first lets the typed text replace what the previous case left, such as 100 in
    // "tarnby" before 150 is typed.
    field->selectAll();
    QTest::keyClicks(field, QString::fromLatin1(c.typed));
    for (int i = 0; i < std::abs(c.steps); ++i) QTest::keyClick(field, c.steps > 0 ? Qt::Key_Up : Qt::Key_Down);
    // The doubles are compared exactly, so a step from 19.5 must store the same number as the
    // literal 19.6, with no rounding remainder.
    EXPECT_EQ(stored(name), std::optional<double>(c.stored));
    EXPECT_EQ(field->property("overLimit").toBool(), *c.tip != 0);
    EXPECT_EQ(field->toolTip(), QString::fromLatin1(c.tip));
  }
}

TEST_F(DrawnTrialsTest, RowsFollowTheTotalsOnlyWhenTheFocusLeavesTheTable) {
  TrialsTable* table = tab->table();
  const std::vector<std::string> before = table->shownOrder();
  const std::string last = before.back();
  // 20 is the highest value "selectors" takes without a mark, enough to lift the last row to the
  // top.
  typeInto(table->field(last, QStringLiteral("selectors")), QStringLiteral("20"));
  // The row now has the best total, but stays where it is while typed in.
  EXPECT_EQ(trialTotals(host.record.competition, {}).front().anglerId, last);
  EXPECT_EQ(table->shownOrder(), before);
  EXPECT_TRUE(table->field(last, QStringLiteral("selectors"))->hasFocus());

  // The name field lies outside the table, so this click takes the focus away and lets the rows be
  // sorted.
  click(tab->nameField());
  EXPECT_EQ(table->shownOrder().front(), last);
}

TEST_F(DrawnTrialsTest, ALoadAnsweredAfterANewerOneIsIgnored) {
  // The load started by the fixture is still open. The test leaves it so until a second one has
  // been started.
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
  // The newer load is answered first with 10 points, then the older one with 99. Had the last
  // answer won, the list would show 99.
  answers[1](std::vector<RankingEntry>{newer});
  answers[0](std::vector<RankingEntry>{older});
  ASSERT_EQ(tab->rankingList().size(), 1u);
  EXPECT_DOUBLE_EQ(tab->rankingList()[0].points, 10);

  // A failed load keeps the list; without a section nothing counts.
  host.record.competition.section = "seniors";
  host.show();
  // back() is the load started by the return to "seniors". The one entry left comes from the
  // earlier answer.
  answers.back()(std::nullopt);
  EXPECT_EQ(tab->rankingList().size(), 1u);
  host.record.competition.section.reset();
  // The list is emptied at once here, with no answer from the loader.
  host.show();
  EXPECT_TRUE(tab->rankingList().empty());
}

}  // namespace
}  // namespace kelvora
