// Every screen walked as a screen reader walks it, at its fullest (optional columns shown, folded
// parts opened, a record claim under a heavy fish): no input without a name, and no checkable
// button that ignores the toggle action.
#include "core/championships/trials.h"
#include "core/model/rules_file.h"
#include "data/sync/session.h"
#include "support/fake_open_dialog.h"
#include "support/fixed_random.h"
#include "support/ui/accessibility_walk.h"
#include "support/ui/draw_fields.h"
#include "support/ui/results_records.h"
#include "support/ui/services_harness.h"
#include "support/ui/tab_host.h"
#include "support/ui/trials_records.h"
#include "ui/app/theme_setting.h"
#include "ui/screens/draw/draw_tab.h"
#include "ui/screens/list/championship_panels.h"
#include "ui/screens/list/competitions_list_screen.h"
#include "ui/screens/list/new_competition_form.h"
#include "ui/screens/results/results_tab.h"
#include "ui/screens/rules/rule_set_library_screen.h"
#include "ui/screens/rules/rules_tab.h"
#include "ui/screens/score_cards/score_cards_tab.h"
#include "ui/screens/settings/help_page.h"
#include "ui/screens/settings/settings_screen.h"
#include "ui/screens/teams/competition_details_card.h"
#include "ui/screens/teams/teams_tab.h"
#include "ui/screens/trials/trials_tab.h"
#include "ui/widgets/theme.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace kelvora {
namespace {

// A championship with every optional teams column, a helper table, medals and a heavy fish with
// a record claim.
CompetitionRecord fullChampionship() {
  // Starts from the small championship and switches on what the tabs show only when the record has
  // it, so that those inputs exist to be walked.
  CompetitionRecord record = test::smallChampionship();
  test::enableMedals(record);
  test::addHeavyFishRules(record);
  record.competition.section = "masters";
  record.rules.handicaps.helperRating.set("1", -0.05);
  RecordFish claim;
  claim.weighedAtOnce = true;
  claim.lengthMm = 640;
  // Only the anglers' ids are read through this reference. at() throws if the base record ever has
  // fewer than two anglers, instead of reading past the end.
  const Competition& c = record.competition;
  // One fish without a claim and one with it, so the walk meets both forms of the entry.
  record.competition.heavyFish = std::vector<HeavyFish>{
      {"fish-1", c.anglers.at(0).id, "Karp", 8.45, std::nullopt, std::nullopt, {}, {}},
      {"fish-2", c.anglers.at(1).id, "Geelvis", 3.125, 1.0, claim, {}, {}}};
  return record;
}

// The draw is made beforehand from a fixed random source, so the tab shows the same drawn trials
// on every run.
CompetitionRecord drawnTrials() {
  CompetitionRecord record = test::trialsRecord({"Anna", "Ben", "Carla", "Dawid"});
  record.competition = drawTrials(record.competition, test::FixedRandom::lcg(7).source());
  return record;
}

// GoogleTest builds a new fixture for each test, so every walk starts with its own services, set
// to English. The walk helpers differ in the state they hand over: a tab is judged by changes to
// its record, a page by the settings and whatever else the caller adds.
class AccessibilityWalk : public ::testing::Test {
 protected:
  AccessibilityWalk() { services->language().setLang(Language::en); }

  // Shows the tab over the record, readies it, and walks it; the record's changes are its state.
  template <class Tab>
  void walkTab(CompetitionRecord record, const QString& name, const std::function<void(Tab&)>& ready = {}) {
    // The host is declared before the tab and so is destroyed after it; the tab is built on the
    // host's actions.
    test::TabHost host(std::move(record));
    Tab tab(*services, host.actions());
    host.attach(&tab);
    tab.resize(1366, 768);
    tab.show();
    // Runs once the tab is shown and before the walk, so parts opened here are included. An empty
    // std::function throws when called, hence the test.
    if (ready) ready(tab);
    // The lambda reads the count anew at each call, so a change made during the walk shows up in
    // the state.
    test::expectAccessible(tab, [&] { return QString::number(host.changes); }, name);
  }

  // Shows a page of its own and walks it; the run's settings and what `more` tells are its state.
  void walkPage(QWidget& page, const QString& name, const std::function<QString()>& more = {}) {
    page.resize(1366, 768);
    page.show();
    test::expectAccessible(page, [&] { return settingsState() + (more ? more() : QString()); }, name);
  }

