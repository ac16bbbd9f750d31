// The teams tab around a stand-in for the competition screen, driven with real keys and clicks:
// every change it hands back is applied and shown on the tab again, as the screen does.
#include "ui/screens/teams/teams_tab.h"

#include "core/model/built_in_rule_sets.h"
#include "support/ui/input_events.h"
#include "support/scoring_fixtures.h"
#include "support/ui/services_harness.h"
#include "support/ui/tab_host.h"
#include "ui/screens/teams/angler_cells.h"
#include "ui/screens/teams/competition_details_card.h"
#include "ui/screens/teams/team_card.h"
#include "ui/screens/teams/teams_model.h"
#include "ui/widgets/input_fields.h"
#include "ui/widgets/number_input.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Qt::StringLiterals;

namespace kelvora {
namespace {

// Drives a real teams tab with typed text, the space bar, clicks and list choices, then compares
// the record the host holds, the number of changes it counted, and what the cards, warnings and
// focus show. The shared fixture hands a record to the host, attaches the tab and shows the
// window; two derived fixtures start from a drawn record and from one under the disabled anglers'
// rules. The tests for unreadable dates and for sixty teams set up their own host and tab. In
// these records an angler belongs to a team by its id, and one with a null zone is a reserve.
Angler tabMember(const std::string& id, const std::string& team, Nullable<std::string> zone,
              const std::string& name) {
  Angler angler;
  angler.id = id;
  angler.name = name;
  angler.teamId = team;
  angler.startZone = std::move(zone);
  angler.helperRating = nullptr;
  angler.nominated = false;
  return angler;
}

// A seniors competition under the bank rules (zones A to F, two anglers per peg, one reserve,
// three days) with one team: two anglers in A, one in C, and a reserve.
CompetitionRecord seniorsRecord(bool drawn) {
  CompetitionRecord record;
  record.id = "rec-1";
  record.name = "Test";
  record.rules = defaultRuleSet();
  Competition& c = record.competition;
  c.name = "Test";
  c.section = "seniors";
  c.teams.push_back(Team{"t1", "Gauteng A", {}, Json::object(), {}});
  c.anglers = {tabMember("a1", "t1", "A", "Piet"), tabMember("a2", "t1", "A", "Koos"),
               tabMember("c1", "t1", "C", "Jan"), tabMember("r1", "t1", nullptr, "Sarel")};
  // The days get their numbers and nothing else. They start without sub-zones or slots, so a slot
  // that a test finds later was filled after this record was built.
  for (int day = 1; day <= 3; ++day) {
    CompetitionDay d;
    d.day = day;
    c.days.push_back(d);
  }
  // The draw puts t1 in all six zones on each of the three days. The tests that look for anglers
  // on pegs start from this drawn record.
  if (drawn) {
    DrawOrder order;
    for (int day = 0; day < 3; ++day) {
      DrawDay zones;
      for (const char* zone : {"A", "B", "C", "D", "E", "F"}) zones.set(zone, {"t1"});
      order.days.push_back(zones);
    }
    c.drawOrder = order;
  }
  return record;
}

class TeamsTabTest : public ::testing::Test {
protected:
  // The language is set before the tab is made, because the tests compare its English texts. The
  // record is attached before the window is shown.
  explicit TeamsTabTest(CompetitionRecord record = seniorsRecord(false)) : host(std::move(record)) {
    harness->language().setLang(Language::en);
    auto* layout = new QVBoxLayout(&window);
    tab = new TeamsTab(*harness, host.actions(), &window);
    layout->addWidget(tab);
    host.attach(tab);
    window.resize(1280, 800);
    window.show();
    // Qt gives a widget the keyboard focus when its window is the active one; without this the
    // checks on hasFocus and focusWidget could fail.
    QApplication::setActiveWindow(&window);
  }

