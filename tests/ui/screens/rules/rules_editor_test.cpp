// The rules editor driven with real keys and clicks as its caller uses it: every change handed
// back is given to the editor again.
#include "ui/screens/rules/rules_editor.h"

#include "core/model/built_in_rule_sets.h"
#include "data/host/key_value_storage.h"
#include "support/manual_clock.h"
#include "ui/screens/rules/rules_fields.h"
#include "ui/texts/language.h"
#include "ui/widgets/input_fields.h"
#include "ui/widgets/number_input.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace kelvora {
namespace {

// Types and clicks in the editor and checks the rule set it hands back. An edit leaves through
// rulesEdited; the fixture counts it, keeps it as the current set and gives it straight back with
// setRules, so the tests also cover the editor being updated in the middle of an edit. Controls
// are found by their English accessible names, so the language is set before the editor is built.
// Some fields hand on a change with the keystroke and others when editing ends, and the tests keep
// the two apart.
RuleSet builtIn(const std::string& id) {
  for (const auto& set : builtInRuleSets())
    if (set.id == id) return set;
  return {};
}

class RulesEditorTest : public ::testing::Test {
protected:
  RulesEditorTest() : language(storage) {
    language.setLang(Language::en);
    auto* layout = new QVBoxLayout(&window);
    editor = new RulesEditor(&language, clock, &window);
    layout->addWidget(editor);
    // The editor is given new rules from inside its own signal. Tests that press several keys in
    // one control rely on that control surviving this update.
    QObject::connect(editor, &RulesEditor::rulesEdited, [this](const RuleSet& changed) {
      ++changes;
      current = changed;
      editor->setRules(current);
    });
    window.resize(1024, 700);
    window.show();
    // Widgets get keyboard focus only in the active window, and the tests depend on focus moving
    // in and out of fields.
    QApplication::setActiveWindow(&window);
  }

  // Handicap fields show by default here, so tests can reach them without asking. The change
  // counter is not reset, and giving rules to the editor is not itself counted as a change.
  void open(const std::string& id, bool forDisabled = true) {
    current = builtIn(id);
    editor->setForDisabled(forDisabled);
    editor->setRules(current);
  }

  // The control of a row or field by its accessible name (the English label).
  template <class W>
  W* control(const char* name) const {
    // The first match in child order wins. A missing name records a failure and gives null.
    for (W* w : editor->findChildren<W*>())
      if (w->accessibleName() == QString::fromUtf8(name)) return w;
    ADD_FAILURE() << "no control " << name;
    return nullptr;
  }

  // Selects what is there first, so the typed text replaces it. An empty text therefore types
  // nothing and merely leaves the field selected.
  static void type(QLineEdit* edit, const char* text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromUtf8(text));
  }
  // Space toggles the box, so a second call takes the first one back.
  static void tick(QCheckBox* box) {
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
  }
  // Tab moves the focus away, which is what ends editing in a field.
  static void finish(QWidget* field) { QTest::keyClick(field, Qt::Key_Tab); }

  // The issue texts shown in the cell of the row whose control has this name.
  QStringList issuesUnder(const char* name) const {
    // The control's parent is taken as its cell. Searching only direct children keeps out messages
    // that belong to controls nested deeper.
    QWidget* cell = control<QWidget>(name)->parentWidget();
    QStringList shown;
    for (auto* lines : cell->findChildren<IssueLines*>(Qt::FindDirectChildrenOnly))
      if (!lines->isHidden()) shown << lines->text();
    return shown;
  }
  // Covers the whole editor. Compared with issuesUnder(), it shows that a message appears in one
  // place and nowhere else.
  QStringList allIssueTexts() const {
    QStringList shown;
    for (auto* lines : editor->findChildren<IssueLines*>())
      if (!lines->isHidden()) shown << lines->text();
    return shown;
  }

  // Declared before the language provider, which is built from it.
  MemoryKeyValueStorage storage;
  LanguageProvider language;
  test::ManualClock clock;
  // Owns the editor as its child. Standing after the language and the clock, it is destroyed
  // before them, so the editor does not outlive what it points to.
  QWidget window;
  RulesEditor* editor;
  RuleSet current;
  int changes = 0;
};

TEST_F(RulesEditorTest, DaysTakeEffectWhenEditingEndsAndKeepTheRotationInStep) {
  open("trevan-bank");
  auto* days = control<NumberInput>("Days");
  type(days, "5");
  // The digit alone hands nothing on; leaving the field does.
  EXPECT_EQ(changes, 0);
  finish(days);
  EXPECT_EQ(current.structure.days, 5);
  // The three-day rotation 0, 2, 4 is carried on with 0 and 2 for days four and five.
  EXPECT_EQ(current.structure.rotation, (std::vector<int>{0, 2, 4, 0, 2}));

  type(days, "2");
  finish(days);
  // Fewer days cut the rotation from the end.
  EXPECT_EQ(current.structure.rotation, (std::vector<int>{0, 2}));

  // Typing 13 passes through 1; the rotation must not be cut to one day on the way.
  type(days, "13");
  finish(days);
  EXPECT_EQ(current.structure.days, 13);
  ASSERT_EQ(current.structure.rotation.size(), 13u);
  // The rotation had been cut to 0, 2 just before, yet growing it again continues with 4 and 0.
  EXPECT_EQ(std::vector<int>(current.structure.rotation.begin(), current.structure.rotation.begin() + 4),
            (std::vector<int>{0, 2, 4, 0}));
}

