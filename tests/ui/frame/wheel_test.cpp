// Officials scroll the long pages with the wheel: on no screen does a turn over a choice or a date
// that lacks the keyboard focus change it (nor give it the focus).
#include "devserver/reference_server.h"
#include "support/await_call.h"
#include "support/store_records.h"
#include "support/ui/input_events.h"
#include "support/ui/services_harness.h"
#include "ui/frame/app_frame.h"
#include "ui/frame/main_window.h"
#include "ui/screens/competition/competition_document.h"
#include "ui/screens/competition/competition_screen.h"
#include "ui/screens/list/competitions_list_screen.h"
#include "ui/widgets/fold_section.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

namespace kelvora {
namespace {

using test::waitFor;

// What a turn could change: a choice's entry or a spin box's text.
QString shownValue(QWidget* control) {
  if (auto* combo = qobject_cast<QComboBox*>(control)) return QString::number(combo->currentIndex());
  // The cast is unchecked: callers may pass only combo boxes and spin boxes.
  return static_cast<QAbstractSpinBox*>(control)->text();
}

// Turns the wheel over every choice and date the screen shows; gives how many it turned over.
int turnOverEveryControl(QWidget* screen) {
  // Controls in a closed section would count as not visible below and be skipped.
  for (FoldSection* fold : screen->findChildren<FoldSection*>()) fold->setOpen(true);
  QApplication::processEvents();
  QList<QWidget*> controls;
  for (QComboBox* combo : screen->findChildren<QComboBox*>()) controls << combo;
  for (QAbstractSpinBox* spin : screen->findChildren<QAbstractSpinBox*>()) controls << spin;
  int turned = 0;
  for (QWidget* control : controls) {
    // Visibility is asked relative to the screen, which leaves out controls hidden within it,
    // whether or not the window itself is showing.
    if (!control->isVisibleTo(screen) || !control->isEnabled()) continue;
    // The rule concerns controls without the focus; one that has it may rightly follow the wheel.
    control->clearFocus();
    const QString before = shownValue(control);
    test::turnWheelOver(control);
    EXPECT_EQ(shownValue(control), before) << control->metaObject()->className() << " "
                                           << control->accessibleName().toStdString();
    EXPECT_FALSE(control->hasFocus()) << control->accessibleName().toStdString();
    // Counted so that a caller can tell a screen that passed from one where nothing was tried.
    ++turned;
  }
  return turned;
}

TEST(EveryScreen, AWheelTurnOverAChoiceOrDateWithoutTheFocusChangesNothing) {
  test::ReferenceServer server;
  server.addUser("sam", "secret", "Sam", test::Role::Scorer);
  test::ServicesHarness harness;
  ASSERT_TRUE(harness.login(server, QStringLiteral("sam"), QStringLiteral("secret")));
  CompetitionRecord ordinary = test::laidOutRecord("c1", 0, {.teams = 6, .days = 2});
  ordinary.competition.section = "masters";
  // Copied after the section is set, so the two records differ only in id and level, and the tabs
  // are walked for both kinds.
  CompetitionRecord trial = ordinary;
  trial.id = "c2";
  trial.competition.level = "Nasionale Proewe";
  for (const CompetitionRecord& record : {ordinary, trial})
    ASSERT_TRUE(test::awaitCall<StoreResult<HostDone>>([&](auto done) {
                  harness->edits().saveNewRecord(record, done);
                }).ok());
  ASSERT_TRUE(harness.advanceAndSettle(0));
  MainWindow window(*harness);
  window.resize(1024, 700);
  window.show();
  // Qt gives the keyboard focus only within the active window; without this the check that no
  // control took the focus would prove nothing.
  QApplication::setActiveWindow(&window);
  AppFrame& frame = *window.frame();

  auto* list = qobject_cast<CompetitionsListScreen*>(frame.mainScreen());
  ASSERT_NE(list, nullptr);
  // Opens the form first, so that its choices and dates are there to be turned over.
  QTest::mouseClick(list->newButton(), Qt::LeftButton);
  EXPECT_GT(turnOverEveryControl(list), 0) << "the new-competition form";

  int turned = 0;
  for (const char* id : {"c1", "c2"}) {
    SCOPED_TRACE(id);
    frame.setView(AppView::competition(QString::fromLatin1(id)));
    auto* screen = qobject_cast<CompetitionScreen*>(frame.mainScreen());
    // The tabs are walked only once the record has loaded, since their controls depend on it.
    ASSERT_TRUE(waitFor([&] { return screen->document().record().has_value(); }));
    for (int index = 0; index < screen->tabBar()->count(); ++index) {
      QTest::mouseClick(screen->tabBar(), Qt::LeftButton, {}, screen->tabBar()->tabRect(index).center());
      SCOPED_TRACE(screen->tabBar()->tabText(index).toStdString());
      // Summed over all tabs of both competitions, because a single tab may have no choice or date
      // at all; the total is checked after the loops.
      turned += turnOverEveryControl(screen);
    }
  }
  EXPECT_GT(turned, 10) << "the tabs' choices and dates were reached";
  frame.setView({AppView::Kind::settings, {}});
  // The count is not used here, but the checks inside the call still apply to each control found.
  turnOverEveryControl(frame.mainScreen());
}

}  // namespace
}  // namespace kelvora
