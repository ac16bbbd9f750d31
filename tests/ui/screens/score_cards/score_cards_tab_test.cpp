// The score-cards tab driven with real key and mouse events over a stand-in competition screen:
// what typing stores, what is marked, that points follow each keystroke without the focus or the
// fields moving, and the day, disqualification and team-bonus entries.
#include "ui/screens/score_cards/score_cards_tab.h"

#include "core/model/json.h"
#include "core/model/numbers.h"
#include "core/scoring/poc_rules.h"
#include "support/scoring_builders.h"
#include "support/scoring_fixtures.h"
#include "support/ui/services_harness.h"
#include "support/ui/tab_host.h"
#include "ui/screens/score_cards/sub_zone_card.h"
#include "ui/screens/teams/team_day_card.h"
#include "ui/widgets/card.h"
#include "ui/widgets/number_input.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace kelvora {
namespace {

using test::anglerSlot;
using test::emptySlot;
using test::fillerSlot;
using test::makeAngler;
using test::makeDay;
using test::makeGroupedCatch;
using test::makeReserve;
using test::makeSubZone;
using test::makeTeam;

// Two teams over zones A and B; day 1 drawn (zone A: two sub-zones with an empty peg and a
// filler; a reserve took over from a1), day 2 without a draw.
CompetitionRecord smallRecord() {
  CompetitionRecord record;
  record.id = "rec-1";
  record.name = "Interprovincial";
  record.rules = test::bankRules();
  Competition& c = record.competition;
  c.name = record.name;
  c.teams = {makeTeam("T1"), makeTeam("T2")};
  c.anglers = {makeAngler("a1", "T1", "A"), makeAngler("a2", "T2", "A"), makeAngler("a3", "T1", "A"),
               makeAngler("a4", "T2", "A"), makeAngler("b1", "T1", "B"), makeAngler("b2", "T2", "B"),
               makeReserve("r1", "T1")};
  c.anglers[0].name = "Anna Smit";
  // The reserve is the seventh in the list above; adding an angler before it would shift this
  // index.
  c.anglers[6].name = "Rita Reserwe";
  CompetitionDay day1 = makeDay(1, {makeSubZone("A", 1, {anglerSlot("A1", "a1"), anglerSlot("A2", "a2"), emptySlot("A3")}),
                                    makeSubZone("A", 2, {anglerSlot("A4", "a3"), anglerSlot("A5", "a4"), fillerSlot("x@A4", "A4")}),
                                    makeSubZone("B", 1, {anglerSlot("B1", "b1"), anglerSlot("B2", "b2")})});
  // The key is the angler who left and the value is the reserve. r1 has no catch of its own yet,
  // so its fields start without entries.
  day1.takeovers = ObjectMap<std::string>{{"a1", "r1"}};
  // a1 lies behind a2 in the same sub-zone, 1.5 kg against 2 kg. Several tests turn this order
  // round and expect the points to change, so keep a2 ahead.
  day1.catches.set("a1", makeGroupedCatch({{"yellowfish", 2, 1.5}, {"other", 0, 0}}));
  day1.catches.set("a2", makeGroupedCatch({{"yellowfish", 3, 2}, {"other", 0, 0}}));
  c.days = {day1, makeDay(2)};
  return record;
}

// The zone points the host's results give the angler on day 1, as the card writes them.
QString zonePointsOf(const test::TabHost& host, const std::string& anglerId) {
  for (const SlotResult& slot : host.results.slots.at(1))
    if (slot.anglerId == anglerId) return QString::fromStdString(formatNumber(slot.zonePoints));
  // No number is written like this, so an angler missing from the results fails the comparison
  // with the label.
  return QStringLiteral("?");
}

// Refers into the host's record, so look the day up again after an input that may have replaced
// it. An unknown number throws, which ends the test.
const CompetitionDay& dayOf(const test::TabHost& host, int number) {
  for (const CompetitionDay& day : host.record.competition.days)
    if (day.day == number) return day;
  throw std::runtime_error("no such day");
}

class ScoreCardsTabTest : public ::testing::Test {
protected:
  // Takes the record as a parameter so that derived fixtures can start the tab on their own data.
  // The window is made active at the end because a field in an inactive window does not report the
  // focus.
  explicit ScoreCardsTabTest(CompetitionRecord record = smallRecord()) : host(std::move(record)) {
    services->language().setLang(Language::en);
    tab = std::make_unique<ScoreCardsTab>(*services, host.actions());
    host.attach(tab.get());
    tab->resize(1024, 700);
    tab->show();
    QApplication::setActiveWindow(tab.get());
  }