  // These helpers look things up anew at each call, so they show the record and cards as they are
  // after the latest change. A team or angler that has been deleted gives a null pointer from
  // angler(), which the deletion tests rely on.
  const Competition& competition() const { return host.record.competition; }
  const Angler* angler(const std::string& id) const { return competition().findAngler(id); }
  TeamCard* card(const std::string& teamId = "t1") const { return tab->cardOf(teamId); }
  const AnglerCells* cells(const std::string& id) const { return card()->cellsOf(id); }

  // Selecting everything first makes the typed keys replace the old text instead of adding to it.
  // With an empty text no key is sent: the old text stays, selected, and a Backspace after the
  // call clears it.
  static void type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }
  // Focus and the space bar: the line may lie below the window's edge.
  static void press(QAbstractButton* button) {
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
  }
  // Opens the list, moves to the entry and takes it with Enter: one choice.
  static void choose(QComboBox* combo, int index) {
    combo->setFocus();
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    list->setCurrentIndex(combo->model()->index(index, 0));
    QTest::keyClick(list, Qt::Key_Return);
  }

  // The order matters at the end of a test: members are destroyed in reverse, so the window goes
  // first and takes the tab, its child, while the host and the services are still there. The tab
  // pointer therefore owns nothing.
  test::ServicesHarness harness;
  test::TabHost host;
  QWidget window;
  TeamsTab* tab = nullptr;
};

// A name of spaces alone must leave the button disabled and Enter without effect. A real name is
// stored without its outer spaces, after which the field is empty and still has the focus, ready
// for the next team.
TEST_F(TeamsTabTest, EnterAddsATeamWithItsZonesAndRows) {
  QLineEdit* name = tab->newTeamField();
  type(name, u"   "_s);
  EXPECT_FALSE(tab->addTeamButton()->isEnabled());
  QTest::keyClick(name, Qt::Key_Return);
  EXPECT_EQ(host.changes, 0);

  type(name, u"  Vrystaat B "_s);
  EXPECT_TRUE(tab->addTeamButton()->isEnabled());
  QTest::keyClick(name, Qt::Key_Return);
  ASSERT_EQ(competition().teams.size(), 2u);
  const Team& added = competition().teams.back();
  EXPECT_EQ(added.name, "Vrystaat B");
  EXPECT_TRUE(name->text().isEmpty());
  EXPECT_FALSE(tab->addTeamButton()->isEnabled());
  EXPECT_TRUE(name->hasFocus());

  TeamCard* shown = tab->cardOf(added.id);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->nameField()->text(), u"Vrystaat B"_s);
  // Six zones of two empty lines each, then the one reserve's line.
  const auto& lines = shown->lines();
  ASSERT_EQ(lines.size(), 13u);
  for (std::size_t i = 0; i < 12; ++i) {
    EXPECT_EQ(lines[i].kind, TeamLine::Kind::addAngler);
    EXPECT_EQ(lines[i].zone, std::string(1, char('A' + i / 2)));
    EXPECT_EQ(lines[i].firstOfZone, i % 2 == 0);
  }
  EXPECT_EQ(lines[12].kind, TeamLine::Kind::addReserve);
  EXPECT_EQ(shown->addButtons().size(), 13);
  EXPECT_EQ(shown->addButtons().front()->text(), u"+ Add angler"_s);
  EXPECT_EQ(shown->addButtons().back()->text(), u"+ Add reserve"_s);
}

// The same fixture with the draw already made, so that anglers can have places on the pegs.
class DrawnTeamsTabTest : public TeamsTabTest {
protected:
  DrawnTeamsTabTest() : TeamsTabTest(seniorsRecord(true)) {}
};