  // Joins language, theme and guide visibility into one text, so that a button changing any of
  // them changes the state even though no record is involved.
  QString settingsState() {
    return languageCode(services->language().lang()) + themeName(services->theme().theme()) +
           QString::number(services->guides().guidesVisible());
  }

  test::ServicesHarness services;
};

// The details card is opened first, since its inputs would otherwise stay folded away.
TEST_F(AccessibilityWalk, TeamsTab) {
  walkTab<TeamsTab>(fullChampionship(), QStringLiteral("teams"), [](TeamsTab& tab) { tab.detailsCard()->setOpen(true); });
}

TEST_F(AccessibilityWalk, DrawTab) {
  walkTab<DrawTab>(test::drawFieldRecord({.teams = 4, .reserves = 1}), QStringLiteral("draw"));
}

TEST_F(AccessibilityWalk, ScoreCardsTab) { walkTab<ScoreCardsTab>(fullChampionship(), QStringLiteral("score cards")); }

TEST_F(AccessibilityWalk, RulesTab) { walkTab<RulesTab>(fullChampionship(), QStringLiteral("rules")); }

TEST_F(AccessibilityWalk, ResultsTab) { walkTab<ResultsTab>(fullChampionship(), QStringLiteral("results")); }

TEST_F(AccessibilityWalk, TrialsTab) {
  walkTab<TrialsTab>(drawnTrials(), QStringLiteral("trials"), [](TrialsTab& tab) {
    // Answers at once with an empty ranking, so the walk does not wait for a loader.
    tab.setRankingLoader([](const TrialsTab::RankingQuery&, auto answer) { answer(std::vector<RankingEntry>{}); });
  });
}

TEST_F(AccessibilityWalk, CompetitionsListWithTheNewCompetitionFormAndTheRankingList) {
  const Session scorer{QStringLiteral("token"), *User::fromJson(Json{{"id", "5"}, {"name", "Sam"}, {"role", "scorer"}}),
                       QStringLiteral("http://offline.invalid")};
  // The session is set and left to settle before the screen is built, so the screen starts with a
  // signed-in scorer.
  services->session().setSession(scorer);
  ASSERT_TRUE(services.advanceAndSettle(0));
  // Declared before the screen, which is given a pointer to it, so that it outlives the screen.
  test::FakeOpenDialog chooser;
  CompetitionsListScreen screen(*services);
  screen.setOpenDialog(&chooser);
  screen.resize(1366, 768);
  screen.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.isLoading(); }));
  // The form is opened by a real click on the button, and only after loading has ended.
  QTest::mouseClick(screen.newButton(), Qt::LeftButton);
  ASSERT_TRUE(screen.form()->isVisible());
  RankingListPanel* ranking = screen.rankingPanel();
  ASSERT_NE(ranking, nullptr);
  ranking->setOpen(true);
  walkPage(screen, QStringLiteral("competitions list"));
}

// One screen is walked twice, first as the list of sets and then with a duplicated set open in the
// editor.
TEST_F(AccessibilityWalk, RuleSetLibraryAndItsEditor) {
  RuleSetLibraryScreen screen(*services);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.isLoading(); }));
  walkPage(screen, QStringLiteral("rule-set library"));
  // front() on an empty list is undefined, so the test stops here if no set was loaded.
  ASSERT_FALSE(screen.rows().empty());
  QTest::mouseClick(screen.rows().front().duplicate, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen.openSet().has_value(); }));
  walkPage(screen, QStringLiteral("rule-set editor"), [&] {
    // Toggles in the editor alter the open rule set and not the settings, so its full file text is
    // added to the state. The set is optional and is tested at every call.
    return screen.openSet() ? QString::fromStdString(rulesFileText(*screen.openSet())) : QString();
  });
}

TEST_F(AccessibilityWalk, SettingsAndHelp) {
  SettingsScreen settings(*services);
  walkPage(settings, QStringLiteral("settings"));
  HelpPage help(*services);
  walkPage(help, QStringLiteral("help"));
  // The walk over the settings can switch the theme, and the application object outlives this
  // fixture, so the light theme is put back for tests that follow in the same process.
  applyTheme(*qApp, Theme::light);
}

}  // namespace
}  // namespace kelvora