  // The index counts the cards made at the moment for the chosen day and zone, not the sub-zones
  // of the day. A wrong index throws.
  SubZoneCard* card(std::size_t index) const { return tab->cards().at(index); }

  // Clicks into the field and types, key by key.
  static void typeInto(QWidget* field, const QString& text) {
    QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
    // Failing here leaves only this helper, and the test itself carries on without the text having
    // been typed.
    ASSERT_TRUE(field->hasFocus());
    QTest::keyClicks(field, text);
  }

  test::ServicesHarness services;
  test::TabHost host;
  std::unique_ptr<ScoreCardsTab> tab;
};

TEST_F(ScoreCardsTabTest, TypedWeightIsStoredAndPointsFollowEachKeyInPlace) {
  NumberInput* weight = card(0)->weightField("a1", 0);
  QLabel* points = card(0)->zonePointsLabel("a1");
  ASSERT_TRUE(weight && points);
  const QString before = points->text();
  QTest::mouseClick(weight, Qt::LeftButton, {}, weight->rect().center());
  // The four keys pass through 1, 12, "12," and 12.5. These hold three different numbers, hence at
  // least three changes. The text replaces the 1.5 that stood in the field.
  QTest::keyClicks(weight, QStringLiteral("12,5"));
  // Every keystroke went through the screen, yet the field, its text and its focus stayed.
  EXPECT_GE(host.changes, 3);
  // The same widget as before typing: a card rebuilt on each change would lose the focus and the
  // cursor, which must stand behind the fourth character.
  EXPECT_EQ(card(0)->weightField("a1", 0), weight);
  EXPECT_TRUE(weight->hasFocus());
  EXPECT_EQ(weight->text(), QStringLiteral("12,5"));
  EXPECT_EQ(weight->cursorPosition(), 4);
  const Catch* stored = dayOf(host, 1).catches.find("a1");
  ASSERT_TRUE(stored && stored->groups);
  EXPECT_DOUBLE_EQ(stored->groups->find("yellowfish")->weightKg, 12.5);
  // The total of the entry follows its columns, 12.5 kg and 0 kg, while the 2 fish entered earlier
  // are left alone.
  EXPECT_DOUBLE_EQ(stored->weightKg, 12.5);
  EXPECT_DOUBLE_EQ(stored->fish, 2);
  // a1 now outweighs a2: the places changed beside the field.
  EXPECT_EQ(points->text(), zonePointsOf(host, "a1"));
  EXPECT_NE(points->text(), before);
  EXPECT_EQ(card(0)->zonePointsLabel("a2")->text(), zonePointsOf(host, "a2"));
  // Leaving the field shows the stored form; Tab goes on to the next column's fish.
  QTest::keyClick(weight, Qt::Key_Tab);
  EXPECT_EQ(weight->text(), QStringLiteral("12.5"));
  EXPECT_EQ(QApplication::focusWidget(), card(0)->fishField("a1", 1));
}

// Typed key by key: what the last acceptable prefix stored stays (a2 starts with 3 fish, 2 kg).
struct RefusedCase {
  // Says which of a2's fields is typed into: fish, weight or penalty. The number is what the
  // record must hold afterwards.
  const char* field;
  const char* text;
  double stored;
};

TEST_F(ScoreCardsTabTest, TextThatIsNoAcceptableNumberIsMarkedAndNotStored) {
  // "2.5" stores 2 at its first key and then stops being a whole number. "-1" is never acceptable,
  // so the 3 fish stay, as the 2 kg do under "abc". "1,2," gets as far as 1.2 before the second
  // comma spoils it, and "-3" leaves no penalty at all.
  const RefusedCase cases[] = {
      {"fish", "2.5", 2}, {"fish", "-1", 3}, {"weight", "abc", 2}, {"weight", "1,2,", 1.2}, {"penalty", "-3", 0}};
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.text);
    const std::string field = c.field;
    // Each case starts from a fresh record, because the one before may have changed a2. The field
    // is looked up only after that record is shown.
    host.record = smallRecord();
    host.show();
    NumberInput* input = field == "fish"     ? card(0)->fishField("a2", 0)
                         : field == "weight" ? card(0)->weightField("a2", 0)
                                             : card(0)->penaltyField("a2");
    typeInto(input, QString::fromLatin1(c.text));
    EXPECT_TRUE(input->isInvalid());
    const CompetitionDay& day = dayOf(host, 1);
    const GroupCatch& yellowfish = *day.catches.find("a2")->groups->find("yellowfish");
    const double* penalty = day.anglerPenalties.find("a2");
    // A penalty that was never stored has no entry, which is read as 0 here.
    const double stored = field == "fish" ? yellowfish.fish : field == "weight" ? yellowfish.weightKg : penalty ? *penalty : 0;
    EXPECT_DOUBLE_EQ(stored, c.stored);
    // Leaving the field shows what is stored.
    QTest::keyClick(input, Qt::Key_Tab);
    EXPECT_FALSE(input->isInvalid());
    // A stored 0 is shown as an empty field, not as "0"; the penalty case ends this way.
    EXPECT_EQ(input->text(), QString::fromStdString(c.stored == 0 ? std::string() : formatNumber(c.stored)));
  }
}

