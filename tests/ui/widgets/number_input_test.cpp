// The number field driven with real key and mouse events: what typing passes on, what is marked,
// and what the field shows while typed in and after it is left.
#include "ui/widgets/number_input.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace kelvora {
namespace {

// The defaults describe the plain field. The first three are passed to setters; emptyIsNull
// instead decides which class make() creates.
struct Settings {
  bool integer = false;
  bool negative = false;
  bool showZero = false;
  bool emptyIsNull = false;
};

// A window holding the field under test and a second field to leave it for.
class NumberInputTest : public ::testing::Test {
protected:
  // The initialisers need the window, which is why it is declared before the layout and the second
  // field.
  NumberInputTest() : layout(new QVBoxLayout(&window)), other(new QLineEdit(&window)) {
    layout->addWidget(other);
    window.show();
    QApplication::setActiveWindow(&window);
  }

  // Returns the common base class. Tests that cast the result down rely on the choice made here:
  // OptionalNumberInput when emptyIsNull is set, NumberInput otherwise.
  NumberField* make(const Settings& s, std::optional<double> start) {
    NumberField* field = nullptr;
    if (s.emptyIsNull) {
      auto* input = new OptionalNumberInput(&window);
      // The start value is set before the signal is connected, so it can't end up among the values
      // passed on.
      input->setValue(start);
      QObject::connect(input, &OptionalNumberInput::valueEdited, [this](std::optional<double> v) { passed.push_back(v); });
      field = input;
    } else {
      auto* input = new NumberInput(&window);
      // A plain number has no empty state, so a missing start value becomes 0.
      input->setValue(start.value_or(0));
      QObject::connect(input, &NumberInput::valueEdited, [this](double v) { passed.push_back(v); });
      field = input;
    }
    field->setInteger(s.integer);
    field->setNegative(s.negative);
    field->setShowZero(s.showZero);
    layout->addWidget(field);
    // A child added to a window that is already visible starts hidden; showing it here makes it
    // clickable at once.
    field->show();
    return field;
  }

  // Clicks into the field as a user does; the click selects the whole text.
  static void enter(NumberField* field) {
    QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
    // A failed ASSERT leaves this helper and not the calling test, which goes on with its next
    // statement.
    ASSERT_TRUE(field->hasFocus());
  }

  // Takes the focus away by a real click on the second field, which is what makes the field under
  // test put its text in order.
  void leave() {
    QTest::mouseClick(other, Qt::LeftButton);
    ASSERT_TRUE(other->hasFocus());
  }

