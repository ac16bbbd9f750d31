// The draw tab standalone over a stand-in screen: drawing and its question, undo, a viewer's
// draw, moving teams, reserves in a slot, and the texts of the warnings.
#include "ui/screens/draw/draw_tab.h"

#include "core/draw/day_layout.h"
#include "core/draw/draw_checks.h"
#include "support/ui/draw_fields.h"
#include "support/scoring_builders.h"
#include "support/ui/services_harness.h"
#include "support/ui/tab_host.h"
#include "ui/screens/draw/draw_findings.h"
#include "ui/widgets/input_fields.h"
#include "ui/widgets/pdf_button.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace kelvora {
namespace {

using test::DrawField;
using test::drawFieldRecord;

// Picks entry `index` of the choice as a user does: opens its list, moves there and presses Enter.
void chooseEntry(QComboBox* combo, int index) {
  combo->showPopup();
  QApplication::processEvents();
  QAbstractItemView* list = combo->view();
  // The box's own index stays put while the list is open, so both loops start from the same entry
  // and at most one of them runs. Going from entry 0 to entry 2 presses Down twice, and the second
  // loop then compares 0 with 2 and stops at once. If the entry is already current, only Enter is
  // pressed.
  for (int at = combo->currentIndex(); at < index; ++at) QTest::keyClick(list, Qt::Key_Down);
  for (int at = combo->currentIndex(); at > index; --at) QTest::keyClick(list, Qt::Key_Up);
  QTest::keyClick(list, Qt::Key_Return);
  QApplication::processEvents();
}


// Holds one tab over one host at a time. open() can be called repeatedly in a test, giving each
// case a new record and tab, while the services and what their confirmer has recorded carry over
// from case to case.
class DrawTabTest : public ::testing::Test {
 protected:
  void open(CompetitionRecord record, bool readOnly = false) {
    host = std::make_unique<test::TabHost>(std::move(record));
    host->readOnly = readOnly;
    // The tests compare whole English texts, so the language is set before the tab is built.
    services->language().setLang(Language::en);
    tab = std::make_unique<DrawTab>(*services, host->actions());
    tab->resize(1024, 700);
    tab->show();
    host->attach(tab.get());
  }

  // This refers into the current host's record. A test that needs the state from before a click
  // must copy it first, and a reference kept across open() would dangle.
  const Competition& competition() const { return host->record.competition; }
  // Looks the card up afresh on each call and throws when no such card exists, as before a draw,
  // when there are none.
  DrawZoneTable* zone(std::size_t index) const { return tab->zoneCards().at(index)->table(); }