TEST_F(ScoreCardsTabTest, ClearingAFieldStoresZeroAndShowsItEmpty) {
  NumberInput* fish = card(0)->fishField("a2", 0);
  EXPECT_EQ(fish->text(), QStringLiteral("3"));
  // Typing nothing only clicks into the field and gives it the focus. The one Backspace then
  // removes the 3.
  typeInto(fish, {});
  QTest::keyClick(fish, Qt::Key_Backspace);
  // The column's entry remains with 0 fish; clearing does not remove it from the catch.
  EXPECT_DOUBLE_EQ(dayOf(host, 1).catches.find("a2")->groups->find("yellowfish")->fish, 0);
  QTest::keyClick(fish, Qt::Key_Tab);
  EXPECT_EQ(fish->text(), QString());
}

TEST_F(ScoreCardsTabTest, ReserveCatchIsEnteredUnderItsIdAndCountsForTheAngler) {
  // The reserve has a row of its own on the card, reached by its own id and not by that of the
  // angler it replaced.
  NumberInput* reserveWeight = card(0)->weightField("r1", 0);
  ASSERT_NE(reserveWeight, nullptr);
  EXPECT_EQ(card(0)->nameLabel("r1")->text(), QStringLiteral("↳ Rita Reserwe (reserve took over)"));
  typeInto(reserveWeight, QStringLiteral("4"));
  const CompetitionDay& day = dayOf(host, 1);
  // The two catches stay apart in the record. They are added together only in the results, where
  // a1's slot shows 5.5 kg.
  EXPECT_DOUBLE_EQ(day.catches.find("r1")->weightKg, 4);
  EXPECT_DOUBLE_EQ(day.catches.find("a1")->weightKg, 1.5);
  // a1's 1.5 kg and the reserve's 4 kg beat a2's 2 kg: a1 is first of the sub-zone.
  const SlotResult* a1 = nullptr;
  for (const SlotResult& slot : host.results.slots.at(1))
    if (slot.anglerId == "a1") a1 = &slot;
  ASSERT_NE(a1, nullptr);
  EXPECT_DOUBLE_EQ(a1->weightKg, 5.5);
  EXPECT_EQ(a1->position, 1);
  EXPECT_EQ(card(0)->zonePointsLabel("a1")->text(), zonePointsOf(host, "a1"));
}