  QWidget window;
  QVBoxLayout* layout;
  QLineEdit* other;
  // Serves both kinds of field. An element without a value means "no value" was passed on; an
  // empty list means nothing was.
  std::vector<std::optional<double>> passed;
};

TEST_F(NumberInputTest, TypingPassesOnOnlyWhatReadsAsANumber) {
  const struct Case {
    const char* name;
    Settings settings;
    std::optional<double> start;
    const char* typed;
    std::optional<double> last;  // the last value passed on; nullopt: nothing passed on
    // Tells the two meanings of an empty last value apart: clearing an optional field passes on
    // "no value", while typing "abc" passes on nothing.
    bool passedAny;
    bool invalid;
    const char* shownAfterLeaving;
  } cases[] = {
      {"a comma is a decimal sign", {}, 0, "12,5", 12.5, true, false, "12.5"},
      {"a point is one too", {}, 0, "0.125", 0.125, true, false, "0.125"},
      {"two points are not a number", {}, 4, "1.2.3", 1.2, true, true, "1.2"},
      {"a minus sign is refused by default", {}, 4, "-3", std::nullopt, false, true, "4"},
      {"negative numbers where allowed", {.negative = true}, 4, "-3", -3, true, false, "-3"},
      {"a fraction where whole numbers are asked", {.integer = true}, 4, "2.5", 2, true, true, "2"},
      {"a whole number where whole numbers are asked", {.integer = true}, 4, "25", 25, true, false, "25"},
      {"letters are not a number", {}, 4, "abc", std::nullopt, false, true, "4"},
      {"clearing gives 0, shown empty", {}, 7, "", 0, true, false, ""},
      {"clearing gives 0, shown as 0", {.showZero = true}, 7, "", 0, true, false, "0"},
      {"clearing gives no value", {.emptyIsNull = true}, 7, "", std::nullopt, true, false, ""},
      {"a typed 0 is a value there", {.emptyIsNull = true}, std::nullopt, "0", 0, true, false, "0"},
  };
  // Take "1.2.3" typed over 4: the text reads as a number up to "1.2", so 1.2 is the last value
  // passed on. The second point marks the field, the text stays as typed, and leaving shows 1.2
  // again. With whole numbers, "2.5" stops at 2 in the same way.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The list is shared by all cases, so values of the previous field must go first.
    passed.clear();
    NumberField* field = make(c.settings, c.start);
    enter(field);
    // The rows depend on this: the first key replaces the start value, so "25" typed over 4 gives
    // 25 and not 425.
    EXPECT_EQ(field->selectedText(), field->text()) << "taking the focus selects all";
    if (*c.typed) {
      QTest::keyClicks(field, QString::fromLatin1(c.typed));
    } else {
      // With everything selected, one Backspace clears the field. An empty typed text in the table
      // stands for this.
      QTest::keyClick(field, Qt::Key_Backspace);
    }
    EXPECT_EQ(field->text(), QString::fromLatin1(c.typed)) << "the typed text stays while typing";
    EXPECT_EQ(field->isInvalid(), c.invalid);
    EXPECT_EQ(field->property("invalid").toBool(), c.invalid);
    EXPECT_EQ(!passed.empty(), c.passedAny);
    // The check above does not stop the test, and back() on an empty list is undefined, so the
    // list is tested again.
    if (c.passedAny && !passed.empty()) {
      EXPECT_EQ(passed.back(), c.last);
    }
    leave();
    EXPECT_EQ(field->text(), QString::fromLatin1(c.shownAfterLeaving));
    EXPECT_FALSE(field->isInvalid()) << "leaving puts back the value and its unmarked look";
    // Deleting the field also takes it out of the window and layout, so the next case starts with
    // the second field alone.
    delete field;
  }
}

TEST_F(NumberInputTest, AChangeFromElsewhereWaitsUntilTheFieldIsLeft) {
  // The cast holds because default settings make a NumberInput.
  auto* field = static_cast<NumberInput*>(make({}, 3));
  EXPECT_EQ(field->text(), QStringLiteral("3"));
  field->setValue(0.125);
  EXPECT_EQ(field->text(), QStringLiteral("0.125")) << "without the focus the text follows the value";

  enter(field);
  QTest::keyClicks(field, QStringLiteral("12,"));
  // The new value arrives in the middle of typing. The text "12," has to stay until the field is
  // left, and then the 8 set from outside wins over the typed 12.
  field->setValue(8);
  EXPECT_EQ(field->text(), QStringLiteral("12,"));
  leave();
  EXPECT_EQ(field->text(), QStringLiteral("8"));
  EXPECT_EQ(field->value(), 8);
}

// Focus given without a focus-in event (by a screen reader, or by code while the window is not
// active) is still focus: the value the screen shows back must not rewrite what is being typed.
TEST_F(NumberInputTest, FocusGivenWithoutAFocusInEventKeepsTheTypedText) {
  auto* field = static_cast<NumberInput*>(make({}, 0));
  // Hands every passed value straight back, as a screen does. After "5,80" the value is 5.8;
  // writing that back at once would cut the typed text to "5.8".
  QObject::connect(field, &NumberInput::valueEdited, field, [field](double v) { field->setValue(v); });
  QApplication::setActiveWindow(nullptr);
  field->setFocus(Qt::OtherFocusReason);
  // The field is its window's focus widget, but hasFocus() stays false while the window is
  // inactive. QTest sends the keys to the field directly, so typing works all the same.
  ASSERT_FALSE(field->hasFocus());
  QTest::keyClicks(field, QStringLiteral("5,80"));
  EXPECT_EQ(field->text(), QStringLiteral("5,80"));
  ASSERT_FALSE(passed.empty());
  EXPECT_EQ(passed.back(), 5.8);
  // Active again before leaving, since the second field could not take the focus in an inactive
  // window.
  QApplication::setActiveWindow(&window);
  leave();
  EXPECT_EQ(field->text(), QStringLiteral("5.8"));
}