TEST_F(DrawnTeamsTabTest, AnAnglerTypedInGetsHisSlotOnEveryDay) {
  // Zone B's first empty line.
  QList<QPushButton*> links = card()->addButtons();
  // Zone A already has its two anglers, Piet and Koos, so it offers no link and the first one
  // belongs to B.
  ASSERT_FALSE(links.isEmpty());
  press(links.front());
  ASSERT_EQ(competition().anglers.size(), 5u);
  // A copy, not a reference: the typing below changes the record, and its id is still needed after
  // that.
  const Angler added = competition().anglers.back();
  EXPECT_EQ(added.startZone.valueOr(""), "B");
  EXPECT_TRUE(added.helperRating.isNull());
  EXPECT_EQ(added.nominated, std::optional(false));

  QLineEdit* name = cells(added.id)->nameField();
  EXPECT_TRUE(name->hasFocus());
  // The name is read back from the record without leaving the field, so it is stored during
  // typing. The focus and text checks at the end show that displaying the changed record does not
  // disturb the editor.
  QTest::keyClicks(name, u"Willem"_s);
  EXPECT_EQ(angler(added.id)->name, "Willem");
  for (const CompetitionDay& day : competition().days) {
    // Counts over all sub-zones of the day: 0 would mean the angler was never placed, 2 that he
    // was placed twice.
    int slots = 0;
    for (const SubZone& sub : day.subZones)
      for (const Slot& slot : sub.slots) slots += slot.anglerId == added.id;
    EXPECT_EQ(slots, 1) << "day " << day.day;
  }
  EXPECT_TRUE(name->hasFocus());
  EXPECT_EQ(name->text(), u"Willem"_s);
}

TEST_F(DrawnTeamsTabTest, ChoosingASubstituteSwapsBothAnglersInOneChange) {
  ValueCombo* substitute = cells("r1")->substituteChoice();
  ASSERT_TRUE(substitute->isVisible());
  // Reserve, A: Piet, A: Koos, B, C: Jan, C, D, ...
  EXPECT_EQ(substitute->itemText(0), u"Reserve"_s);
  // The entries follow the team's lines: 0 is Reserve, 1 and 2 are Piet and Koos in A, 3 is B with
  // nobody to replace, and 4 is Jan in C. An occupied place names the angler who would step down;
  // an empty one names just the zone.
  EXPECT_EQ(substitute->itemText(4), u"\u2192 Zone C: in place of Jan"_s);
  EXPECT_EQ(substitute->itemText(3), u"\u2192 Zone B"_s);
  choose(substitute, 4);
  // Both anglers change, yet the host must count one change; two would mean that a record with the
  // swap half done had been handed back.
  EXPECT_EQ(host.changes, 1);
  EXPECT_EQ(angler("r1")->startZone.valueOr(""), "C");
  EXPECT_TRUE(angler("c1")->startZone.isNull());
  // The swapped pair changed places on the pegs too.
  bool reserveOnPeg = false, janOnPeg = false;
  for (const SubZone& sub : competition().days.front().subZones)
    for (const Slot& slot : sub.slots) {
      reserveOnPeg |= slot.anglerId == std::optional<std::string>("r1");
      janOnPeg |= slot.anglerId == std::optional<std::string>("c1");
    }
  EXPECT_TRUE(reserveOnPeg);
  EXPECT_FALSE(janOnPeg);
  // Jan is now the reserve, with the choice; Sarel's line has none.
  EXPECT_TRUE(cells("c1")->substituteChoice()->isVisibleTo(card()));
  // isVisibleTo asks whether the editor is hidden within its card, whatever the state of the
  // window around it.
  EXPECT_FALSE(cells("r1")->substituteChoice()->isVisibleTo(card()));
  EXPECT_EQ(cells("c1")->substituteChoice()->currentText(), u"Reserve"_s);
}

