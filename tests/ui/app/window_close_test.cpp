// Closing the real window over the run's services with the database store: what was typed reaches
// the database first, work whose saving failed is not dropped without a question, and a close
// request from the window system is answered.
#include "core/model/built_in_rule_sets.h"
#include "devserver/reference_server.h"
#include "support/await_call.h"
#include "support/ui/services_harness.h"
#include "ui/frame/app_frame.h"
#include "ui/frame/main_window.h"
#include "ui/screens/competition/competition_document.h"
#include "ui/screens/competition/competition_screen.h"
#include "ui/screens/competition/competition_tab.h"
#include "ui/screens/rules/rules_editor.h"
#include "ui/screens/rules/rules_fields.h"
#include "ui/screens/rules/rules_tab.h"
#include "ui/screens/teams/competition_details_card.h"
#include "ui/screens/teams/teams_tab.h"
#include "ui/widgets/input_fields.h"
#include "ui/widgets/number_input.h"
#include "ui/widgets/officials_editor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kelvora {
namespace {

using test::waitFor;

// A competition of the disabled anglers' section: its rules editor shows the handicap tables.
CompetitionRecord disabledCompetition(const std::string& id) {
  const RuleSet& rules = disabledRuleSet();
  CompetitionDetails details;
  details.section = "disabled";
  Competition competition = newCompetition("Gestremdes", rules, details);
  return newRecord("Gestremdes", rules, std::move(competition), id, "2025-04-01T08:00:00.000Z");
}

// Each test opens a competition in a real window, types into a field and closes the window, then
// looks in the database rather than in the screen for the result. The window is declared last
// because it uses the harness's services and must be destroyed before them.
class WindowClose : public ::testing::Test {
 protected:
  // The SQL store writes through the fake host, which lets a test make saving fail by listing
  // "dbExecute" as failing.
  WindowClose() : harness(test::StoreKind::sql) {
    server.addUser("sam", "secret", "Sam", test::Role::Scorer);
  }

  void openCompetition(const std::string& id = "c1") {
    ASSERT_TRUE(harness.login(server, QStringLiteral("sam"), QStringLiteral("secret")));
    // Lets the sync run started by the login finish before the record is saved.
    ASSERT_TRUE(harness.advanceAndSettle(0));
    ASSERT_TRUE(test::awaitCall<StoreResult<HostDone>>([&](auto done) {
                  harness->edits().saveNewRecord(disabledCompetition(id), done);
                }).ok());
    window = std::make_unique<MainWindow>(*harness);
    window->resize(1280, 800);
    window->show();
    // In an inactive window setFocus() does not take effect until the window is activated, and
    // these tests depend on the field really holding the focus.
    QApplication::setActiveWindow(window.get());
    window->frame()->setView(AppView::competition(QString::fromStdString(id)));
    // The record loads asynchronously. The screen is tested first because screen() is null until
    // the competition view is the main screen.
    ASSERT_TRUE(waitFor([&] { return screen() && screen()->document().record().has_value(); }));
  }

  CompetitionScreen* screen() const { return qobject_cast<CompetitionScreen*>(window->frame()->mainScreen()); }

  CompetitionTab* openTab(TabId tab) {
    // The position in tabBarTabs() is used as the index in the tab bar, so both must list the tabs
    // in the same order.
    const auto tabs = screen()->tabBarTabs();
    const auto index = int(std::find(tabs.begin(), tabs.end(), tab) - tabs.begin());
    QTest::mouseClick(screen()->tabBar(), Qt::LeftButton, {}, screen()->tabBar()->tabRect(index).center());
    QApplication::processEvents();
    return screen()->tabWidget(tab);
  }

  // Types into the field as a user does, and leaves the focus there.
  static void typeInto(QLineEdit* field, const QString& text) {
    field->setFocus();
    // Typing then replaces the old content: a field holding 3 ends as 5, not 35.
    field->selectAll();
    QTest::keyClicks(field, text);
  }

  bool closed() const { return !window->isVisible(); }

  std::optional<CompetitionRecord> stored(const std::string& id = "c1") {
    // Asks the store, not the window's document, so it also works once the window is gone. An
    // empty optional means that no record has this id.
    return test::awaitCall<StoreResult<std::optional<CompetitionRecord>>>([&](auto done) {
             harness->store().get(id, done);
           }).value();
  }

