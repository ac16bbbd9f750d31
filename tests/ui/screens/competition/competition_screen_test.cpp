// The competition screen over the run's services: which tabs it shows, its save state, leaving,
// viewers, and its pictures in both themes and languages.
#include "ui/screens/competition/competition_screen.h"

#include "support/memory_record_store.h"
#include "devserver/reference_server.h"
#include "support/await_call.h"
#include "support/store_records.h"
#include "support/ui/screen_pictures.h"
#include "support/ui/services_harness.h"
#include "ui/screens/competition/competition_document.h"
#include "ui/screens/competition/competition_tab.h"
#include "ui/screens/competition/competition_tab_ids.h"
#include "ui/screens/rules/rules_tab.h"
#include "ui/texts/text_catalogue.h"
#include "ui/widgets/fold_section.h"
#include "ui/widgets/input_fields.h"
#include "ui/widgets/pdf_button.h"
#include "ui/widgets/theme.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>

namespace kelvora {
namespace {

using test::awaitCall;
using test::waitFor;

// The base for the two variants below. "Premier" is the level that the saving tests expect to find
// again in the store as long as no edit has landed.
CompetitionRecord laidOut() {
  CompetitionRecord record = test::laidOutRecord("c1", 0, {.teams = 6, .days = 2});
  record.competition.section = "masters";
  record.competition.level = "Premier";
  return record;
}

// Teams and days stay; sub-zones, catches and draw order go. What is left is a competition before
// its draw, which should open on the teams tab.
CompetitionRecord notLaidOut() {
  CompetitionRecord record = laidOut();
  for (CompetitionDay& day : record.competition.days) {
    day.subZones.clear();
    day.catches = {};
  }
  record.competition.drawOrder.reset();
  return record;
}

// Differs from laidOut in the level alone, so the level's text is what must switch the screen to
// the trials tab.
CompetitionRecord trials() {
  CompetitionRecord record = laidOut();
  record.competition.level = "Nasionale Proewe";
  return record;
}

// nullopt takes the level away altogether, which the trials test uses to get the ordinary tabs
// back.
CompetitionChange setLevel(std::optional<std::string> level) {
  return [level](const Competition& old) {
    Competition next = old;
    next.level = level;
    return next;
  };
}

class CompetitionScreenFixture : public ::testing::Test {
 protected:
  // Both users are known to the server from the start, but nobody is logged in: a test picks the
  // role by calling logIn before it opens the screen.
  explicit CompetitionScreenFixture(test::StoreKind kind = test::StoreKind::memory) : harness(kind) {
    server.addUser("sam", "secret", "Sam", test::Role::Scorer);
    server.addUser("vic", "secret", "Vic", test::Role::Viewer);
  }
  // The screen's back callback counts in backs, which is declared after screen and so would end
  // first. Resetting here lets the screen go while the rest of the fixture is still whole.
  ~CompetitionScreenFixture() override { screen.reset(); }

  void logIn(const char* user) {
    ASSERT_TRUE(harness.login(server, QString::fromUtf8(user), QStringLiteral("secret")));
    ASSERT_TRUE(harness.advanceAndSettle(0));
  }

  // Goes through edits(), as a user's new competition does, so the record is also uploaded once
  // the sync delay has passed. The download test depends on that.
  void store(const CompetitionRecord& record) {
    ASSERT_TRUE(awaitCall<StoreResult<HostDone>>([&](auto done) {
                  harness->edits().saveNewRecord(record, done);
                }).ok());
  }

  // Asks the store, not the screen, so it shows what has really been saved. A failed read is not
  // expected here, and callers that use -> need the record to exist.
  std::optional<CompetitionRecord> stored(const std::string& id = "c1") {
    return awaitCall<StoreResult<std::optional<CompetitionRecord>>>([&](auto done) {
             harness->store().get(id, done);
           }).value();
  }