TEST_F(TeamsTabTest, AddReserveShowsWhileReservesAreMissing) {
  // Counts the links by their text, since the links for anglers and for reserves come in one list.
  const auto reserveLinks = [this] {
    int n = 0;
    for (QPushButton* link : card()->addButtons()) n += link->text() == u"+ Add reserve"_s;
    return n;
  };
  EXPECT_EQ(reserveLinks(), 0);
  // The card is as wide with a reserve as without, so the grid of cards keeps its columns.
  QApplication::processEvents();
  const int width = card()->minimumSizeHint().width();
  // The answer has to be set before the press, because the question is asked and answered while
  // the key is being handled.
  harness.confirmer->nextAnswer = true;
  press(cells("r1")->removeButton());
  ASSERT_EQ(harness.confirmer->asked.size(), 1u);
  EXPECT_EQ(harness.confirmer->asked[0].message, u"Delete Sarel?"_s);
  EXPECT_TRUE(harness.confirmer->asked[0].danger);
  EXPECT_EQ(angler("r1"), nullptr);
  EXPECT_EQ(reserveLinks(), 1);
  QApplication::processEvents();  // the removed line's editors go
  EXPECT_EQ(card()->minimumSizeHint().width(), width);

  for (QPushButton* link : card()->addButtons())
    if (link->text() == u"+ Add reserve"_s) press(link);
  // The three anglers left plus the new one. He comes last in the list, and his null zone is what
  // makes him the reserve, so the link disappears again.
  ASSERT_EQ(competition().anglers.size(), 4u);
  EXPECT_TRUE(competition().anglers.back().startZone.isNull());
  EXPECT_EQ(reserveLinks(), 0);
  EXPECT_EQ(card()->minimumSizeHint().width(), width);
}

// Cards go two abreast only where a whole usual name still fits each name field; else one.
TEST_F(TeamsTabTest, TwoColumnsOfCardsNeverCutTheNames) {
  type(tab->newTeamField(), u"Vrystaat"_s);
  QTest::keyClick(tab->newTeamField(), Qt::Key_Return);
  ASSERT_EQ(tab->teamCards().size(), 2);
  for (const int width : {1024, 1366, 1600, 2400}) {
    window.resize(width, 800);
    // One layout pass may post another, so the events are run several times before positions and
    // widths are measured.
    for (int pass = 0; pass < 4; ++pass) QApplication::processEvents();
    // Two cards are abreast when their tops are level. This goes into the failure message; the
    // minimum width must hold for one column and for two.
    const bool abreast = card("t1")->y() == tab->teamCards().back()->y();
    for (const char* id : {"a1", "a2", "c1", "r1"})
      EXPECT_GE(cells(id)->nameField()->width(), kWholeNameWidth) << width << (abreast ? " two abreast" : "");
  }
}

TEST_F(TeamsTabTest, DeletingATeamAsksFirstAndTakesItsAnglers) {
  // First the refusal: the question is asked, but the record must stay untouched. The same click
  // with the answer yes then removes the team and the anglers that refer to it.
  harness.confirmer->nextAnswer = false;
  QTest::mouseClick(card()->deleteButton(), Qt::LeftButton);
  ASSERT_EQ(harness.confirmer->asked.size(), 1u);
  EXPECT_EQ(harness.confirmer->asked[0].message, u"Delete Gauteng A and all its anglers?"_s);
  EXPECT_EQ(host.changes, 0);

  harness.confirmer->nextAnswer = true;
  QTest::mouseClick(card()->deleteButton(), Qt::LeftButton);
  EXPECT_TRUE(competition().teams.empty());
  EXPECT_TRUE(competition().anglers.empty());
  EXPECT_TRUE(tab->teamCards().isEmpty());
  EXPECT_TRUE(tab->noTeamsLabel()->isVisibleTo(tab));
  // Runs what the deletion posted while the tab still exists.
  QApplication::processEvents();
}

TEST_F(TeamsTabTest, TheFocusStaysOnTheLineOfARemovedAngler) {
  harness.confirmer->nextAnswer = true;
  press(cells("a1")->removeButton());
  ASSERT_EQ(angler("a1"), nullptr);
  EXPECT_EQ(QApplication::focusWidget(), cells("a2")->removeButton()) << "Koos moved up";
  // Zone C's line is empty now: its add link, the fourth (after A's and B's two).
  press(cells("c1")->removeButton());
  ASSERT_EQ(angler("c1"), nullptr);
  // With Piet gone, Koos leaves one empty line in A. The links then count A as 0, B as 1 and 2,
  // and C as 3 and 4, so index 3 is the first line of C, where Jan was.
  ASSERT_GE(card()->addButtons().size(), 4);
  EXPECT_EQ(QApplication::focusWidget(), card()->addButtons().at(3));
  press(cells("r1")->removeButton());
  ASSERT_EQ(angler("r1"), nullptr);
  EXPECT_EQ(QApplication::focusWidget(), card()->addButtons().back());
  EXPECT_EQ(card()->addButtons().back()->text(), u"+ Add reserve"_s);
}