  test::ReferenceServer server;
  test::ServicesHarness harness;
  std::unique_ptr<MainWindow> window;
};

template <class W>
W* named(QWidget* root, TextKey key, const Translate& t) {
  // Matches the translated accessible name, so t must be in the language the window shows. The
  // first match wins.
  for (W* w : root->findChildren<W*>())
    if (w->accessibleName() == t(key)) return w;
  return nullptr;
}

// The fields that store when editing ends hand over what they hold when the window closes at
// once, and that reaches the database before the window goes.
TEST_F(WindowClose, AFieldThatStoresWhenEditingEndsIsStoredFirst) {
  // The field is looked up by a function because it exists only after the case's tab has been
  // opened; stored then checks the parsed value in the saved record.
  struct Case {
    const char* name;
    TabId tab;
    std::function<QLineEdit*(CompetitionTab*, const Translate&)> field;
    const char* typed;
    std::function<bool(const CompetitionRecord&)> stored;
  };
  // The cast is unchecked, so this may be used only in cases whose tab is TabId::rules.
  const auto rulesEditor = [](CompetitionTab* tab) { return static_cast<RulesTab*>(tab)->editor(); };
  const Case cases[] = {
      // Its suggestions are open, "Premier" among them, and none is chosen.
      {"level", TabId::teams,
       [](CompetitionTab* tab, const Translate&) { return static_cast<TeamsTab*>(tab)->levelField(); },
       "Premier", [](const CompetitionRecord& r) { return r.competition.level == std::optional<std::string>("Premier"); }},
      {"organisers", TabId::teams,
       [](CompetitionTab* tab, const Translate&) -> QLineEdit* {
         CompetitionDetailsCard* details = static_cast<TeamsTab*>(tab)->detailsCard();
         details->setOpen(true);
         return details->officialsEditor()->organisersField();
       },
       "Jan, Piet",
       [](const CompetitionRecord& r) {
         return r.competition.organisers == std::optional(std::vector<std::string>{"Jan", "Piet"});
       }},
      {"days", TabId::rules,
       [&](CompetitionTab* tab, const Translate& t) { return named<NumberInput>(rulesEditor(tab), TextKey::days, t); },
       "5", [](const CompetitionRecord& r) { return r.rules.structure.days == 5; }},
      {"anglers per team", TabId::rules,
       [&](CompetitionTab* tab, const Translate& t) {
         return named<NumberInput>(rulesEditor(tab), TextKey::anglersPerTeam, t);
       },
       "9", [](const CompetitionRecord& r) { return r.rules.structure.anglersPerTeam == 9; }},
      {"zones", TabId::rules,
       [&](CompetitionTab* tab, const Translate&) -> QLineEdit* {
         return rulesEditor(tab)->findChild<ZonesInput*>();
       },
       "A B C", [](const CompetitionRecord& r) { return r.rules.structure.zones == std::vector<std::string>{"A", "B", "C"}; }},
      {"handicap key", TabId::rules,
       [&](CompetitionTab* tab, const Translate&) -> QLineEdit* {
         // NumberInput is a QLineEdit too, so the search returns both kinds; the first one that is
         // not a NumberInput holds a key. The check looks in helperRating, so that table's editor
         // must be the first one found.
         for (QLineEdit* edit : rulesEditor(tab)->findChild<HandicapTableEditor*>()->findChildren<QLineEdit*>())
           if (!qobject_cast<NumberInput*>(edit)) return edit;
         return nullptr;
       },
       "9", [](const CompetitionRecord& r) { return r.rules.handicaps.helperRating.find("9") != nullptr; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one database, so each gets its own record, such as "c-days", and cannot pass
    // on what an earlier case stored.
    const std::string id = std::string("c-") + c.name;
    openCompetition(id);
    CompetitionTab* tab = openTab(c.tab);
    ASSERT_NE(tab, nullptr);
    QLineEdit* field = c.field(tab, harness->language().t());
    ASSERT_NE(field, nullptr);
    typeInto(field, QString::fromUtf8(c.typed));
    // The focus is still in the field and the clock has not moved, so neither leaving the field
    // nor the save delay can have stored the text. Closing has to do it.
    window->close();
    ASSERT_TRUE(waitFor([&] { return closed(); }));
    const std::optional<CompetitionRecord> record = stored(id);
    ASSERT_TRUE(record.has_value());
    EXPECT_TRUE(c.stored(*record));
    EXPECT_TRUE(harness.confirmer->asked.empty());
    // Without this the next openCompetition() would build its window while the old one still
    // exists, since the assignment destroys the old one last.
    window.reset();
  }
}

// The database refuses the writes: the close asks first, staying open keeps the entry, and once
// the database takes writes again closing saves it without a question.
TEST_F(WindowClose, ClosingWhileSavesFailAsksFirstAndLosesNothing) {
  openCompetition();
  auto* teams = static_cast<TeamsTab*>(openTab(TabId::teams));
  // Set only now, because openCompetition() itself has to save the record.
  harness.host.failing.insert(QStringLiteral("dbExecute"));
  typeInto(teams->levelField(), QStringLiteral("Dorpsdag"));
  // Tab ends the editing and hands the text to the document; the advance below then makes the
  // delayed save run, and fail.
  QTest::keyClick(teams->levelField(), Qt::Key_Tab);
  ASSERT_TRUE(harness.advanceAndSettle(kSaveDelayMs));
  const Translate t = harness->language().t();
  ASSERT_TRUE(screen()->document().saveFailed());
  EXPECT_EQ(screen()->saveStateLabel()->text(), t(TextKey::saveFailed));

  harness.confirmer->nextAnswer = false;
  window->close();
  ASSERT_TRUE(waitFor([&] { return !harness.confirmer->asked.empty(); }));
  const ConfirmOptions& asked = harness.confirmer->asked.back();
  EXPECT_EQ(asked.message, t(TextKey::confirmCloseUnsaved));
  EXPECT_EQ(asked.confirmLabel, t(TextKey::closeUnsaved));
  EXPECT_TRUE(asked.danger);
  // Gives the refusal time to take effect, so a window that closed in spite of it would be
  // noticed.
  QApplication::processEvents();
  EXPECT_FALSE(closed());
  EXPECT_EQ(screen()->document().record()->competition.level, std::optional<std::string>("Dorpsdag"));

  harness.host.failing.clear();
  window->close();
  ASSERT_TRUE(waitFor([&] { return closed(); }));
  // Still the one question from the first attempt; the second close asked nothing.
  EXPECT_EQ(harness.confirmer->asked.size(), 1u);
  EXPECT_EQ(stored()->competition.level, std::optional<std::string>("Dorpsdag"));
}

TEST_F(WindowClose, ClosingAnywayWhenSavesFailClosesTheWindow) {
  openCompetition();
  auto* teams = static_cast<TeamsTab*>(openTab(TabId::teams));
  harness.host.failing.insert(QStringLiteral("dbExecute"));
  // No Tab and no advance this time: the save is first tried, and fails, during the close itself.
  typeInto(teams->levelField(), QStringLiteral("Dorpsdag"));
  harness.confirmer->nextAnswer = true;
  window->close();
  ASSERT_TRUE(waitFor([&] { return closed(); }));
  EXPECT_EQ(harness.confirmer->asked.size(), 1u);
}

// The window system's close request (the window manager's close button) reaches the window as a
// spontaneous close event of its native window; the window closes without further input.
TEST_F(WindowClose, ACloseRequestFromTheWindowSystemClosesTheWindow) {
  openCompetition();
  auto* teams = static_cast<TeamsTab*>(openTab(TabId::teams));
  typeInto(teams->levelField(), QStringLiteral("Premier"));
  QCloseEvent request;
  // Qt keeps this flag out of public reach, and the helper from QtTest sets it on any event, not
  // just on key events.
  QSpontaneKeyEvent::setSpontaneous(&request);
  // Calls notify() directly because sendEvent() would clear the spontaneous flag. The native
  // window exists because the window has been shown.
  QApplication::instance()->notify(window->windowHandle(), &request);
  ASSERT_TRUE(waitFor([&] { return closed(); }));
  EXPECT_EQ(stored()->competition.level, std::optional<std::string>("Premier"));
}

}  // namespace
}  // namespace kelvora