  // Members are destroyed in reverse order, so at the end of a test the tab goes first, then the
  // host whose actions it was given, then the services. Keep the declarations in this order.
  test::ServicesHarness services;
  std::unique_ptr<test::TabHost> host;
  std::unique_ptr<DrawTab> tab;
};

TEST_F(DrawTabTest, OneTeamCannotBeDrawn) {
  open(drawFieldRecord({.teams = 1, .drawn = false}));
  EXPECT_FALSE(tab->drawButton()->isEnabled());
  EXPECT_EQ(tab->drawButton()->text(), QStringLiteral("Make draw"));
  EXPECT_TRUE(tab->warnings().contains(QStringLiteral("Add at least two teams.")));
  EXPECT_TRUE(tab->noDrawLabel()->isVisibleTo(tab.get()));
  EXPECT_TRUE(tab->zoneCards().empty());
  // A disabled button ignores the click, so the change count must stay at 0.
  QTest::mouseClick(tab->drawButton(), Qt::LeftButton);
  EXPECT_EQ(host->changes, 0);
}

TEST_F(DrawTabTest, ATeamNameWithTheSeparatorShowsWholeInItsProblem) {
  CompetitionRecord record = drawFieldRecord({.teams = 3, .drawn = false});
  // A problem is one string whose fields are joined by ':', so this name puts the separator inside
  // a field. The message must still show the name whole.
  record.competition.teams[0].name = "A:B";
  record.competition.anglers[2].startZone = std::string("A");  // a third starter in zone A
  open(record);
  EXPECT_FALSE(tab->drawButton()->isEnabled());
  EXPECT_TRUE(tab->warnings().contains(QStringLiteral("A:B has more than 2 angler(s) in zone A.")))
      << tab->warnings().join(QLatin1Char('\n')).toStdString();
}

TEST_F(DrawTabTest, TheFirstDrawAsksNothingAndASecondAsksAndCanBeUndone) {
  struct Case {
    bool catches;
    QString question;
  };
  for (const Case& c : {Case{false, QStringLiteral("Replace the current draw?")},
                        Case{true, QStringLiteral("Catches have already been entered. They stay with "
                                                  "the anglers, but pegs and zone points will change. "
                                                  "Continue?")}}) {
    // The confirmer outlives open(). Without clearing, the questions of the first case would still
    // be listed in the second and the check that a first draw asks nothing would fail.
    services.confirmer->asked.clear();
    open(drawFieldRecord({.teams = 5, .drawn = false}));
    QTest::mouseClick(tab->drawButton(), Qt::LeftButton);
    ASSERT_EQ(host->changes, 1);
    ASSERT_TRUE(competition().drawOrder.has_value());
    EXPECT_TRUE(services.confirmer->asked.empty());
    EXPECT_FALSE(tab->undoButton()->isVisibleTo(tab.get()));
    EXPECT_EQ(tab->drawButton()->text(), QStringLiteral("New draw"));
    EXPECT_EQ(tab->zoneCards().size(), 6u);
    // A copy, because the second draw replaces the order in the record and the undo is compared
    // with this one.
    const DrawOrder first = *competition().drawOrder;
    // The catch is written straight into the host's record, so it does not count as a change: the
    // count is still 1 after the cancelled question below.
    if (c.catches) host->record.competition.days[0].catches.set("a1A", test::makeCatch(2, 1.5));
    host->show();

    services.confirmer->nextAnswer = false;
    QTest::mouseClick(tab->drawButton(), Qt::LeftButton);
    ASSERT_EQ(services.confirmer->asked.size(), 1u);
    EXPECT_EQ(services.confirmer->asked[0].message, c.question);
    EXPECT_EQ(services.confirmer->asked[0].confirmLabel, QStringLiteral("New draw"));
    EXPECT_FALSE(services.confirmer->asked[0].danger);
    EXPECT_EQ(host->changes, 1) << "a cancelled question draws nothing";

    // The count runs 1 for the first draw, 1 after the refusal, 2 after the accepted draw and 3
    // after the undo, since undoing is itself a change.
    services.confirmer->nextAnswer = true;
    QTest::mouseClick(tab->drawButton(), Qt::LeftButton);
    EXPECT_EQ(host->changes, 2);
    ASSERT_TRUE(tab->undoButton()->isVisibleTo(tab.get()));
    QTest::mouseClick(tab->undoButton(), Qt::LeftButton);
    EXPECT_EQ(host->changes, 3);
    EXPECT_EQ(*competition().drawOrder, first);
    EXPECT_FALSE(tab->undoButton()->isVisibleTo(tab.get())) << "one step of undo only";
  }
}

TEST_F(DrawTabTest, ShowingTheTabAnewForgetsTheUndoAndTheDay) {
  open(drawFieldRecord({.teams = 5}));
  // This field is already drawn, so the click replaces a draw and the test relies on the confirmer
  // agreeing unless told otherwise. If it refused, no undo would appear and the next line would
  // stop the test.
  QTest::mouseClick(tab->drawButton(), Qt::LeftButton);
  ASSERT_TRUE(tab->undoButton()->isVisibleTo(tab.get()));
  QTest::mouseClick(tab->dayButtons()->button(QStringLiteral("2")), Qt::LeftButton);
  EXPECT_EQ(tab->chosenDay(), 2);
  EXPECT_EQ(tab->dayPdfButton()->label(), QStringLiteral("Day 2"));
  EXPECT_EQ(tab->dayPdfButton()->title(), QStringLiteral("SA Kampioenskappe 2026 - Draw Day 2"));
  tab->reset();
  EXPECT_FALSE(tab->undoButton()->isVisibleTo(tab.get()));
  EXPECT_EQ(tab->chosenDay(), 1);
}

TEST_F(DrawTabTest, AViewersDrawChangesNothingAndLeavesNoUndo) {
  open(drawFieldRecord({.teams = 5}), /*readOnly=*/true);
  const Competition before = competition();
  EXPECT_FALSE(tab->drawButton()->isEnabled()) << "a draw a viewer cannot keep is not offered";
  QTest::mouseClick(tab->drawButton(), Qt::LeftButton);
  EXPECT_TRUE(services.confirmer->asked.empty());
  EXPECT_EQ(competition(), before);
  EXPECT_EQ(host->changes, 0);
  EXPECT_FALSE(tab->undoButton()->isVisibleTo(tab.get()));
  // A viewer still gets the team box on a peg, only disabled, so the test first makes sure that it
  // exists.
  ASSERT_NE(zone(0)->teamChoice(0), nullptr);
  EXPECT_FALSE(zone(0)->teamChoice(0)->isEnabled());
}

TEST_F(DrawTabTest, ALargeFieldDrawsOffTheWindowThreadAsOneChange) {
  open(drawFieldRecord({.teams = 9, .drawn = false}));
  // The spy has to exist before the click, or a draw that landed early could be missed and the
  // wait would run to its limit.
  QSignalSpy landed(tab.get(), &DrawTab::drawLanded);
  QTest::mouseClick(tab->drawButton(), Qt::LeftButton);
  // Nine teams are drawn in the background, whereas the five-team tests see their change as soon
  // as the click returns. Until the draw lands, the button is off and the record untouched.
  EXPECT_TRUE(tab->isDrawing());
  EXPECT_FALSE(tab->drawButton()->isEnabled());
  EXPECT_EQ(host->changes, 0);
  // Waiting runs the event loop, which lets the finished draw reach the tab. The limit is 30
  // seconds.
  ASSERT_TRUE(landed.wait(30000));
  EXPECT_EQ(host->changes, 1);
  EXPECT_TRUE(competition().drawOrder.has_value());
  EXPECT_TRUE(tab->drawButton()->isEnabled());
  EXPECT_TRUE(teamsNotInDraw(competition()).empty());
}

// Peg A3L on day 1 gets the team listed after the one drawn there.
TEST_F(DrawTabTest, ATeamChosenForAPegSwapsInEveryZoneOfASmallFieldOnly) {
  struct Case {
    int teams;
    bool everyZone;
  };
  for (const Case& c : {Case{7, true}, Case{9, false}}) {
    open(drawFieldRecord({.teams = c.teams}));
    const DrawOrder before = *competition().drawOrder;
    // Each peg takes two rows, left then right, so the left side of peg 3 is row 2 * (3 - 1) = 4
    // and its right side is row 5.
    QComboBox* peg3 = zone(0)->teamChoice(4);
    ASSERT_NE(peg3, nullptr);
    ASSERT_EQ(zone(0)->pegLabel(4)->text(), QStringLiteral("A3L"));
    ASSERT_EQ(zone(0)->teamChoice(5), nullptr) << "the right side shows the team";
    // Wraps round to the first entry when the last one is current, so the choice differs from the
    // present team as long as the list has two entries.
    const int next = (peg3->currentIndex() + 1) % peg3->count();
    const std::string chosen = peg3->itemData(next).toString().toStdString();
    chooseEntry(peg3, next);
    ASSERT_EQ(host->changes, 1) << c.teams;
    const DrawOrder& after = *competition().drawOrder;
    // Zones that take part must show a plain swap. With t1 t2 t3 t4 before and t4 chosen for peg
    // 3, the zone must read t1 t2 t4 t3: the chosen team at index 2, and the team that sat there
    // at the chosen one's old index 3. In the nine-team field only zone A may change.
    for (const auto& [letter, teams] : before.days[0]) {
      const auto& now = *after.days[0].find(letter);
      const bool changes = c.everyZone || letter == "A";
      if (!changes) {
        EXPECT_EQ(now, teams) << c.teams << " zone " << letter;
        continue;
      }
      EXPECT_EQ(now[2], chosen) << c.teams << " zone " << letter;
      // Relies on the chosen team being drawn in this zone already.
      const auto old = std::find(teams.begin(), teams.end(), chosen) - teams.begin();
      EXPECT_EQ(now[static_cast<std::size_t>(old)], teams[2]) << c.teams << " zone " << letter;
    }
    EXPECT_EQ(after.days[1], before.days[1]) << "other days stay";
    const QString chosenName = QString::fromStdString(competition().findTeam(chosen)->name);
    // The box was fetched before the change, so this also needs the table to keep it when the draw
    // changes.
    EXPECT_EQ(peg3->currentText(), chosenName);
    ASSERT_NE(zone(0)->teamLabel(5), nullptr);
    EXPECT_EQ(zone(0)->teamLabel(5)->text(), chosenName);
  }
}

TEST_F(DrawTabTest, AReserveSubstitutesOrTakesOverAsOneChange) {
  open(drawFieldRecord({.teams = 4, .reserves = 1}));
  // The ids share the team's number: team t3 gives angler a3A in zone A and reserve r3-1.
  const std::string team = competition().drawOrder->days[0].find("A")->at(0);
  const std::string drawn = "a" + team.substr(1) + "A";
  const std::string reserve = "r" + team.substr(1) + "-1";
  QComboBox* angler = zone(0)->anglerChoice(0);
  ASSERT_NE(angler, nullptr);
  ASSERT_EQ(angler->count(), 3);
  EXPECT_EQ(angler->itemText(1), QStringLiteral("Reserwe %1.1 (reserve, this day only)").arg(QString::fromStdString(team.substr(1))));
  EXPECT_EQ(angler->itemText(2), QStringLiteral("Reserwe %1.1 (reserve, takes over during the day)").arg(QString::fromStdString(team.substr(1))));

  struct Case {
    int entry;
    bool substitute;
    bool takeover;
  };
  int changes = 0;
  // The order matters: substitute, takeover, substitute, then the drawn angler again. Each step
  // must clear what the previous one set and still count as a single change, so a switch that
  // clears and sets in two changes would fail.
  for (const Case& c : {Case{1, true, false}, Case{2, false, true}, Case{1, true, false}, Case{0, false, false}}) {
    chooseEntry(zone(0)->anglerChoice(0), c.entry);
    EXPECT_EQ(host->changes, ++changes) << c.entry;
    const CompetitionDay& day = competition().days[0];
    // A day may have no list of substitutes at all, which counts as no substitute.
    const std::string* substitute = day.substitutes ? day.substitutes->find(drawn) : nullptr;
    EXPECT_EQ(substitute && *substitute == reserve, c.substitute) << c.entry;
    EXPECT_EQ(day.takeoverOf(drawn) != nullptr, c.takeover) << c.entry;
    EXPECT_EQ(zone(0)->anglerChoice(0)->currentIndex(), c.entry);
    EXPECT_EQ(zone(0)->anglerChoice(0)->property("marked").toBool(), c.entry != 0);
    // The same team's slot in zone B offers the reserve only while it is not in use in zone A.
    const auto& zoneB = *competition().drawOrder->days[0].find("B");
    const auto peg = std::find(zoneB.begin(), zoneB.end(), team) - zoneB.begin();
    // The team's peg in zone B can differ from its peg in zone A, so it is looked up. Index 3
    // there means row 6, the left side of the fourth peg.
    QComboBox* other = zone(1)->anglerChoice(2 * static_cast<int>(peg));
    // A slot without a reserve to offer has no box, hence the null check.
    EXPECT_EQ(other != nullptr, c.entry == 0) << c.entry;
  }
}

TEST(DrawFindingTexts, ProblemsReadTheirFieldsFromTheEnd) {
  const Translate t(Language::en);
  struct Case {
    std::string problem;
    QString text;
  };
  // The count and the zone are taken off the end and the rest is the team's name.
  // "duplicateZone:A:B::C:1" gives 1, then C, and leaves "A:B:" with its trailing colon. With too
  // few fields, as in the last case, the problem is shown unchanged.
  for (const Case& c : {
           Case{"tooFewTeams", QStringLiteral("Add at least two teams.")},
           Case{"zoneRepeats", QStringLiteral("With these rules anglers would fish the same zone more "
                                              "than once. Adjust 'Zones per day' in the rules.")},
           Case{"duplicateZone:Gauteng A:C:2", QStringLiteral("Gauteng A has more than 2 angler(s) in zone C.")},
           Case{"duplicateZone:A:B::C:1", QStringLiteral("A:B: has more than 1 angler(s) in zone C.")},
           Case{"duplicateZone:broken", QStringLiteral("duplicateZone:broken")},
       }) {
    EXPECT_EQ(drawProblemText(t, c.problem), c.text) << c.problem;
  }
}

TEST(DrawFindingTexts, BrokenRulesNameTheTeam) {
  Competition competition;
  // Only t1 exists here, so the issue about "gone" must show "?" in place of a name.
  competition.teams.push_back(test::makeTeam("t1"));
  competition.teams[0].name = "Boland";
  const Translate t(Language::en);
  struct Case {
    DrawIssue issue;
    QString text;
  };
  // The numbers mean different things by kind: for repeatPeg the 2 is the day, while outsidePeg
  // takes the times received, 3, and then the fair share, 2.
  for (const Case& c : {
           Case{DrawIssue::repeatPeg("t1", 2, "B4"),
                QStringLiteral("Boland sits on peg B4 again on day 2, a peg they had before (rule 3.2).")},
           Case{DrawIssue::outsidePeg("gone", 3, 2),
                QStringLiteral("? gets an outside peg 3 times; a fair share is 2 (rule 3.2).")},
           Case{DrawIssue::lastAndFirst("t1", 1, "A", "B"),
                QStringLiteral("Boland has the last peg in zone A and the first in zone B on day 1 (rule 3.2).")},
       }) {
    EXPECT_EQ(drawIssueText(t, c.issue, competition), c.text);
  }
}

}  // namespace
}  // namespace kelvora