TEST_F(ScoreCardsTabTest, BagLimitReachedOnlyWithTheReserveMarksBothRows) {
  typeInto(card(0)->fishField("r1", 0), QStringLiteral("8"));
  // 2 + 8 is the limit of 10: nothing is over yet.
  EXPECT_FALSE(card(0)->fishField("a1", 0)->property("overLimit").toBool());
  // The 8 is removed first, since the 9 would otherwise make it 89. The total is then 2 + 9 = 11,
  // one over the limit.
  QTest::keyClick(card(0)->fishField("r1", 0), Qt::Key_Backspace);
  QTest::keyClicks(card(0)->fishField("r1", 0), QStringLiteral("9"));
  // Neither row is over the limit by itself, with 2 and 9 fish, but they share one limit, so both
  // are marked. The mark stays within the column that is over.
  for (const char* entrant : {"a1", "r1"}) {
    SCOPED_TRACE(entrant);
    NumberInput* fish = card(0)->fishField(entrant, 0);
    EXPECT_TRUE(fish->property("overLimit").toBool());
    EXPECT_TRUE(fish->toolTip().startsWith(QStringLiteral("More than 10 fish")));
    EXPECT_FALSE(card(0)->fishField(entrant, 1)->property("overLimit").toBool());
  }
  EXPECT_FALSE(card(0)->fishField("a2", 0)->property("overLimit").toBool());
}

TEST_F(ScoreCardsTabTest, DisqualificationStrikesTheRowMovesThePlacesAndUntickingStoresFalse) {
  const QString before = card(0)->zonePointsLabel("a1")->text();
  QCheckBox* box = card(0)->disqualifiedBox("a2");
  QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
  const CompetitionDay* day = &dayOf(host, 1);
  // The day need not have a list of disqualifications, so its presence is checked before it is
  // read.
  ASSERT_TRUE(day->disqualified);
  EXPECT_TRUE(*day->disqualified->find("a2"));
  EXPECT_TRUE(card(0)->nameLabel("a2")->font().strikeOut());
  EXPECT_FALSE(card(0)->nameLabel("a1")->font().strikeOut());
  EXPECT_EQ(card(0)->zonePointsLabel("a1")->text(), zonePointsOf(host, "a1"));
  // With a2 out of the ranking a1 moves up, although nothing in a1's own row was touched.
  EXPECT_NE(card(0)->zonePointsLabel("a1")->text(), before);

  QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
  // Looked up again, because the pointer from before the click may refer to a day that has been
  // replaced.
  day = &dayOf(host, 1);
  // Unticking keeps the key and stores false. This differs from the cancelled day, where unticking
  // removes the key.
  ASSERT_NE(day->disqualified->find("a2"), nullptr);
  EXPECT_FALSE(*day->disqualified->find("a2"));
  EXPECT_FALSE(card(0)->nameLabel("a2")->font().strikeOut());
}

TEST_F(ScoreCardsTabTest, CancelledDayShowsTheNoteKeepsEntriesAndUntickingRemovesTheKey) {
  auto* cancelled = tab->findChild<QCheckBox*>(QStringLiteral("dayCancelled"));
  auto* note = tab->findChild<WarningBlock*>(QStringLiteral("dayCancelledNote"));
  ASSERT_TRUE(cancelled && note);
  EXPECT_FALSE(note->isVisible());
  QTest::mouseClick(cancelled, Qt::LeftButton, {}, cancelled->rect().center());
  EXPECT_TRUE(dayOf(host, 1).cancelled);
  EXPECT_TRUE(note->isVisible());
  EXPECT_TRUE(note->text().startsWith(QStringLiteral("This day is cancelled")));
  // A cancelled day still takes entries: the 3 kg typed here must reach the record like on any
  // other day.
  typeInto(card(0)->weightField("a2", 0), QStringLiteral("3"));
  EXPECT_DOUBLE_EQ(dayOf(host, 1).catches.find("a2")->weightKg, 3);

  QTest::mouseClick(cancelled, Qt::LeftButton, {}, cancelled->rect().center());
  // Checked in the JSON because the field alone cannot tell a stored false from a key that is not
  // written.
  EXPECT_FALSE(dayOf(host, 1).toJson().contains("cancelled"));
  EXPECT_FALSE(note->isVisible());
}