// A deleted card takes its focused button with it, so the focus needs a new home: the delete
// button of the team that remains, and after the last team the field for a new one.
TEST_F(TeamsTabTest, TheFocusGoesToTheNextTeamWhenOneIsDeleted) {
  type(tab->newTeamField(), u"Vaal"_s);
  QTest::keyClick(tab->newTeamField(), Qt::Key_Return);
  ASSERT_EQ(competition().teams.size(), 2u);
  harness.confirmer->nextAnswer = true;
  press(card()->deleteButton());
  ASSERT_EQ(competition().teams.size(), 1u);
  EXPECT_EQ(QApplication::focusWidget(), tab->teamCards().front()->deleteButton());
  // card() looks for t1, which is gone by now, so the remaining card is taken from the list.
  press(tab->teamCards().front()->deleteButton());
  ASSERT_TRUE(competition().teams.empty());
  EXPECT_EQ(QApplication::focusWidget(), tab->newTeamField());
  QApplication::processEvents();
}

TEST_F(TeamsTabTest, EligibilityWarningFollowsTheAnglersSex) {
  ValueCombo* sex = cells("a1")->sexChoice();
  EXPECT_TRUE(tab->warningTexts().isEmpty());
  // One choice must reach three places: the record, the warning text and the mark on the name
  // field. Setting the sex back below must clear the last two again.
  choose(sex, 2);  // –, Male, Female
  EXPECT_EQ(angler("a1")->sex, std::optional<std::string>("F"));
  EXPECT_EQ(tab->warningTexts(), QStringList{u"Piet: this section is for men and boys."_s});
  EXPECT_TRUE(cells("a1")->nameField()->property("overLimit").toBool());

  // The warning names the angler as typed, and the typing keeps its field.
  QLineEdit* name = cells("a1")->nameField();
  name->setFocus();
  // Moves the cursor to the end without selecting, so that "er" is added to "Piet". The type
  // helper would have replaced the name.
  name->end(false);
  QTest::keyClicks(name, u"er"_s);
  EXPECT_TRUE(name->hasFocus());
  EXPECT_EQ(name->text(), u"Pieter"_s);
  EXPECT_EQ(tab->warningTexts(), QStringList{u"Pieter: this section is for men and boys."_s});

  sex->setFocus();
  // With the list closed, the Up key goes from Female, entry 2, to Male, entry 1, and that alone
  // must store the value.
  QTest::keyClick(sex, Qt::Key_Up);
  EXPECT_EQ(angler("a1")->sex, std::optional<std::string>("M"));
  EXPECT_TRUE(tab->warningTexts().isEmpty());
  EXPECT_FALSE(cells("a1")->nameField()->property("overLimit").toBool());
}

TEST_F(TeamsTabTest, TheLevelTakesEffectWhenTypingIsDone) {
  SuggestField* level = tab->levelField();
  type(level, u"Premier 2025"_s);
  // Letter by letter nothing is stored: "Pr" could be on its way to "Proewe", a trials word.
  EXPECT_EQ(host.changes, 0);
  EXPECT_FALSE(competition().level.has_value());
  // Leaving the field is what stores the level, and the whole text arrives as a single change.
  QTest::keyClick(level, Qt::Key_Tab);
  EXPECT_EQ(host.changes, 1);
  EXPECT_EQ(competition().level, std::optional<std::string>("Premier 2025"));
  // One team at a Premier championship.
  EXPECT_EQ(tab->warningTexts(),
            (QStringList{u"Premier and President championships need 4 to 8 teams; there are 1."_s,
                         u"The teams come from 1 provinces; a championship needs at least 4."_s}));

  level->setFocus();
  level->selectAll();
  QTest::keyClick(level, Qt::Key_Backspace);
  QTest::keyClick(level, Qt::Key_Tab);
  // A cleared field is stored as no value, not as an empty text, and the championship warnings go
  // with it.
  EXPECT_FALSE(competition().level.has_value());
  EXPECT_TRUE(tab->warningTexts().isEmpty());
}

