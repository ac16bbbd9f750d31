// The rules editor's compound fields driven with real keys and clicks, each fed back the value it
// hands on, as the editor's caller does.
#include "ui/screens/rules/rules_fields.h"
#include "ui/screens/rules/species_editor.h"

#include "core/model/built_in_rule_sets.h"
#include "data/host/key_value_storage.h"
#include "ui/texts/language.h"
#include "ui/widgets/input_fields.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace kelvora {
namespace {

// Checks the small pure helpers behind the compound fields with tables of cases, then drives the
// fields themselves in a shown window. In most field tests the value lives in the test: a change
// comes out through the field's signal, is stored there and is set on the field again, as a caller
// would do it. Since that can rebuild rows, tests often look their buttons and inputs up again
// after a change. Much of what is checked is timing: whether a value is handed on while typing or
// when the field is left, and where the focus goes afterwards.
TEST(RulesFieldHelpers, FractionToPercentRoundsToTwoDecimals) {
  // 0.12345 is 12.345 percent and rounds up to 12.35. Negative fractions are deductions and keep
  // their sign: -0.09 gives -9.
  const std::pair<double, double> cases[] = {{-0.09, -9}, {0.12345, 12.35}, {0, 0}, {-0.15, -15}, {0.5, 50}};
  for (const auto& [fraction, percent] : cases) EXPECT_DOUBLE_EQ(fractionToPercent(fraction), percent) << fraction;
}

TEST(RulesFieldHelpers, ZonesAreUpperCasedAndSplitAtBlanksCommasAndSemicolons) {
  using Zones = std::vector<std::string>;
  // Separators in a row count as one, so no empty zone arises: " ,; c,,c " gives C twice. Repeated
  // zones are kept here, and a tab counts as a blank.
  const std::pair<const char*, Zones> cases[] = {
      {"a b;c", {"A", "B", "C"}}, {"A, B, C", {"A", "B", "C"}}, {" ,; c,,c ", {"C", "C"}}, {"", {}}, {"ab\tC", {"AB", "C"}}};
  for (const auto& [text, zones] : cases) EXPECT_EQ(zonesFromText(QString::fromUtf8(text)), zones) << text;
}

TEST(RulesFieldHelpers, NewHandicapKeyFollowsTheLargestNumber) {
  // Keys that are not numbers are passed over: A and 7 give 8, while A alone gives 1, the same as
  // an empty table.
  const std::pair<HandicapTable, std::string> cases[] = {
      {{{"1", 0}, {"2", 0}, {"3", 0}, {"4", 0}, {"5", 0}}, "6"},
      {{}, "1"},
      {{{"A", 0.1}}, "1"},
      {{{"A", 0}, {"7", 0}}, "8"}};
  for (const auto& [table, key] : cases) EXPECT_EQ(nextHandicapKey(table), key);
}

// Renaming 2 to 1 hits a key that exists. One row remains, and it holds the value of the renamed
// row, -0.05, not the 0 that was there.
TEST(RulesFieldHelpers, RenamingAKeyKeepsValueAndMergesOntoAnother) {
  const HandicapTable table{{"1", 0}, {"2", -0.05}, {"3", -0.09}};
  EXPECT_EQ(renameHandicapKey(table, "2", "12"), (HandicapTable{{"1", 0}, {"3", -0.09}, {"12", -0.05}}));
  EXPECT_EQ(renameHandicapKey(table, "2", "1"), (HandicapTable{{"1", -0.05}, {"3", -0.09}}));
}

TEST(RulesFieldHelpers, NewColumnIdSkipsTakenIds) {
  EXPECT_EQ(newCatchGroupId({}), "group1");
  const auto column = [](const char* id) {
    CatchGroup group;
    group.id = id;
    return group;
  };
  // Numbering starts at the number of columns plus one, so two columns give group3 whatever their
  // ids are.
  EXPECT_EQ(newCatchGroupId({column("yellowfish"), column("other")}), "group3");
  // One column would give group2, but that id is taken, so the next number is used.
  EXPECT_EQ(newCatchGroupId({column("group2")}), "group3");
}

class RulesFieldsTest : public ::testing::Test {
protected:
  // The members are initialised in the order they are declared: the layout and the extra field
  // need the window, and the language needs the storage.
  RulesFieldsTest() : language(storage), layout(new QVBoxLayout(&window)), other(new QLineEdit(&window)) {
    language.setLang(Language::en);
    layout->addWidget(other);
    other->show();
    window.resize(900, 600);
    window.show();
    // Without an active window setFocus() gives no widget the keyboard focus, and the tests of Tab
    // and of focus after a delete would have nothing to go on.
    QApplication::setActiveWindow(&window);
  }