TEST_F(NumberInputTest, IsRightAlignedAndNamedByItsLabel) {
  NumberField* field = make({}, 1);
  field->setLabel(QStringLiteral("Gewig"));
  EXPECT_EQ(field->accessibleName(), QStringLiteral("Gewig"));
  EXPECT_TRUE(field->alignment() & Qt::AlignRight);
}

TEST_F(NumberInputTest, StepsWithinItsBoundsAndMarksAValueBeyondThem) {
  NumberField* plain = make({}, 7);
  enter(plain);
  QTest::keyClick(plain, Qt::Key_Up);
  EXPECT_EQ(plain->text(), QStringLiteral("7")) << "a field without a step does not step";

  auto* mark = static_cast<OptionalNumberInput*>(make({.emptyIsNull = true}, std::nullopt));
  mark->setBounds(0, 20, 0.1);
  enter(mark);
  QTest::keyClick(mark, Qt::Key_Up);
  // Stepping up from an empty field lands on the lower bound 0 itself, not on 0 plus the step.
  EXPECT_EQ(passed.back(), std::optional<double>(0)) << "from nothing to the lowest value";
  QTest::keyClicks(mark, QStringLiteral("19.95"));
  // 19.95 plus the step of 0.1 would be 20.05, so the step stops at the upper bound 20. Reaching
  // the bound is not yet beyond it.
  QTest::keyClick(mark, Qt::Key_Up);
  EXPECT_EQ(passed.back(), std::optional<double>(20));
  EXPECT_FALSE(mark->property("overLimit").toBool());
  mark->selectAll();
  QTest::keyClicks(mark, QStringLiteral("25"));
  // The bounds limit stepping, not typing: 25 is passed on unchanged and merely marked.
  EXPECT_EQ(passed.back(), std::optional<double>(25)) << "typed beyond the bounds: passed on as it stands";
  EXPECT_TRUE(mark->property("overLimit").toBool());
  leave();
  mark->setValue(10);
  EXPECT_FALSE(mark->property("overLimit").toBool());
  // The value 10 lies within 0 to 20, so the mark now comes from the flag alone.
  mark->setFlagged(true);
  EXPECT_TRUE(mark->property("overLimit").toBool()) << "the screen's own limit looks the same";
}

TEST_F(NumberInputTest, AWideValueAsksForRoomAndKeepsItsPlainText) {
  NumberField* small = make({}, 12);
  NumberField* large = make({}, 1e9);
  // Ten digits are written out in full, not as 1e+9; the size hint has to make the room for them.
  EXPECT_EQ(large->text(), QStringLiteral("1000000000"));
  EXPECT_GT(large->sizeHint().width(), small->sizeHint().width());
  EXPECT_GE(large->sizeHint().width(), large->fontMetrics().horizontalAdvance(large->text()));
}

TEST(NumberDisplay, AValueWiderThanItsRoomIsWrittenShorterNeverCut) {
  const QFontMetrics metrics(QApplication::font());
  // Measures the room in the font actually in use, so the expected texts hold whatever font the
  // machine has.
  const auto width = [&](const char* text) { return metrics.horizontalAdvance(QString::fromLatin1(text)); };
  const struct Case {
    double value;
    const char* plain;
    int room;
    const char* shown;
  } cases[] = {
      {1e9, "1000000000", width("1000000000"), "1000000000"},
      {1e9, "1000000000", width("10000"), "1e+9"},
      {1234567890, "1234567890", width("1.23e+9"), "1.23e+9"},
      {1234567890, "1234567890", 0, "1e+9"},  // no room at all: still a number
      {0.000123456789, "0.000123456789", width("1.2346e-4"), "1.2346e-4"},
  };
  // The text keeps as many digits as fit. 1234567890 in the room of "1.23e+9" keeps three, and
  // 0.000123456789 in the room of "1.2346e-4" is rounded to five. With no room at all one digit
  // remains, so the result is still a number.
  for (const Case& c : cases)
    EXPECT_EQ(fittingNumberText(c.value, QString::fromLatin1(c.plain), metrics, c.room), QString::fromLatin1(c.shown))
        << c.plain << " in " << c.room;
}

}  // namespace
}  // namespace kelvora