  // Opens the screen without waiting for its record.
  void start(const std::string& id) {
    // If a screen is already open, the new one is built first and the old one dies in the
    // assignment, so both exist for a moment.
    screen = std::make_unique<CompetitionScreen>(*harness, QString::fromStdString(id), [this] { ++backs; });
    screen->resize(1024, 700);
    screen->show();
  }

  void open(const std::string& id = "c1") {
    start(id);
    // Waits until the record is neither loading nor downloading. Failed and unreadable end the
    // wait as well, so tests of missing records can use open too.
    ASSERT_TRUE(waitFor([&] {
      return screen->document().status() != CompetitionDocument::Status::loading &&
             screen->document().status() != CompetitionDocument::Status::downloading;
    }));
    settle();
  }

  void settle() {
    // Advancing by 0 delivers waiting answers without letting a save or sync delay run out. The
    // extra rounds of events let widgets finish work they posted to themselves, such as layout.
    ASSERT_TRUE(harness.advanceAndSettle(0));
    for (int i = 0; i < 4; ++i) QApplication::processEvents();
  }

  // Clicks the real tab bar at the position the tab has in tabBarTabs, so the two orders must
  // agree. For a tab that is not offered the index equals the size, and the assert stops before
  // the click.
  void clickTab(TabId tab) {
    const auto tabs = screen->tabBarTabs();
    const auto index = static_cast<int>(std::find(tabs.begin(), tabs.end(), tab) - tabs.begin());
    ASSERT_LT(index, static_cast<int>(tabs.size()));
    QTest::mouseClick(screen->tabBar(), Qt::LeftButton, {}, screen->tabBar()->tabRect(index).center());
  }