TEST_F(ScoreCardsTabTest, DaysAndZonesChooseTheCardsAndADayWithoutDrawShowsOnlyTheTeams) {
  ASSERT_EQ(tab->cards().size(), 2u);
  EXPECT_EQ(tab->shownZone(), QStringLiteral("A"));
  tab->chooseZone(QStringLiteral("B"));
  ASSERT_EQ(tab->cards().size(), 1u);
  EXPECT_EQ(card(0)->shape().zone, "B");

  auto* noDraw = tab->findChild<QLabel*>(QStringLiteral("noDraw"));
  EXPECT_FALSE(noDraw->isVisible());
  // Day 2 exists but has no sub-zones. It gives no cards and no zone, yet the team card is there,
  // since penalties and bonuses belong to teams.
  tab->chooseDay(2);
  EXPECT_TRUE(tab->cards().empty());
  EXPECT_TRUE(noDraw->isVisible());
  EXPECT_NE(tab->teamCard(), nullptr);
  EXPECT_EQ(tab->shownZone(), QString());

  // There is no day 7, so even the team card is gone; the call itself must do no harm.
  tab->chooseDay(7);
  EXPECT_TRUE(tab->cards().empty());
  EXPECT_EQ(tab->teamCard(), nullptr);

  // Back on day 1 the chosen zone is still B.
  tab->chooseDay(1);
  EXPECT_EQ(tab->shownZone(), QStringLiteral("B"));
  // The reset forgets the chosen zone, and the tab falls back to the first one of the day.
  tab->reset();
  EXPECT_EQ(tab->shownZone(), QStringLiteral("A"));
}

TEST_F(ScoreCardsTabTest, TeamBonusByHandAndBackToAutomatic) {
  TeamDayCard* teams = tab->teamCard();
  ASSERT_NE(teams, nullptr);
  QCheckBox* bonus = teams->bonusBox("T1");
  QPushButton* automatic = teams->automaticButton("T1");
  EXPECT_FALSE(automatic->isVisible());
  // Taken from the tab and not written as a fixed value, so the test holds whether or not the
  // rules give T1 the bonus.
  const bool automaticBonus = bonus->isChecked();

  QTest::mouseClick(bonus, Qt::LeftButton, {}, bonus->rect().center());
  ASSERT_NE(dayOf(host, 1).teamBonus.find("T1"), nullptr);
  // A click by hand stores the opposite of the automatic result, true or false. The entry's
  // presence alone is what makes it a choice by hand and brings up the button for going back.
  EXPECT_EQ(*dayOf(host, 1).teamBonus.find("T1"), !automaticBonus);
  EXPECT_EQ(bonus->isChecked(), !automaticBonus);
  EXPECT_EQ(teams->bonusPointsLabel("T1")->text(), automaticBonus ? QString() : QStringLiteral("+2"));
  EXPECT_TRUE(automatic->isVisible());

  QTest::mouseClick(automatic, Qt::LeftButton, {}, automatic->rect().center());
  // Going back removes the entry instead of storing the computed value, so the bonus follows the
  // results again from then on.
  EXPECT_FALSE(dayOf(host, 1).teamBonus.contains("T1"));
  EXPECT_EQ(bonus->isChecked(), automaticBonus);
  EXPECT_FALSE(automatic->isVisible());
}

TEST_F(ScoreCardsTabTest, TeamPenaltyIsStoredAndLowersThePoints) {
  TeamDayCard* teams = tab->teamCard();
  const QString before = teams->pointsLabel("T2")->text();
  // The comma is taken as the decimal sign here too, and the record holds 1.5.
  typeInto(teams->penaltyField("T2"), QStringLiteral("1,5"));
  EXPECT_DOUBLE_EQ(*dayOf(host, 1).teamPenalties.find("T2"), 1.5);
  EXPECT_NE(teams->pointsLabel("T2")->text(), before);
}