// What is stored is the suggestion picked from the list, not the letters typed before it.
TEST_F(TeamsTabTest, SuggestionsPickedFromTheListAreStored) {
  ASSERT_TRUE(test::chooseSuggestion(cells("a1")->loanField(), u"Vry"_s, u"Vrystaat"_s));
  EXPECT_EQ(angler("a1")->loanFrom, std::optional<std::string>("Vrystaat"));
  ASSERT_TRUE(test::chooseSuggestion(tab->levelField(), u"Prem"_s, u"Premier"_s));
  EXPECT_EQ(competition().level, std::optional<std::string>("Premier"));
  type(cells("a1")->nameField(), u"Pieter"_s);  // the next edit keeps both
  EXPECT_EQ(angler("a1")->loanFrom, std::optional<std::string>("Vrystaat"));
  EXPECT_EQ(cells("a1")->loanField()->text(), u"Vrystaat"_s);
  EXPECT_EQ(competition().level, std::optional<std::string>("Premier"));
}

TEST_F(TeamsTabTest, CellsStoreTheirValues) {
  const AnglerCells* piet = cells("a1");
  type(piet->affiliationField(), u"1234"_s);
  QTest::keyClick(piet->affiliationField(), Qt::Key_Tab);
  EXPECT_EQ(angler("a1")->affiliationNo, std::optional<std::int64_t>(1234));
  // Zero counts as no number: the value is removed from the record and the field is emptied
  // instead of showing 0.
  type(piet->affiliationField(), u"0"_s);
  QTest::keyClick(piet->affiliationField(), Qt::Key_Tab);
  EXPECT_FALSE(angler("a1")->affiliationNo.has_value());
  EXPECT_TRUE(piet->affiliationField()->text().isEmpty());

  piet->nominatedBox()->setFocus();
  QTest::keyClick(piet->nominatedBox(), Qt::Key_Space);
  EXPECT_EQ(angler("a1")->nominated, std::optional(true));
  piet->pocBox()->setFocus();
  QTest::keyClick(piet->pocBox(), Qt::Key_Space);
  EXPECT_EQ(angler("a1")->poc, std::optional(true));
  EXPECT_EQ(card()->pocLine()->text(), u"PoC anglers: 1 of 2 needed for the bonus"_s);

  type(piet->loanField(), u"Natal"_s);
  // Unlike the affiliation number, which is read after Tab, the loan is stored while the field
  // still has the focus.
  EXPECT_EQ(angler("a1")->loanFrom, std::optional<std::string>("Natal"));
  // The empty text sends no keys and leaves "Natal" selected; the Backspace then deletes it, and
  // the loan becomes no value.
  type(piet->loanField(), QString());
  QTest::keyClick(piet->loanField(), Qt::Key_Backspace);
  EXPECT_FALSE(angler("a1")->loanFrom.has_value());
}

// The disabled anglers' rules: helper and category tables, medals, six anglers and no reserves.
CompetitionRecord disabledRecord() {
  CompetitionRecord record = seniorsRecord(false);
  record.rules = disabledRuleSet();
  record.competition.section = "disabled";
  // Takes off Sarel, the last in the list, because these rules have no reserves.
  record.competition.anglers.pop_back();
  return record;
}

class DisabledTeamsTabTest : public TeamsTabTest {
protected:
  DisabledTeamsTabTest() : TeamsTabTest(disabledRecord()) {}
};