  test::ReferenceServer server;
  test::ServicesHarness harness;
  std::unique_ptr<CompetitionScreen> screen;
  int backs = 0;
};

class CompetitionScreenTest : public CompetitionScreenFixture {};

// Saving and reloading, over the memory store and over the database store in a SQLite file.
class CompetitionScreenSaving : public CompetitionScreenFixture,
                                public ::testing::WithParamInterface<test::StoreKind> {
 protected:
  CompetitionScreenSaving() : CompetitionScreenFixture(GetParam()) {}
};

TEST_F(CompetitionScreenTest, OpensOnTheTabThatFitsTheRecord) {
  using Tabs = std::vector<TabId>;
  const Tabs ordinary{TabId::teams, TabId::draw, TabId::scoreCards, TabId::results, TabId::rules};
  struct Case {
    const char* name;
    CompetitionRecord record;
    Tabs tabs;
    TabId visible;
  };
  const Case cases[] = {
      {"laid out", laidOut(), ordinary, TabId::scoreCards},
      {"no draw yet", notLaidOut(), ordinary, TabId::teams},
      {"a trial", trials(), Tabs{TabId::trials}, TabId::trials},
  };
  logIn("sam");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CompetitionRecord record = c.record;
    // An id per row, such as "c-laid out", keeps the records of earlier rows apart in the same
    // store.
    record.id = std::string("c-") + c.name;
    store(record);
    open(record.id);
    EXPECT_EQ(screen->tabBarTabs(), c.tabs);
    EXPECT_EQ(screen->visibleTab(), c.visible);
    EXPECT_EQ(screen->tabBar()->currentIndex(),
              std::find(c.tabs.begin(), c.tabs.end(), c.visible) - c.tabs.begin());
    ASSERT_TRUE(screen->tabWidget(c.visible));
    EXPECT_TRUE(screen->tabWidget(c.visible)->isVisible());
    // The panel may not exist, which counts as not visible. A trial must not offer publishing, the
    // ordinary tabs must.
    EXPECT_EQ(screen->publishPanel() && screen->publishPanel()->isVisible(), c.visible != TabId::trials);
  }
}

TEST_F(CompetitionScreenTest, ALevelNamingTrialsSwapsTheTabBarAndBack) {
  logIn("sam");
  store(laidOut());
  open();
  // Teams, because this record opens on the score cards: coming back to Teams below then proves
  // that the user's choice was remembered and not worked out afresh.
  clickTab(TabId::teams);
  EXPECT_EQ(screen->visibleTab(), TabId::teams);

  screen->document().changeCompetition(setLevel("Nasionale Proewe"));
  EXPECT_EQ(screen->tabBarTabs(), std::vector<TabId>{TabId::trials});
  EXPECT_EQ(screen->visibleTab(), TabId::trials);
  EXPECT_FALSE(screen->publishPanel()->isVisible());

  screen->document().changeCompetition(setLevel(std::nullopt));
  EXPECT_EQ(screen->tabBarTabs().size(), 5u);
  EXPECT_EQ(screen->visibleTab(), TabId::teams);
  EXPECT_TRUE(screen->publishPanel()->isVisible());
}

TEST_P(CompetitionScreenSaving, TheSaveStateShowsSavingUntilTheSaveHasLanded) {
  logIn("sam");
  store(laidOut());
  open();
  // Not the tab this record opens on, so the last check can tell that saving left the user's tab
  // alone.
  clickTab(TabId::draw);
  const Translate t = harness->language().t();
  EXPECT_EQ(screen->saveStateLabel()->text(), t(TextKey::saved));
  // The edits come at 0, 0.5 and 1 delay and the clock ends at 1.5. More than a full delay has
  // passed since the first edit, yet nothing is stored, because each edit starts the wait again.
  for (const char* level : {"P", "Pr", "Pre"}) {
    screen->document().changeCompetition(setLevel(level));
    ASSERT_TRUE(harness.advanceAndSettle(kSaveDelayMs / 2));
  }
  EXPECT_EQ(screen->saveStateLabel()->text(), t(TextKey::saving));
  EXPECT_EQ(stored()->competition.level, "Premier");
  // The second half of the last edit's delay. The two halves make a whole just as long as
  // kSaveDelayMs is even.
  ASSERT_TRUE(harness.advanceAndSettle(kSaveDelayMs / 2));
  settle();
  EXPECT_EQ(stored()->competition.level, "Pre");
  EXPECT_EQ(screen->saveStateLabel()->text(), t(TextKey::saved));
  EXPECT_EQ(screen->visibleTab(), TabId::draw);
}

TEST_P(CompetitionScreenSaving, BackSavesAWaitingEditAndLeaves) {
  logIn("sam");
  store(laidOut());
  open();
  screen->document().changeCompetition(setLevel("Presidente"));
  // Uses the keyboard, so the button must take focus and answer the space key as well as the
  // mouse.
  screen->backButton()->setFocus();
  QTest::keyClick(screen->backButton(), Qt::Key_Space);
  EXPECT_EQ(backs, 1);
  // Back merely calls the callback; taking the screen away is its owner's part, played here by the
  // test. Destroying the screen is what must save the waiting edit.
  screen.reset();
  settle();
  EXPECT_EQ(stored()->competition.level, "Presidente");
}

TEST_P(CompetitionScreenSaving, ARecordDeletedElsewhereSendsTheScreenBack) {
  logIn("sam");
  store(laidOut());
  open();
  ASSERT_TRUE(awaitCall<StoreResult<HostDone>>([&](auto done) {
                harness->edits().deleteRecord("c1", done);
              }).ok());
  // The record is already gone, but a notice for another competition must not make the screen look
  // for it.
  harness->notices().notifyDataChanged("c2");
  settle();
  EXPECT_EQ(backs, 0);
  harness->notices().notifyDataChanged("c1");
  // The reload's read comes back from the database's own thread: it is waited for.
  EXPECT_TRUE(waitFor([&] { return backs == 1; }));
}

TEST_P(CompetitionScreenSaving, AViewerSeesTheRecordWithoutSaveStateAndChangesNothing) {
  logIn("vic");
  store(laidOut());
  open();
  EXPECT_TRUE(screen->document().isReadOnly());
  EXPECT_FALSE(screen->saveStateLabel()->isVisible());
  // A viewer's screen may leave the panel out or hide it; either will do.
  EXPECT_FALSE(screen->publishPanel() && screen->publishPanel()->isVisible());
  screen->document().changeCompetition(setLevel("Presidente"));
  ASSERT_TRUE(harness.advanceAndSettle(10 * kSaveDelayMs));
  EXPECT_EQ(screen->document().record()->competition.level, "Premier");
  EXPECT_EQ(stored()->competition.level, "Premier");
}

// The controls of a tab that a viewer can still use although they would change the record, as
// "Class 'text'" lines. Showing, folding and printing change nothing; nor does keeping a copy
// of the rules in the library, which every user keeps for themselves.
QStringList changingControlsOffered(QWidget* tab) {
  // Controls inside a closed fold are not visible and would slip through the check, so each fold
  // is opened first.
  for (FoldSection* fold : tab->findChildren<FoldSection*>()) fold->setOpen(true);
  QApplication::processEvents();
  // Visible as seen from the tab, whatever the state of the window around it, and enabled: the
  // user could operate it now.
  const auto offered = [tab](QWidget* w) { return w->isVisibleTo(tab) && w->isEnabled(); };
  std::set<QWidget*> harmless;
  for (PdfButton* pdf : tab->findChildren<PdfButton*>()) harmless.insert(pdf->button());
  for (FoldSection* fold : tab->findChildren<FoldSection*>()) harmless.insert(fold->summaryButton());
  // The exemption covers each SegmentedButtons on the tab, so it holds as long as they just switch
  // what is shown.
  for (SegmentedButtons* views : tab->findChildren<SegmentedButtons*>()) {
    for (QAbstractButton* button : views->findChildren<QAbstractButton*>()) harmless.insert(button);
  }
  if (auto* rules = qobject_cast<RulesTab*>(tab)) {
    harmless.insert(rules->exportButton());
    harmless.insert(rules->saveToLibraryButton());
  }
  QStringList found;
  const auto note = [&found](QWidget* w, const QString& text) {
    found << QString::fromLatin1(w->metaObject()->className()) + QStringLiteral(" '") + text + QLatin1Char('\'');
  };
  for (QAbstractButton* button : tab->findChildren<QAbstractButton*>()) {
    // Buttons without text, such as those with an icon, are named by their accessible name so that
    // the failure message still points to them.
    if (offered(button) && !harmless.contains(button))
      note(button, button->text().isEmpty() ? button->accessibleName() : button->text());
  }
  // A combo box has no read-only state, so for a viewer it must be disabled or hidden.
  for (QComboBox* combo : tab->findChildren<QComboBox*>()) {
    if (offered(combo)) note(combo, combo->accessibleName());
  }
  for (QLineEdit* field : tab->findChildren<QLineEdit*>()) {
    // A spin box brings its own line edit. It is left out here and judged with its spin box below,
    // so that one control is not reported twice.
    const bool insideSpinBox = qobject_cast<QAbstractSpinBox*>(field->parentWidget()) != nullptr;
    if (offered(field) && !insideSpinBox && !field->isReadOnly()) note(field, field->accessibleName());
  }
  for (QAbstractSpinBox* date : tab->findChildren<QAbstractSpinBox*>()) {
    if (offered(date) && !date->isReadOnly()) note(date, date->accessibleName());
  }
  return found;
}

// A viewer is offered nothing on any tab whose change would then be dropped.
TEST_F(CompetitionScreenTest, AViewerIsOfferedNoControlWhoseChangeWouldBeDropped) {
  logIn("vic");
  CompetitionRecord record = laidOut();
  // Without a heavy fish its row and controls would not exist, and the check would pass for want
  // of anything to look at.
  HeavyFish heavy;
  heavy.id = "f1";
  heavy.anglerId = record.competition.anglers.front().id;
  heavy.species = record.rules.catchRules.species.front().name;
  heavy.weightKg = 4.2;
  heavy.record = RecordFish{};
  record.competition.heavyFish = std::vector<HeavyFish>{heavy};
  store(record);
  CompetitionRecord trial = trials();
  trial.id = "c-trial";
  store(trial);
  for (const char* id : {"c1", "c-trial"}) {
    open(id);
    // Takes the tabs from the screen itself, so a tab added later is checked without a change
    // here.
    for (const TabId tabId : screen->tabBarTabs()) {
      SCOPED_TRACE(textKeyName(tabLabel(tabId)).toStdString());
      clickTab(tabId);
      const QStringList offered = changingControlsOffered(screen->tabWidget(tabId));
      EXPECT_TRUE(offered.isEmpty()) << offered.join(QStringLiteral(", ")).toStdString();
    }
  }
}

TEST_F(CompetitionScreenTest, ACompetitionNeitherStoredNorOnTheServerShowsTheDownloadFailure) {
  logIn("sam");
  open("not-anywhere");
  EXPECT_TRUE(screen->statusLabel()->isVisible());
  EXPECT_EQ(screen->statusLabel()->text(), harness->language().t()(TextKey::downloadFailed));
  EXPECT_FALSE(screen->tabBar()->isVisible());
  // With the tab bar hidden, Back is the way out and has to keep working.
  EXPECT_TRUE(screen->backButton()->isVisible());
  QTest::mouseClick(screen->backButton(), Qt::LeftButton);
  EXPECT_EQ(backs, 1);
}

TEST_P(CompetitionScreenSaving, ACompetitionOnlyOnTheServerShowsDownloadingAndThenItself) {
  logIn("sam");
  store(laidOut());
  ASSERT_TRUE(harness.advanceAndSettle(kSyncDelayAfterWriteMs));  // uploaded
  ASSERT_TRUE(server.revision("c1"));
  // Removed in the store itself and not through edits(), since this is to be a device that lacks
  // the record, not a user who deletes it. The server keeps its copy.
  ASSERT_TRUE(awaitCall<StoreResult<HostDone>>([&](auto done) {
                harness->store().remove("c1", done);
              }).ok());

  // Held before the screen starts, so the downloading state lasts as long as the checks need. open
  // would wait for that state to end and time out, hence start.
  server.holdAnswers("/api/v1/");
  start("c1");
  ASSERT_TRUE(waitFor([&] { return server.heldCount() > 0; }));
  EXPECT_EQ(screen->document().status(), CompetitionDocument::Status::downloading);
  EXPECT_EQ(screen->statusLabel()->text(), harness->language().t()(TextKey::downloading));
  EXPECT_FALSE(screen->tabBar()->isVisible());
  EXPECT_FALSE(screen->saveStateLabel()->isVisible());
  server.releaseAnswers();
  ASSERT_TRUE(waitFor([&] { return screen->document().status() != CompetitionDocument::Status::downloading; }));
  EXPECT_EQ(screen->document().status(), CompetitionDocument::Status::shown);
  EXPECT_FALSE(screen->statusLabel()->isVisible());
  EXPECT_EQ(screen->visibleTab(), TabId::scoreCards);
  // The store was emptied above, so finding the record there shows that the download was saved and
  // not just displayed.
  EXPECT_EQ(stored()->competition.level, "Premier");
}

// Each tab is as tall as itself, not as the tallest tab shown before, and opens at its top or
// where the user left that same tab; a tab with its own scroll area fills the window.
TEST_F(CompetitionScreenTest, ATabOpensAtItsTopOrWhereItWasLeft) {
  logIn("sam");
  store(laidOut());
  open();
  QScrollBar* bar = screen->page()->verticalScrollBar();
  const auto show = [&](TabId tab) {
    clickTab(tab);
    for (int i = 0; i < 4; ++i) QApplication::processEvents();
  };
  // The page ends where the shown tab ends, with only its own margin below.
  const auto endsWithTab = [&](TabId tab) {
    const QWidget* shown = screen->tabWidget(tab);
    const QWidget* page = screen->page()->widget();
    const int tabBottom = shown->mapTo(page, QPoint(0, shown->height())).y();
    return page->height() <= std::max(tabBottom + 16, screen->page()->viewport()->height());
  };

  show(TabId::rules);
  ASSERT_GT(bar->maximum(), 300) << "the rules tab is taller than the window";
  // A place in the middle can be confused neither with the top nor with a position cut off at the
  // end.
  bar->setValue(bar->maximum() / 2);
  const int rulesLeftAt = bar->value();
  show(TabId::results);
  EXPECT_EQ(bar->value(), 0);
  EXPECT_TRUE(endsWithTab(TabId::results));
  show(TabId::draw);
  EXPECT_EQ(bar->value(), 0);
  EXPECT_TRUE(endsWithTab(TabId::draw));
  show(TabId::rules);
  EXPECT_EQ(bar->value(), rulesLeftAt);
  // A tab that scrolls its own cards takes the rest of the window's height, not a sliver of it.
  show(TabId::scoreCards);
  const QWidget* cards = screen->tabWidget(TabId::scoreCards);
  const QWidget* viewport = screen->page()->viewport();
  // The lower edge is taken in the viewport's coordinates; it must reach the bottom of the window,
  // less the same margin.
  EXPECT_GE(cards->mapTo(viewport, QPoint(0, cards->height())).y(), viewport->height() - 16);
}

TEST_F(CompetitionScreenTest, ALanguageSwitchRelabelsTheOpenScreen) {
  logIn("sam");
  store(laidOut());
  open();
  // The labels are read straight after the switch, with no events in between, so they must change
  // within the call.
  harness->language().setLang(Language::en);
  EXPECT_EQ(screen->backButton()->text(), QStringLiteral("← Back"));
  EXPECT_EQ(screen->tabBar()->tabText(0), QStringLiteral("Teams"));
  EXPECT_EQ(screen->saveStateLabel()->text(), QStringLiteral("Saved"));
  harness->language().setLang(Language::af);
  EXPECT_EQ(screen->tabBar()->tabText(0), QStringLiteral("Spanne"));
}

TEST_F(CompetitionScreenTest, PicturesInBothThemesAndLanguages) {
  installInterFont(*qApp);
  logIn("sam");
  store(trials());
  CompetitionRecord ordinary = laidOut();
  ordinary.id = "c2";
  // Published: the panel's wider controls wrap beside the name instead of wrapping the name.
  ordinary.name = "Suid-Afrikaanse Kampioenskappe 2025";
  PublishInfo published;
  published.slug = "sa-kampioenskappe-2025";
  published.publishedAt = "2025-03-08T16:30:00.000Z";
  ordinary.competition.publish = published;
  store(ordinary);
  // c2 is the published ordinary competition, c1 the trial, and "nowhere" is not stored at all, so
  // each round shows three states of the screen.
  for (const Theme theme : {Theme::light, Theme::dark}) {
    applyTheme(*qApp, theme);
    for (const Language lang : {Language::af, Language::en}) {
      harness->language().setLang(lang);
      const QString suffix = themeName(theme) + QLatin1Char('-') + languageCode(lang);
      open("c2");
      clickTab(TabId::results);
      test::lookAtEverySize(*screen, QStringLiteral("competition-results-") + suffix);
      open("c1");
      test::lookAtEverySize(*screen, QStringLiteral("competition-trials-") + suffix);
      open("nowhere");
      test::lookAtEverySize(*screen, QStringLiteral("competition-download-failed-") + suffix);
    }
  }
  // The loops ended on dark and English, which is why the picture below carries those words in its
  // name.
  logIn("vic");
  open("c2");
  test::lookAtEverySize(*screen, QStringLiteral("competition-viewer-dark-en"));
  // The theme belongs to the application, not to the screen, so it is put back for the tests that
  // follow in this process.
  applyTheme(*qApp, Theme::light);
}

// The name goes into the test's full name and must differ for each store kind; another kind added
// here needs a name of its own, or it would be called Memory as well.
INSTANTIATE_TEST_SUITE_P(BothStores, CompetitionScreenSaving,
                         ::testing::Values(test::StoreKind::memory, test::StoreKind::sql),
                         [](const auto& info) { return info.param == test::StoreKind::sql ? "Database" : "Memory"; });

}  // namespace
}  // namespace kelvora