TEST_F(ScoreCardsTabTest, ReadOnlyTabTakesNoInput) {
  host.readOnly = true;
  host.show();
  NumberInput* weight = card(0)->weightField("a2", 0);
  QTest::mouseClick(weight, Qt::LeftButton, {}, weight->rect().center());
  // The keys are sent straight to the field, whether or not it has the focus, so it is the field
  // itself that must turn them away.
  QTest::keyClicks(weight, QStringLiteral("7"));
  EXPECT_EQ(host.changes, 0);
  EXPECT_FALSE(card(0)->disqualifiedBox("a2")->isEnabled());
}

// The record as stored with a team bonus of null: the engine reads it as automatic.
CompetitionRecord nullBonusRecord() {
  CompetitionRecord record = smallRecord();
  // Built by way of JSON so that the null passes through the same reading as a stored record. The
  // new object replaces all the team bonuses of day 1.
  Json day = record.competition.days[0].toJson();
  day["teamBonus"] = Json::object({{"T1", nullptr}});
  record.competition.days[0] = CompetitionDay::fromJson(day);
  return record;
}

class NullBonusTest : public ScoreCardsTabTest {
protected:
  // The record goes in through the base class, so the tab meets the null the first time it is
  // shown, not in a later update.
  NullBonusTest() : ScoreCardsTabTest(nullBonusRecord()) {}
};

TEST_F(NullBonusTest, StoredNullShowsAsAutomatic) {
  TeamDayCard* teams = tab->teamCard();
  // A null has a key but is no choice by hand. Looking only for the key would wrongly offer the
  // way back to automatic.
  EXPECT_FALSE(teams->automaticButton("T1")->isVisible());
  EXPECT_EQ(teams->bonusBox("T1")->isChecked(),
            teamGetsBonus(host.record.competition, host.record.rules, dayOf(host, 1), "T1"));
}

// A zone of the sixty-team field, whose cards hold thousands of widgets between them.
class LargeFieldTest : public ScoreCardsTabTest {
protected:
  // The events are run once so that the first layout is done and the cards near the view are made
  // before a test looks at them.
  LargeFieldTest() : ScoreCardsTabTest(test::fieldRecord(test::stressField())) { QApplication::processEvents(); }

  // Wholly inside the tab's view.
  bool inView(const QWidget* widget) const {
    // The widget's corner is translated into the view's coordinates. A widget that is only partly
    // visible does not count.
    const QWidget* port = tab->scrollArea()->viewport();
    return port->rect().contains(QRect(widget->mapTo(port, QPoint(0, 0)), widget->size()));
  }
};

TEST_F(LargeFieldTest, OnlyCardsNearTheViewAreMadeAndACardScrolledToShowsItsData) {
  // Counts all the cards the zone would have, while cards() holds only those made so far; the
  // bounds below are about the second number.
  const std::size_t count = tab->cardCount();
  ASSERT_GE(count, 6u);
  ASSERT_FALSE(tab->cards().empty());
  // The index in the shape is the card's place in the whole zone. The place in cards() shifts as
  // cards are made and given up.
  const int first = tab->cards().front()->shape().index;
  EXPECT_LE(tab->cards().size(), 4u);
  // The team card is not made yet either; it appears at the end, when it is asked for.
  EXPECT_EQ(tab->teamCard(), nullptr);

  for (const std::size_t index : {count / 2, count - 1}) {
    SCOPED_TRACE(index);
    // Scrolls to the card and makes it if needed. It is enough that part of it is in view, as a
    // card may be taller than the view.
    SubZoneCard* card = tab->revealCard(index);
    QApplication::processEvents();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(tab->scrollArea()->viewport()->rect().intersects(
        QRect(card->mapTo(tab->scrollArea()->viewport(), QPoint(0, 0)), card->size())));
    // Counted so that a card with nothing but empty pegs and fillers cannot pass without a single
    // comparison.
    int anglers = 0;
    for (const ScoreCardRowShape& row : card->shape().rows) {
      if (row.kind != SlotKind::Angler) continue;
      ++anglers;
      EXPECT_EQ(card->nameLabel(row.anglerId)->text(),
                QString::fromStdString(host.record.competition.findAngler(row.anglerId)->name));
      EXPECT_EQ(card->zonePointsLabel(row.anglerId)->text(), zonePointsOf(host, row.anglerId));
    }
    EXPECT_GT(anglers, 0);
  }
  // The first cards were given up on the way down.
  EXPECT_NE(tab->cards().front()->shape().index, first);
  // The number of cards stays small even after two jumps through the zone, so those left behind
  // are not kept.
  EXPECT_LE(tab->cards().size(), 6u);
  TeamDayCard* teams = tab->revealTeamCard();
  ASSERT_NE(teams, nullptr);
  EXPECT_FALSE(teams->pointsLabel(host.record.competition.teams.front().id)->text().isEmpty());
}