TEST_F(DisabledTeamsTabTest, HandicapChoicesStoreNumbersAndTheRegionFallsBackToTheName) {
  ValueCombo* helper = cells("a1")->helperChoice();
  ASSERT_TRUE(helper->isVisibleTo(card()));
  EXPECT_EQ(helper->itemText(0), u"\u2013"_s);
  choose(helper, 3);  // –, 1, 2, 3
  EXPECT_EQ(angler("a1")->helperRating, Nullable<double>(3.0));
  // The dash at entry 0 stores null, not the number 0. Entries 1 to 3 store their own number, so
  // entry 3 gives 3.0.
  choose(helper, 0);
  EXPECT_TRUE(angler("a1")->helperRating.isNull());
  choose(cells("a1")->categoryChoice(), 2);
  EXPECT_EQ(angler("a1")->category, Nullable<double>(2.0));
  // No add-reserve line under rules without reserves.
  for (QPushButton* link : card()->addButtons()) EXPECT_NE(link->text(), u"+ Add reserve"_s);

  QLineEdit* region = card()->regionField();
  ASSERT_TRUE(region->isVisibleTo(card()));
  // The region suggested for "Gauteng A" is the name without its letter. It is a placeholder, so
  // nothing is stored until someone types, and clearing the field brings the stored value back to
  // none.
  EXPECT_EQ(region->placeholderText(), u"Gauteng"_s);
  type(region, u"Noord"_s);
  EXPECT_EQ(competition().teams[0].region, std::optional<std::string>("Noord"));
  EXPECT_TRUE(region->hasFocus());
  region->selectAll();
  QTest::keyClick(region, Qt::Key_Backspace);
  EXPECT_FALSE(competition().teams[0].region.has_value());
}

TEST_F(TeamsTabTest, AViewersTypingChangesNothing) {
  host.readOnly = true;
  // The tab was attached while the record could still be edited, so it has to be shown again to
  // take on the read-only state.
  host.show();
  const CompetitionRecord before = host.record;
  type(tab->newTeamField(), u"Noord"_s);
  QTest::keyClick(tab->newTeamField(), Qt::Key_Return);
  type(card()->nameField(), u"Other"_s);
  type(cells("a1")->nameField(), u"Other"_s);
  type(tab->levelField(), u"Proewe"_s);
  QTest::keyClick(tab->levelField(), Qt::Key_Tab);
  choose(cells("a1")->sexChoice(), 2);
  QTest::mouseClick(card()->deleteButton(), Qt::LeftButton);
  // No question may appear either: the delete button has to stop before the confirmation, not
  // after it.
  EXPECT_TRUE(harness.confirmer->asked.empty());
  EXPECT_EQ(host.changes, 0);
  // Compares the whole record with the copy taken earlier, which would also reveal a change that
  // the counter missed.
  EXPECT_EQ(host.record, before);
  EXPECT_EQ(cells("a1")->nameField()->text(), u"Piet"_s);
}

TEST_F(TeamsTabTest, DetailsFoldAgainAndKeepTheDaysInOrder) {
  CompetitionDetailsCard* details = tab->detailsCard();
  EXPECT_FALSE(details->isOpen());
  QTest::mouseClick(details->summaryButton(), Qt::LeftButton);
  EXPECT_TRUE(details->isOpen());

  DateField* first = details->firstDayField();
  DateField* last = details->lastDayField();
  // Setting the date and then emitting the signal by hand plays the part of a user's edit.
  last->setIsoDate(u"2025-03-01"_s);
  Q_EMIT last->isoDateEdited(u"2025-03-01"_s);  // only the last day: nothing is stored
  EXPECT_EQ(host.changes, 0);
  // The first day, 5 March, lies after the last, 1 March. The last day is moved to 5 March so that
  // the range never runs backwards, and now that both are known the dates are stored.
  first->setIsoDate(u"2025-03-05"_s);
  Q_EMIT first->isoDateEdited(u"2025-03-05"_s);  // after the last: the last follows
  EXPECT_EQ(last->isoDate(), std::optional(u"2025-03-05"_s));
  ASSERT_TRUE(competition().dates.has_value());
  EXPECT_EQ(details->summaryLabel()->text(), QString::fromStdString(*competition().dates));

  tab->reset();
  EXPECT_FALSE(details->isOpen());
}