  // Replaces the text but does not leave the field. Tests send Tab themselves where the end of
  // editing matters.
  static void retype(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }

  // An unknown id gives a default-constructed set, not a failure.
  static RuleSet builtIn(const std::string& id) {
    for (const auto& set : builtInRuleSets())
      if (set.id == id) return set;
    return {};
  }

  // Each editor is shown in the window and fed back every change it hands on, as its caller does;
  // the value lives in the test.
  HandicapTableEditor* handicapTable(HandicapTable& table) {
    // The table is held by reference, so the variable passed in must stay in scope while the
    // editor can still emit. The same goes for the two helpers below.
    auto* editor = add(new HandicapTableEditor(&language, &window));
    QObject::connect(editor, &HandicapTableEditor::tableEdited, [editor, &table](const HandicapTable& changed) {
      table = changed;
      editor->setTable(table, {});
    });
    editor->setTable(table, {});
    return editor;
  }
  SpeciesEditor* speciesEditor(RuleSet& rules) {
    auto* editor = add(new SpeciesEditor(&language, &window));
    QObject::connect(editor, &SpeciesEditor::catchEdited, [editor, &rules](const CatchRules& changed) {
      rules.catchRules = changed;
      editor->setRules(rules, {});
    });
    editor->setRules(rules, {});
    return editor;
  }
  TieBreakerList* tieBreakerList(const QStringList& options, QStringList& values) {
    auto* list = add(new TieBreakerList(&language, options, &window));
    QObject::connect(list, &TieBreakerList::valuesEdited, [list, &values](const QStringList& changed) {
      values = changed;
      list->setValues(values);
    });
    list->setValues(values);
    return list;
  }

  // The window is already on screen when a widget is added, so it is shown explicitly. The widget
  // is returned with its own type, which lets the helpers above create and add in one step.
  template <class W>
  W* add(W* widget) {
    layout->addWidget(widget);
    widget->show();
    return widget;
  }