TEST_F(RulesEditorTest, RotationIssueShowsUnderZonesPerDayOnlyAndGoesWhenFixed) {
  current = builtIn("trevan-bank");
  // The same zone on three days breaks the rule that anglers change zones, which gives the message
  // checked below.
  current.structure.rotation = {0, 0, 0};
  editor->setRules(current);
  const QString repeats = u"Anglers would get the same zone more than once"_s;
  EXPECT_EQ(issuesUnder("Zones per day"), QStringList{repeats});
  EXPECT_EQ(allIssueTexts(), QStringList{repeats});

  auto* day2 = control<ValueCombo>("Day 2");
  day2->setFocus();
  // One step down takes day 2 from zone index 0 to 1; two steps take day 3 to 2. The result 0, 1,
  // 2 has no repeat, so the message goes.
  QTest::keyClick(day2, Qt::Key_Down);
  auto* day3 = control<ValueCombo>("Day 3");
  day3->setFocus();
  QTest::keyClick(day3, Qt::Key_Down);
  QTest::keyClick(day3, Qt::Key_Down);
  EXPECT_EQ(current.structure.rotation, (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(allIssueTexts().isEmpty());

  // A cleared name is required; the text shows under the name only.
  type(control<QLineEdit>("Name"), "");
  // type() with an empty text has only selected the name, so Backspace does the clearing.
  QTest::keyClick(control<QLineEdit>("Name"), Qt::Key_Backspace);
  EXPECT_EQ(current.name, "");
  EXPECT_EQ(issuesUnder("Name"), QStringList{u"Required"_s});
  QTest::keyClicks(control<QLineEdit>("Name"), u"Klub"_s);
  EXPECT_TRUE(allIssueTexts().isEmpty());
}

TEST_F(RulesEditorTest, HandicapsShowForTheDisabledOrWithEntries) {
  struct Case {
    const char* set;
    bool forDisabled;
    bool shown;
  };
  // Handicaps show when the event is for the disabled or when the set has entries of its own; the
  // third case is the one where the entries alone decide.
  const Case cases[] = {{"trevan-bank", false, false}, {"trevan-bank", true, true}, {"trevan-disabled", false, true}};
  for (const auto& c : cases) {
    open(c.set, c.forDisabled);
    EXPECT_EQ(editor->showsHandicaps(), c.shown) << c.set;
    EXPECT_EQ(control<QCheckBox>("Filler keeps handicap")->isVisibleTo(editor), c.shown) << c.set;
    EXPECT_EQ(control<ValueCombo>("Helper")->isVisibleTo(editor), c.shown) << c.set;
    int tables = 0;
    // Visibility is asked relative to the editor, so it does not matter what is scrolled into
    // view. Both tables must agree: two or none.
    for (auto* table : editor->findChildren<HandicapTableEditor*>()) tables += table->isVisibleTo(editor);
    EXPECT_EQ(tables, c.shown ? 2 : 0) << c.set;
  }
}

TEST_F(RulesEditorTest, SpecialMappingsOfTheFields) {
  open("trevan-bank");
  EXPECT_EQ(control<ValueCombo>("Draw")->currentValue(), u"bank"_s);

  auto* countBest = control<NumberInput>("Count best anglers");
  // Unlike the days, this number takes effect as it is typed, without leaving the field.
  type(countBest, "3");
  EXPECT_EQ(current.team.countBest, 3);
  type(countBest, "0");
  // Zero is stored as no value, and the field turns blank once editing ends.
  EXPECT_EQ(current.team.countBest, std::nullopt);
  finish(countBest);
  EXPECT_EQ(countBest->text(), u""_s);

  // The name sits on the widget around the choice and its number, so both are looked up inside it.
  auto* penalty = control<QWidget>("Penalty per offence")->findChild<ValueCombo*>();
  penalty->setFocus();
  QTest::keyClick(penalty, Qt::Key_Down);
  // Leaving "teams in zone" starts the fixed penalty at 5 points and brings up the number field;
  // going back hides it again.
  EXPECT_EQ(current.individual.standardPenalty, (StandardPenalty{.teamsInZone = false, .points = 5}));
  auto* points = control<QWidget>("Penalty per offence")->findChild<NumberInput*>();
  EXPECT_TRUE(points->isVisibleTo(editor));
  EXPECT_EQ(points->text(), u"5"_s);
  QTest::keyClick(penalty, Qt::Key_Up);
  EXPECT_TRUE(current.individual.standardPenalty.teamsInZone);
  EXPECT_FALSE(points->isVisibleTo(editor));

  auto* mode = control<ValueCombo>("Points for");
  mode->setFocus();
  QTest::keyClick(mode, Qt::Key_Down);
  EXPECT_EQ(current.catchRules.mode, CatchMode::WeightOnly);
  EXPECT_FALSE(control<NumberInput>("Points per fish")->isVisibleTo(editor));
  // The field is hidden but its value of 10 is kept, so switching the mode back loses nothing.
  EXPECT_EQ(current.catchRules.pointsPerFish, 10);
  QTest::keyClick(mode, Qt::Key_Up);
  EXPECT_TRUE(control<NumberInput>("Points per fish")->isVisibleTo(editor));

  tick(control<QCheckBox>("Award medals"));
  ASSERT_TRUE(current.medals.has_value());
  // Ticking the box fills in a complete set of defaults, not just the enabled flag.
  EXPECT_EQ(current.toJson()["medals"], Json::parse(R"({"enabled":true,"rankBy":"individualResult","tableOrder":"goldFirst"})"));
  EXPECT_TRUE(control<ValueCombo>("Medals by")->isVisibleTo(editor));

  auto* missing = control<QCheckBox>("Missing angler gets teams + 1");
  tick(missing);
  EXPECT_EQ(current.team.missingAngler, MissingAnglerRule::NumberOfTeamsPlusOne);
  tick(missing);
  // Unticked, the key is left out of the JSON altogether instead of being written with some
  // neutral value.
  EXPECT_FALSE(current.toJson()["team"].contains("missingAngler"));

  auto* notes = control<QPlainTextEdit>("Notes");
  notes->setFocus();
  notes->selectAll();
  QTest::keyClick(notes, Qt::Key_Delete);
  // Cleared notes also drop their key, while the neighbouring optional effectiveFrom stays.
  EXPECT_FALSE(current.toJson().contains("notes"));
  EXPECT_TRUE(current.toJson().contains("effectiveFrom"));
}

TEST_F(RulesEditorTest, BlankCatchOptionsFollowTheSchemeAndOverallTieBreakersStandApart) {
  open("trevan-bank");
  EXPECT_EQ(control<ValueCombo>("No catch")->count(), 2);
  auto* scheme = control<ValueCombo>("Placing");
  scheme->setFocus();
  QTest::keyClick(scheme, Qt::Key_Down);
  EXPECT_EQ(current.zonePlacing.scheme, PlacingScheme::Ascending);
  // The choices for a blank catch depend on the placing scheme: two before the change, four with
  // ascending placing.
  EXPECT_EQ(control<ValueCombo>("No catch")->count(), 4);

  EXPECT_FALSE(current.team.overallTieBreakers.has_value());
  auto* overall = control<TieBreakerList>("Tie-breakers over all days");
  auto* add = overall->findChild<QComboBox*>();
  add->setFocus();
  QTest::keyClick(add, Qt::Key_Down);
  ASSERT_TRUE(current.team.overallTieBreakers.has_value());
  // The overall list is unset until something is added to it. It then has four entries while the
  // team's own list still has three, so adding here must not write into the other list.
  EXPECT_EQ(current.team.overallTieBreakers->size(), 4u);
  EXPECT_EQ(current.team.tieBreakers.size(), 3u);
}

TEST_F(RulesEditorTest, UpdatesInPlaceWithoutLosingWhatIsBeingTyped) {
  open("trevan-bank");
  auto* days = control<NumberInput>("Days");
  // Left unfinished on purpose: the "1" is in the field but not yet in the rules.
  type(days, "1");
  RuleSet elsewhere = current;
  elsewhere.name = "Ander naam";
  editor->setRules(elsewhere);
  EXPECT_TRUE(days->hasFocus());
  // The incoming rules still hold the old number of days, yet the half-typed text and the focus
  // stay, while the name, which is not being edited, is updated.
  EXPECT_EQ(days->text(), u"1"_s);
  EXPECT_EQ(control<QLineEdit>("Name")->text(), u"Ander naam"_s);
}

TEST_F(RulesEditorTest, ReadOnlyTakesNoInputAndDropsChanges) {
  open("trevan-disabled");
  editor->setReadOnly(true);
  auto* name = control<QLineEdit>("Name");
  type(name, "X");
  tick(control<QCheckBox>("Award medals"));
  EXPECT_EQ(changes, 0);
  // Checks the editor's own copy as well as the counter, so a change kept inside without a signal
  // would be noticed too.
  EXPECT_EQ(editor->rules(), builtIn("trevan-disabled"));
  EXPECT_TRUE(name->isReadOnly());

  editor->setReadOnly(false);
  // The same field takes input again once read-only is lifted, without being looked up anew.
  type(name, "X");
  EXPECT_EQ(current.name, "X");
}

}  // namespace
}  // namespace kelvora