TEST(TeamsTabDates, AnUnreadableDatesTextStaysAndIsShownAsTyped) {
  test::ServicesHarness harness;
  harness->language().setLang(Language::en);
  CompetitionRecord record = seniorsRecord(false);
  record.competition.dates = "somewhere in March";
  test::TabHost host(record);
  TeamsTab tab(*harness, host.actions());
  host.attach(&tab);
  CompetitionDetailsCard* details = tab.detailsCard();
  details->setOpen(true);
  const auto asTyped = [&] {
    for (QLabel* label : details->findChildren<QLabel*>())
      if (!label->isHidden() && label->text().startsWith(u"Currently typed as"_s)) return label->text();
    return QString();
  };
  EXPECT_EQ(asTyped(), u"Currently typed as: somewhere in March"_s);
  EXPECT_FALSE(details->firstDayField()->isoDate().has_value());
  // Showing a text that cannot be read as dates must not change it; it is replaced once a day is
  // chosen.
  EXPECT_EQ(host.changes, 0);

  details->firstDayField()->setIsoDate(u"2025-03-05"_s);
  Q_EMIT details->firstDayField()->isoDateEdited(u"2025-03-05"_s);
  EXPECT_NE(host.record.competition.dates, std::optional<std::string>("somewhere in March"));
  EXPECT_TRUE(asTyped().isEmpty());

  // Both days are emptied before the one signal, so the edit finds no day at all and the dates are
  // removed from the record.
  details->firstDayField()->setIsoDate(std::nullopt);
  details->lastDayField()->setIsoDate(std::nullopt);
  Q_EMIT details->lastDayField()->isoDateEdited(std::nullopt);
  EXPECT_FALSE(host.record.competition.dates.has_value());
}

// Sixty teams would hold their tables' widgets by the hundred thousand: only the cards near the
// view are made, and one made later shows the record as it is by then.
TEST(TeamsTabLargeField, OnlyCardsNearTheViewAreMadeAndALateOneShowsTheLatestRecord) {
  test::ServicesHarness harness;
  harness->language().setLang(Language::en);
  test::TabHost host(test::fieldRecord(test::stressField()));
  QScrollArea view;
  auto* tab = new TeamsTab(*harness, host.actions());
  // The scroll area takes ownership of the tab. It is declared after the host and the services, so
  // it and the tab are destroyed before them.
  view.setWidget(tab);
  view.setWidgetResizable(true);
  host.attach(tab);
  view.resize(1024, 700);
  view.show();
  // Which cards are near the view depends on its real size and position, so the window has to be
  // on screen before the cards are counted.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  QApplication::processEvents();
  const std::vector<Team>& teams = host.record.competition.teams;
  ASSERT_EQ(teams.size(), 60u);
  EXPECT_NE(tab->cardOf(teams.front().id), nullptr);
  EXPECT_EQ(tab->cardOf(teams.back().id), nullptr);
  EXPECT_LT(tab->teamCards().size(), 20);

  // The last team has no card yet when its name changes. The card that revealCard makes afterwards
  // must take the name from the record now shown, not from the one first attached.
  host.record.competition.teams.back().name = "Renamed Last";
  host.show();
  TeamCard* last = tab->revealCard(host.record.competition.teams.back().id);
  ASSERT_NE(last, nullptr);
  QApplication::processEvents();
  EXPECT_EQ(last->nameField()->text(), u"Renamed Last"_s);
  // The expected number of lines comes from the model for the same record, so the check holds
  // whatever the size of the team.
  EXPECT_EQ(last->lines().size(), teamLines(host.record.rules, host.record.competition, teams.back().id).size());
  EXPECT_EQ(tab->cardOf(teams.front().id), nullptr);  // given up, two views and more above
}

}  // namespace
}  // namespace kelvora