// The card a Tab goes on to may not be made yet: the Tab makes it and lands in it, in sight.
TEST_F(LargeFieldTest, TabAndBackTabReachACardNotYetMade) {
  for (const bool forward : {true, false}) {
    SCOPED_TRACE(forward ? "Tab" : "back-Tab");
    if (!forward) {
      // Going backwards starts from the last card, so that there is a card above the made ones
      // that does not exist yet.
      tab->revealCard(tab->cardCount() - 1);
      QApplication::processEvents();
    }
    // A copy of the list from before the key press, needed later to show that the card reached was
    // not in it.
    const std::vector<SubZoneCard*> made = tab->cards();
    SubZoneCard* from = forward ? made.back() : made.front();
    // The starting card is at the edge of the made ones, the last for Tab and the first for
    // back-Tab. The next index in that direction is therefore a card not yet made.
    const int neighbour = from->shape().index + (forward ? 1 : -1);
    // Only the outermost field leads out of the card: the last one with Tab, the first one with
    // back-Tab.
    QWidget* field = forward ? from->fields().back() : from->fields().front();
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
    QApplication::processEvents();
    const std::vector<SubZoneCard*> now = tab->cards();
    // Searched by index in the new list, because making one card may give up others and shift the
    // positions.
    const auto to = std::find_if(now.begin(), now.end(), [&](SubZoneCard* card) { return card->shape().index == neighbour; });
    ASSERT_NE(to, now.end());
    EXPECT_EQ(std::find(made.begin(), made.end(), *to), made.end());
    QWidget* focus = QApplication::focusWidget();
    // Tab enters the new card at its first field and back-Tab at its last, as if the card had been
    // there all along.
    EXPECT_EQ(focus, forward ? (*to)->fields().front() : (*to)->fields().back());
    EXPECT_TRUE(focus && inView(focus));
  }
}

// One column or none: one pair of fields for the whole catch, without a row of column names.
struct CardColumnsCase {
  const char* name;
  // The number of catch groups left in the rules. Without any group there is still one pair of
  // fields, so pairs is 1 for both none and one.
  int groups;
  std::size_t pairs;
  const char* fishName;
};

TEST(ScoreCardColumns, PairsAndTheirNames) {
  const CardColumnsCase cases[] = {{"none", 0, 1, "Fish"}, {"one", 1, 1, "Fish"}, {"two", 2, 2, "Yellowfish Fish"}};
  for (const CardColumnsCase& c : cases) {
    SCOPED_TRACE(c.name);
    RuleSet rules = test::bankRules();
    // Shrinks the list from the end, so yellowfish, the first group, is the one left in the case
    // of one.
    rules.catchRules.groups.resize(static_cast<std::size_t>(c.groups));
    const auto columns = catchFieldPairs(rules, Language::en);
    ASSERT_EQ(columns.size(), c.pairs);
    if (c.groups == 1) {
      // A single column loses its name on the card but keeps the bag limit of its group.
      EXPECT_EQ(columns[0].maxFish, 10);
    }
    // The column's name is put in front only from two columns on: "Yellowfish Fish" with two,
    // plain "Fish" with one or none.
    const QString prefix = columns.size() >= 2 ? columns[0].name + QLatin1Char(' ') : QString();
    EXPECT_EQ(prefix + QStringLiteral("Fish"), QString::fromLatin1(c.fishName));
  }
}

}  // namespace
}  // namespace kelvora