  MemoryKeyValueStorage storage;
  // Built from the storage above, and declared before the window so that the editors in the window
  // are gone before it is.
  LanguageProvider language;
  QWidget window;
  QVBoxLayout* layout;
  // A second place for the focus. Where the tested field is the only other input, Tab would
  // otherwise have nowhere to go and editing would not end.
  QLineEdit* other;
};

TEST_F(RulesFieldsTest, HandicapKeyRenamedThroughAnotherKeyMergesNothing) {
  auto* table = new HandicapTableEditor(&language, &window);
  layout->addWidget(table);
  table->show();
  HandicapTable current{{"1", 0}, {"2", -0.05}};
  int changes = 0;
  QObject::connect(table, &HandicapTableEditor::tableEdited, [&](const HandicapTable& changed) {
    ++changes;
    current = changed;
    table->setTable(current, {});
  });
  table->setTable(current, {});
  auto edits = table->findChildren<QLineEdit*>();
  ASSERT_GE(edits.size(), 4);
  // Each row has two inputs, key and percent, so index 2 is the key of the second row.
  QLineEdit* secondKey = edits[2];
  ASSERT_EQ(secondKey->text(), u"2"_s);
  retype(secondKey, QStringLiteral("12"));
  // On the way to 12 the field reads "1", which is the first row's key. Handing that on would
  // merge the two rows, so nothing may be passed before the field is left.
  EXPECT_EQ(changes, 0);
  QTest::keyClick(secondKey, Qt::Key_Tab);
  EXPECT_EQ(current, (HandicapTable{{"1", 0}, {"12", -0.05}}));
  EXPECT_EQ(changes, 1);
}

TEST_F(RulesFieldsTest, HandicapPercentStoresFractionAndRowsAddAndDelete) {
  HandicapTable current{{"1", 0}};
  auto* table = handicapTable(current);
  auto* percent = table->findChildren<QLineEdit*>()[1];
  retype(percent, QStringLiteral("-9"));
  // The percent, unlike the key, is stored while typing: -9 becomes -0.09 before Tab is pressed.
  EXPECT_EQ(current, (HandicapTable{{"1", -0.09}}));
  QTest::keyClick(percent, Qt::Key_Tab);
  EXPECT_EQ(percent->text(), u"-9"_s);
  QPushButton* add = nullptr;
  for (auto* b : table->findChildren<QPushButton*>())
    if (b->text().endsWith(QStringLiteral("Add row"))) add = b;
  ASSERT_NE(add, nullptr);
  QTest::mouseClick(add, Qt::LeftButton);
  // The new row takes the number after the largest key and starts without a deduction.
  EXPECT_EQ(current, (HandicapTable{{"1", -0.09}, {"2", 0}}));
  QPushButton* firstDelete = nullptr;
  for (auto* b : table->findChildren<QPushButton*>())
    if (b->text() == QStringLiteral("×") && !firstDelete) firstDelete = b;
  QTest::mouseClick(firstDelete, Qt::LeftButton);
  EXPECT_EQ(current, (HandicapTable{{"2", 0}}));
  // The inputs are looked up again, since the row that was second is now the first.
  EXPECT_EQ(table->findChildren<QLineEdit*>()[0]->text(), u"2"_s);
}

TEST_F(RulesFieldsTest, ZonesTakeEffectWhenTypingEndsAndKeepTheTypedText) {
  auto* zones = new ZonesInput(&window);
  layout->addWidget(zones);
  zones->show();
  // Keeps each list handed on, so the test can tell one signal at the end of typing from several
  // along the way.
  std::vector<std::vector<std::string>> passed;
  QObject::connect(zones, &ZonesInput::zonesEdited, [&](const std::vector<std::string>& z) {
    passed.push_back(z);
    zones->setZones(z);
  });
  zones->setZones({"A", "B"});
  EXPECT_EQ(zones->text(), u"A, B"_s);
  retype(zones, QStringLiteral("a b;c"));
  EXPECT_TRUE(passed.empty());
  QTest::keyClick(zones, Qt::Key_Tab);
  ASSERT_EQ(passed.size(), 1u);
  EXPECT_EQ(passed[0], (std::vector<std::string>{"A", "B", "C"}));
  // The zones set back are the ones the text already stands for, so "a b;c" is not rewritten as
  // "A, B, C". A different list, as below, does replace the text.
  EXPECT_EQ(zones->text(), u"a b;c"_s);
  zones->setZones({"D"});
  EXPECT_EQ(zones->text(), u"D"_s);
}

TEST_F(RulesFieldsTest, RotationChoiceStoresTheWholeExtendedRotation) {
  auto* rotation = new RotationEditor(&language, &window);
  layout->addWidget(rotation);
  rotation->show();
  RuleSet rules = builtIn("trevan-bank");
  rules.structure.rotation = {0, 2, 4, 1};  // one more than the days
  std::vector<int> passed;
  QObject::connect(rotation, &RotationEditor::rotationEdited, [&](const std::vector<int>& r) { passed = r; });
  rotation->setRules(rules);
  auto combos = rotation->findChildren<ValueCombo*>();
  // Three days give two choices, for days 2 and 3; the first day has none.
  ASSERT_EQ(combos.size(), 2);
  EXPECT_EQ(combos[1]->accessibleName(), u"Day 3"_s);
  // The stored numbers are zone indexes from 0, so 4 is zone E.
  EXPECT_EQ(combos[1]->currentText(), u"E"_s);
  combos[1]->setFocus();
  QTest::keyClick(combos[1], Qt::Key_Down);
  // One step down makes day 3 index 5. The whole rotation is handed on at the length of the days,
  // so the surplus fourth entry is gone.
  EXPECT_EQ(passed, (std::vector<int>{0, 2, 5}));

  rules.structure.zones.clear();
  rotation->setRules(rules);
  // Without zones there is nothing to choose from, so the choices disappear.
  EXPECT_TRUE(rotation->findChildren<ValueCombo*>().isEmpty());
}

// Many days wrap onto more lines: the row never asks for more width, nor squeezes a choice.
TEST_F(RulesFieldsTest, ManyDaysOfZonesWrapInsteadOfWideningOrSqueezing) {
  // Has no parent and is not in the fixture's layout, so the width of 400 set below is its real
  // width.
  RotationEditor rotation(&language);
  RuleSet rules = builtIn("trevan-bank");
  for (const int days : {10, 100}) {
    rules.structure.days = days;
    rotation.setRules(rules);
    // The minimum width must stay small even with 100 days; otherwise the row would push the whole
    // page wider.
    const QSize least = rotation.minimumSizeHint();
    // The height is asked for at this width, because wrapped lines need more of it the more days
    // there are.
    rotation.resize(400, rotation.heightForWidth(400));
    rotation.show();
    // Lays the choices out now, so that the positions read below are final.
    rotation.layout()->activate();
    EXPECT_LT(least.width(), 200) << days << " days";
    for (const ValueCombo* combo : rotation.findChildren<ValueCombo*>()) {
      EXPECT_GE(combo->width(), combo->sizeHint().width()) << days << " days";
      // The right edge of a choice, in the row's own coordinates, must not pass the row's width.
      EXPECT_LE(combo->mapTo(&rotation, QPoint(combo->width(), 0)).x(), 400) << days << " days";
    }
  }
}

TEST_F(RulesFieldsTest, ColumnDeleteDisabledWhileSpeciesUseIt) {
  RuleSet rules = builtIn("trevan-bank");
  rules.catchRules.species.resize(2);  // a yellowfish and a largemouth yellowfish
  auto* editor = speciesEditor(rules);
  // Looks the button up on each call, because the editor is given new rules after every change.
  const auto yellowfishDelete = [&] {
    // The first delete button belongs to the first column.
    for (auto* b : editor->findChildren<QPushButton*>())
      if (b->text() == QStringLiteral("×")) return b;
    // The cast gives both returns the same type, which the lambda's deduced return type requires.
    return static_cast<QPushButton*>(nullptr);
  };
  ASSERT_FALSE(yellowfishDelete()->isEnabled());
  EXPECT_EQ(yellowfishDelete()->toolTip(), u"Species still use this column"_s);

  // Both species move to the other column; the first column may then go.
  for (int i = 0; i < 2; ++i) {
    // The choices are fetched anew in each round, since the step before has updated the editor.
    auto* choice = editor->findChildren<ValueCombo*>()[i];
    choice->setFocus();
    QTest::keyClick(choice, Qt::Key_Down);
  }
  // With the first species moved and the second moved likewise, nothing uses the first column and
  // its delete button becomes enabled.
  EXPECT_EQ(rules.catchRules.species[0].group, "other");
  ASSERT_TRUE(yellowfishDelete()->isEnabled());
  QTest::mouseClick(yellowfishDelete(), Qt::LeftButton);
  ASSERT_EQ(rules.catchRules.groups.size(), 1u);
  EXPECT_EQ(rules.catchRules.groups[0].id, "other");
}

TEST_F(RulesFieldsTest, SpeciesShowInTheLanguageAndStoreAsTypedWithBagLimitZeroAsNone) {
  RuleSet rules = builtIn("trevan-bank");
  auto* editor = speciesEditor(rules);
  auto edits = editor->findChildren<QLineEdit*>();
  // Columns: name, bag limit, twice; then the species rows.
  EXPECT_EQ(edits[0]->text(), u"Yellowfish"_s);
  retype(edits[1], QStringLiteral("0"));
  // A bag limit of 0 means no limit and is stored as no value.
  EXPECT_EQ(rules.catchRules.groups[0].maxFish, std::nullopt);
  // Two columns with two inputs each take the indexes 0 to 3, so the species start at 4.
  QLineEdit* firstSpecies = edits[4];
  EXPECT_EQ(firstSpecies->text(), u"Smallmouth yellowfish"_s);
  // The field shows the English name while the rules still hold the stored one; showing a
  // translation must not write it back.
  EXPECT_EQ(rules.catchRules.species[0].name, "Kleinbekgeelvis");
  retype(firstSpecies, QStringLiteral("Smallmouth"));
  EXPECT_EQ(rules.catchRules.species[0].name, "Smallmouth");
  // Editing one name leaves the other species with its stored name, not with the translation on
  // screen.
  EXPECT_EQ(rules.catchRules.species[1].name, "Grootbekgeelvis");
}

TEST_F(RulesFieldsTest, TieBreakerListMovesDeletesAndAddsOnlyWhatIsMissing) {
  const QStringList options{u"adjustedCatchPoints"_s, u"catchPoints"_s, u"fishCount"_s, u"weight"_s};
  QStringList current{u"adjustedCatchPoints"_s, u"fishCount"_s};
  auto* list = tieBreakerList(options, current);
  // Finds the nth button with this text. The counter moves only on a match, because && skips it
  // for other buttons.
  const auto buttonOf = [&](const QString& text, int nth) {
    int seen = 0;
    for (auto* b : list->findChildren<QPushButton*>())
      if (b->text() == text && seen++ == nth) return b;
    return static_cast<QPushButton*>(nullptr);
  };
  // The first line cannot move up.
  EXPECT_FALSE(buttonOf(u"↑"_s, 0)->isEnabled());
  QTest::mouseClick(buttonOf(u"↓"_s, 0), Qt::LeftButton);
  EXPECT_EQ(current, (QStringList{u"fishCount"_s, u"adjustedCatchPoints"_s}));
  auto* add = list->findChild<QComboBox*>();
  add->setFocus();
  QTest::keyClick(add, Qt::Key_Down);  // the first option not yet held
  EXPECT_EQ(current, (QStringList{u"fishCount"_s, u"adjustedCatchPoints"_s, u"catchPoints"_s}));
  // After an addition the choice returns to its first entry, ready for the next one.
  EXPECT_EQ(add->currentIndex(), 0);
  list->setValues(options);
  // With all four options held there is nothing left to add, so the choice is hidden.
  EXPECT_TRUE(list->findChild<QComboBox*>()->isHidden());
  QTest::mouseClick(buttonOf(u"×"_s, 3), Qt::LeftButton);
  // The list was set directly and the test's variable still held the old three values, so this
  // result comes from the list's own state: the four options less the last.
  EXPECT_EQ(current, (QStringList{u"adjustedCatchPoints"_s, u"catchPoints"_s, u"fishCount"_s}));
}

// Deleting with the keyboard, line after line: the line that moved up takes the focus, and after
// the last line the control that adds one.
TEST_F(RulesFieldsTest, TheFocusStaysInTheListWhenALineIsDeleted) {
  // Add buttons are matched by a leading plus sign, as their full text goes on after it; others
  // must match exactly. Hidden buttons are left out so that the indexes follow what is seen.
  const auto buttons = [](QWidget* parent, const QString& text) {
    QList<QPushButton*> found;
    for (auto* b : parent->findChildren<QPushButton*>())
      if (b->isVisibleTo(parent) && (b->text() == text || (text.startsWith(u'+') && b->text().startsWith(u'+'))))
        found << b;
    return found;
  };
  // Uses the keyboard because the test is about focus: the button has it when pressed and may then
  // be deleted.
  const auto press = [](QPushButton* button) {
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
  };

  HandicapTable handicaps{{"1", 0}, {"2", -0.05}};
  auto* table = handicapTable(handicaps);
  press(buttons(table, u"×"_s)[0]);
  // value() gives null for a missing index, so a missing button shows up as a failed comparison.
  EXPECT_EQ(QApplication::focusWidget(), buttons(table, u"×"_s).value(0));
  press(buttons(table, u"×"_s)[0]);
  EXPECT_TRUE(handicaps.empty());
  // The last row is gone, so the focus goes to the button that adds one.
  EXPECT_EQ(QApplication::focusWidget(), buttons(table, u"+"_s).value(0));

  RuleSet rules = builtIn("trevan-bank");
  rules.catchRules.species.resize(2);
  auto* species = speciesEditor(rules);
  const int firstSpecies = int(rules.catchRules.groups.size());  // the columns' delete buttons come first
  press(buttons(species, u"×"_s)[firstSpecies]);
  EXPECT_EQ(QApplication::focusWidget(), buttons(species, u"×"_s).value(firstSpecies));
  press(buttons(species, u"×"_s)[firstSpecies]);
  EXPECT_TRUE(rules.catchRules.species.empty());
  // Index 0 is the add button of the columns, index 1 that of the species.
  EXPECT_EQ(QApplication::focusWidget(), buttons(species, u"+"_s).value(1)) << "the species' add button";

  QStringList values{u"catchPoints"_s, u"fishCount"_s};
  auto* list = tieBreakerList({u"catchPoints"_s, u"fishCount"_s, u"weight"_s}, values);
  press(buttons(list, u"↓"_s)[0]);
  EXPECT_EQ(values, (QStringList{u"fishCount"_s, u"catchPoints"_s}));
  // The moved line is now the last of two and cannot go further down, so the focus goes to its up
  // arrow, the second one in the list.
  EXPECT_EQ(QApplication::focusWidget(), buttons(list, u"↑"_s).value(1)) << "the moved line's other arrow";
  press(buttons(list, u"×"_s)[0]);
  EXPECT_EQ(QApplication::focusWidget(), buttons(list, u"×"_s).value(0));
  press(buttons(list, u"×"_s)[0]);
  EXPECT_TRUE(values.isEmpty());
  EXPECT_EQ(QApplication::focusWidget(), list->findChild<QComboBox*>());
}

TEST_F(RulesFieldsTest, CalculatorAppliesTheHelperDeduction) {
  struct Case {
    const char* set;
    bool withHelper;
    int helperSteps;  // Down presses on the helper choice
    const char* shown;
  };
  const Case cases[] = {
      {"trevan-disabled", true, 3, "Catch pts: 150 · -9% → Adjusted: 136.5"},
      {"trevan-disabled", true, 0, "Catch pts: 150"},
      {"trevan-disabled", false, 0, "Catch pts: 150"},
      {"trevan-feeder", false, 0, "Catch pts: 5000"},
  };
  for (const auto& c : cases) {
    auto* calculator = new TestCalculator(&language, &window);
    layout->addWidget(calculator);
    calculator->show();
    calculator->setRules(builtIn(c.set), c.withHelper);
    auto* helper = calculator->findChild<ValueCombo*>();
    // The helper choice exists in both cases and is only hidden when no helper applies, so it can
    // be fetched before this is known.
    EXPECT_EQ(helper->isVisibleTo(calculator), c.withHelper);
    helper->setFocus();
    for (int i = 0; i < c.helperSteps; ++i) QTest::keyClick(helper, Qt::Key_Down);
    EXPECT_EQ(calculator->resultText(), QString::fromUtf8(c.shown)) << c.set;
    // Removed before the next case, so the window holds one calculator at a time.
    delete calculator;
  }
}

}  // namespace
}  // namespace kelvora
