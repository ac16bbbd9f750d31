// The shared pieces screens stand on: choices that must not write back, folds that survive a
// rebuild, card columns, the empty date, the segmented choice, and the choice and the field that
// cut a long text.
#include "support/manual_clock.h"
#include "ui/widgets/card.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/fold_section.h"
#include "ui/widgets/input_fields.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace kelvora {
namespace {

// Drives shared input and layout widgets with key and mouse clicks, resizes, help events and
// accessibility actions, then compares what they show with what they report. In the choice, date
// and segmented tests, values set by the program must appear without a signal, while the user's
// values must arrive through one, which a lambda collects in a vector. Tests that send input show
// the widget first and, where keys are sent, give it the focus. The layout tests work with exact
// pixel positions. The pairs below hold a stored value and its label, and serve both the combo and
// the segmented buttons.
const QList<std::pair<QString, QString>> kSexes{{QStringLiteral("M"), QStringLiteral("Male")},
                                                {QStringLiteral("F"), QStringLiteral("Female")}};

TEST(ValueCombo, ShowsAStoredValueMissingFromTheListAndWritesNothingBack) {
  ValueCombo combo;
  std::vector<QString> chosen;
  QObject::connect(&combo, &ValueCombo::valueChosen, [&](const QString& v) { chosen.push_back(v); });
  combo.setOptions(kSexes);
  combo.setCurrentValue(QStringLiteral("X"));
  EXPECT_TRUE(combo.showsMissingValue());
  EXPECT_EQ(combo.currentText(), QStringLiteral("X"));
  EXPECT_EQ(combo.currentValue(), QStringLiteral("X"));

  combo.setOptions({kSexes.front()});  // the list changes under the stored value
  // F was listed a moment ago and is now as absent as X was. With no label left to look up, the
  // stored value itself is shown, so the text is F and not Female.
  combo.setCurrentValue(QStringLiteral("F"));
  EXPECT_EQ(combo.currentText(), QStringLiteral("F"));
  EXPECT_TRUE(chosen.empty()) << "showing a value is no choice";

  combo.show();
  combo.setFocus();
  // With a missing value on show no entry is current, so Down lands on the first one. The signal
  // carries the stored M, not the label Male, and the count of 1 shows that the missing F did not
  // become an entry.
  QTest::keyClick(&combo, Qt::Key_Down);
  EXPECT_EQ(chosen, std::vector<QString>{QStringLiteral("M")});
  EXPECT_FALSE(combo.showsMissingValue());
  EXPECT_EQ(combo.count(), 1);

  // No value at all differs from a missing one: nothing is selected, which Qt reports as index -1.
  combo.setCurrentValue(std::nullopt);
  EXPECT_EQ(combo.currentIndex(), -1);
}

TEST(ElidedCombo, CutsALongChoiceOnlyWhenNarrowAndShowsItWholeInTheTip) {
  ElidedCombo combo;
  combo.addItem(QStringLiteral("KwaZulu-Natal A"));
  // Room for 3 characters is asked for, while the entry has 15. The minimum width therefore cuts
  // it, and the 200 extra pixels below let it show whole.
  combo.fitCharacters(3);
  combo.resize(combo.sizeHint().width() + 200, combo.sizeHint().height());
  combo.show();
  EXPECT_FALSE(combo.isElided());
  combo.resize(combo.minimumSizeHint().width(), combo.height());
  EXPECT_TRUE(combo.isElided());
  // Sending the help event directly avoids waiting for a hover. Both positions name the same
  // point, once within the widget and once on the screen.
  QHelpEvent tip(QEvent::ToolTip, QPoint(4, 4), combo.mapToGlobal(QPoint(4, 4)));
  QApplication::sendEvent(&combo, &tip);
  EXPECT_EQ(QToolTip::text(), QStringLiteral("KwaZulu-Natal A"));
  // The tip's text belongs to the whole application, so it is put away before another test reads
  // it.
  QToolTip::hideText();
}

// A choice asks for the width the toolkit's own size policy would give it, but makes its list (a
// frame, a list and scroll bars) only when the list opens: a page holds hundreds of choices. One
// fitted to its entries needs all of that width, also after the entries change, where the
// toolkit keeps the least width it first gave.
TEST(ElidedCombo, AsksForTheToolkitsWidthAndMakesItsListOnlyWhenOpened) {
  struct Case {
    const char* name;
    void (*fit)(ElidedCombo&);
    void (*toolkit)(QComboBox&);
    // Chooses what the least width is compared with: the toolkit's full hint when true, its own
    // minimum hint when false.
    bool leastIsWanted;
  };
  const Case cases[] = {
      {"entries", [](ElidedCombo& c) { c.fitEntries(); },
       [](QComboBox& c) { c.setSizeAdjustPolicy(QComboBox::AdjustToContents); }, true},
      {"characters", [](ElidedCombo& c) { c.fitCharacters(6); },
       [](QComboBox& c) {
         c.setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
         c.setMinimumContentsLength(6);
       },
       false},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    ElidedCombo combo;
    QComboBox toolkit;
    each.fit(combo);
    each.toolkit(toolkit);
    // The short entry comes first and the hints are read after each addition, so a width
    // remembered from Boland would fail once the longer entry is in.
    for (const char* entry : {"Boland", "KwaZulu-Natal A 14"}) {
      combo.addItem(QString::fromLatin1(entry));
      toolkit.addItem(QString::fromLatin1(entry));
      EXPECT_EQ(combo.sizeHint(), toolkit.sizeHint()) << entry;
      EXPECT_EQ(combo.minimumSizeHint(), each.leastIsWanted ? toolkit.sizeHint() : toolkit.minimumSizeHint())
          << entry;
    }
    combo.show();
    // A style given later, as a page's own style sheet gives it to the choices on it.
    QWidget page;
    combo.setParent(&page);
    page.setStyleSheet(QStringLiteral("QComboBox { padding: 9px; }"));
    toolkit.setStyleSheet(QStringLiteral("QComboBox { padding: 9px; }"));
    EXPECT_EQ(combo.sizeHint(), toolkit.sizeHint());
    // The children are searched instead of calling view(), because QComboBox creates its list when
    // asked for the view and the check would then defeat itself.
    EXPECT_TRUE(combo.findChildren<QAbstractItemView*>().isEmpty());
    // The page is declared after the combo and so is destroyed first, deleting its children. The
    // combo lives on the stack and must be detached before that happens.
    combo.setParent(nullptr);
  }

  ElidedCombo choice;
  choice.fitCharacters(6);
  choice.setListShowsWholeEntries(true);
  choice.addItem(QStringLiteral("Vrystaat Noord 23 met 'n baie lang naam"));
  choice.show();
  // The font changes while no list exists yet, so the list has to pick it up when showPopup()
  // creates it.
  QFont bold = choice.font();
  bold.setBold(true);
  choice.setFont(bold);
  EXPECT_TRUE(choice.findChildren<QAbstractItemView*>().isEmpty());
  choice.showPopup();
  // The list may be wider than the choice itself: the field is fitted to 6 characters, but the
  // list must hold its widest entry uncut.
  EXPECT_GE(choice.view()->width(), choice.view()->sizeHintForColumn(0));
  EXPECT_EQ(choice.view()->textElideMode(), Qt::ElideNone);
  EXPECT_TRUE(choice.view()->font().bold()) << "the list takes the font the choice had meanwhile";
  choice.hidePopup();
}

// A name too long for its field shows cut with an ellipsis, whole in the tip; typing in the field
// shows the text itself.
TEST(ElidedLineEdit, CutsALongTextOnlyWhileNobodyTypesInIt) {
  ElidedLineEdit field;
  field.setText(QStringLiteral("Pieter van der Merwe"));
  // The measured text plus 60 pixels leaves room for the frame and margins, so nothing needs
  // cutting at this width.
  field.resize(field.fontMetrics().horizontalAdvance(field.text()) + 60, field.sizeHint().height());
  field.show();
  EXPECT_FALSE(field.isElided());
  field.resize(90, field.height());
  EXPECT_TRUE(field.isElided());
  QHelpEvent tip(QEvent::ToolTip, QPoint(4, 4), field.mapToGlobal(QPoint(4, 4)));
  QApplication::sendEvent(&field, &tip);
  EXPECT_EQ(QToolTip::text(), QStringLiteral("Pieter van der Merwe"));
  QToolTip::hideText();
  field.activateWindow();
  field.setFocus();
  // The focus takes effect once the window is active. The width is still 90 here, so the focus
  // alone must bring back the uncut text.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&field));
  EXPECT_FALSE(field.isElided());
}

TEST(FoldSection, KeepsItsStateWhenTheBodyIsReplacedOrTheSectionRebuilt) {
  // Declared before the sections, so it outlives those that are given its address.
  FoldMemory memory;
  auto section = std::make_unique<FoldSection>(&memory, QStringLiteral("medals"), false);
  section->setBody(new QLabel(QStringLiteral("first")));
  section->show();
  EXPECT_FALSE(section->body()->isVisible());
  QTest::mouseClick(section->summaryButton(), Qt::LeftButton);
  EXPECT_TRUE(section->isOpen());
  // Qt does not show a child by itself when it joins a parent already on screen, so an open
  // section has to make its new body visible.
  section->setBody(new QLabel(QStringLiteral("reloaded")));
  EXPECT_TRUE(section->body()->isVisible());

  // The new section is built before the assignment destroys the old one. The open state must
  // therefore be in the memory since the click, not saved on destruction; the false passed here is
  // merely the default for a key not yet remembered.
  section = std::make_unique<FoldSection>(&memory, QStringLiteral("medals"), false);
  EXPECT_TRUE(section->isOpen()) << "a rebuilt section opens as it was left";
  EXPECT_FALSE(FoldSection(&memory, QStringLiteral("other"), false).isOpen());
}

TEST(CardColumnsLayout, FitsAsManyColumnsAsTheMinimumWidthAllows) {
  // The same 976 pixels give one, two or four columns depending on the minimum, and a width of 300
  // still gives one.
  const struct {
    int minimum;
    int width;
    int columns;
  } cases[] = {
      {CardColumnsLayout::kNormal, 976, 2}, {CardColumnsLayout::kNormal, 1232, 3},
      {CardColumnsLayout::kNormal, 300, 1}, {CardColumnsLayout::kTeams, 976, 1},
      {CardColumnsLayout::kTeams, 1232, 2}, {CardColumnsLayout::kNarrow, 976, 4},
  };
  for (const auto& c : cases) {
    CardColumnsLayout layout(c.minimum);
    EXPECT_EQ(layout.columnsFor(c.width), c.columns) << c.minimum << " in " << c.width;
  }

  QWidget page;
  auto* layout = new CardColumnsLayout(CardColumnsLayout::kNormal, &page);
  std::vector<Card*> cards;
  for (int i = 0; i < 3; ++i) {
    cards.push_back(new Card);
    // The labels hold 0, 40 and 80 characters, so the cards want different widths and the equal
    // columns checked below cannot come from equal contents.
    cards.back()->body()->addWidget(new QLabel(QString(i * 40, QLatin1Char('x'))));
    layout->addWidget(cards.back());
  }
  // The second card is taller than its neighbour.
  cards[1]->body()->addWidget(new QLabel(QStringLiteral("a second line")));
  page.resize(976, 600);
  page.show();
  // Lays the cards out now instead of waiting for the event loop, so the geometry can be read at
  // once.
  layout->activate();
  EXPECT_EQ(cards[0]->width(), cards[1]->width());
  EXPECT_EQ(cards[0]->geometry().top(), cards[1]->geometry().top());
  EXPECT_LT(cards[0]->height(), cards[1]->height()) << "a card is not stretched to its neighbour";
  EXPECT_EQ(cards[2]->geometry().left(), 0) << "the third card starts the next row";
  // QRect's bottom is the last pixel inside, so 1 is added to step past it, then 14 for the gap.
  // The row ends at its tallest card, the second, although the third sits under the first.
  EXPECT_EQ(cards[2]->geometry().top(), cards[1]->geometry().bottom() + 1 + 14);
  // The right edge is inclusive too: columns that fill 976 pixels end at 975.
  EXPECT_EQ(cards[1]->geometry().right(), 975);
}

TEST(FlowLayout, WrapsARowOfControlsThatDoesNotFit) {
  QWidget toolbar;
  auto* layout = new FlowLayout(&toolbar, 12);
  std::vector<QPushButton*> buttons;
  for (int i = 0; i < 4; ++i) {
    buttons.push_back(new QPushButton(QStringLiteral("Knoppie met teks %1").arg(i)));
    buttons.back()->setFixedWidth(150);
    layout->addWidget(buttons.back());
  }
  toolbar.resize(330, layout->heightForWidth(330));
  toolbar.show();
  layout->activate();
  // Two buttons take 150 + 12 + 150 = 312 of the 330 pixels, and a third would need 474, so it
  // wraps. The second starts at 150 + 12 = 162.
  EXPECT_EQ(buttons[1]->x(), 162);
  EXPECT_EQ(buttons[2]->x(), 0);
  EXPECT_GT(buttons[2]->y(), buttons[0]->y());
  // All four need 4 * 150 + 3 * 12 = 636 pixels, so 700 holds them in one row, as high as one
  // button.
  EXPECT_EQ(layout->heightForWidth(700), buttons[0]->sizeHint().height());
}

TEST(DateField, MayBeEmptyAndTellsOnlyTheUsersChanges) {
  test::ManualClock clock;
  DateField field(clock);
  std::vector<std::optional<QString>> edited;
  QObject::connect(&field, &DateField::isoDateEdited, [&](const auto& iso) { edited.push_back(iso); });
  field.setIsoDate(QStringLiteral("2026-03-14"));
  EXPECT_EQ(field.isoDate(), QStringLiteral("2026-03-14"));
  field.setIsoDate(std::nullopt);
  EXPECT_EQ(field.isoDate(), std::nullopt);
  EXPECT_EQ(field.text().trimmed(), QString());
  // Text that is no date empties the field instead of leaving the previous value, and like the
  // other calls from the program it sends no signal.
  field.setIsoDate(QStringLiteral("not a date"));
  EXPECT_EQ(field.isoDate(), std::nullopt);
  EXPECT_TRUE(edited.empty());

  field.setIsoDate(QStringLiteral("2026-03-14"));
  field.show();
  field.setFocus();
  QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
  // The whole text must be selected, or Delete would act on just a part of the date.
  field.selectAll();
  QTest::keyClick(&field, Qt::Key_Delete);
  EXPECT_EQ(field.isoDate(), std::nullopt);
  // Exactly one report, holding no value: the date set by the program just before adds none, and
  // clearing counts as a single change.
  EXPECT_EQ(edited, (std::vector<std::optional<QString>>{std::nullopt}));
}

TEST(DateField, TypingIntoAnEmptyFieldGivesTheDateTyped) {
  // Besides full dates, the cases cover single digits, which come back padded (2031-1-5 as
  // 2031-01-05), and eight digits without separators, split as year, month and day.
  const struct {
    const char* typed;
    const char* date;
  } cases[] = {{"2025-04-12", "2025-04-12"}, {"1999-12-31", "1999-12-31"},
               {"2031-1-5", "2031-01-05"},   {"20250412", "2025-04-12"},
               // The clock's today: the field starts from it, and the typed date must still count.
               {"2025-04-06", "2025-04-06"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    test::ManualClock clock;
    DateField field(clock);
    std::vector<std::optional<QString>> edited;
    QObject::connect(&field, &DateField::isoDateEdited, [&](const auto& iso) { edited.push_back(iso); });
    field.show();
    field.setFocus();
    QTest::keyClicks(&field, QString::fromLatin1(c.typed));
    EXPECT_EQ(field.isoDate(), QString::fromLatin1(c.date));
    // Stops here when nothing was reported, since back() on an empty vector is undefined.
    ASSERT_FALSE(edited.empty());
    // Just the last report is compared, as the keys arrive one by one and dates on the way to the
    // full one may be reported too.
    EXPECT_EQ(edited.back(), QString::fromLatin1(c.date));
  }
}

// The calendar of an empty field opens at the clock's today, or at the first day of its range,
// without choosing it; a filled field's opens at its own date. A last day offers none before the
// first.
TEST(DateField, TheCalendarOpensAtAUsefulDay) {
  const struct {
    const char* name;
    std::optional<QString> own;
    std::optional<QString> first;
    QDate opensAt;
    QDate earliest;
  } cases[] = {
      {"empty", std::nullopt, std::nullopt, QDate(2025, 4, 6), QDate(1753, 1, 1)},
      {"empty after a first day", std::nullopt, QStringLiteral("2025-05-10"), QDate(2025, 5, 10), QDate(2025, 5, 10)},
      {"filled", QStringLiteral("2025-06-01"), QStringLiteral("2025-05-10"), QDate(2025, 6, 1), QDate(2025, 5, 10)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::ManualClock clock;  // 2025-04-06
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new DateField(clock, &window);
    auto* field = new DateField(clock, &window);
    layout->addWidget(first);
    layout->addWidget(field);
    // The link is made while the first field is still empty and its date is set afterwards, so the
    // range must follow that field's later value.
    field->setRangeStart(first);
    field->setIsoDate(c.own);
    first->setIsoDate(c.first);
    std::vector<std::optional<QString>> edited;
    QObject::connect(field, &DateField::isoDateEdited, [&](const auto& iso) { edited.push_back(iso); });
    window.show();
    QApplication::setActiveWindow(&window);
    // The drop-down button at the field's right end.
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(field->width() - 6, field->height() / 2));
    QWidget* popup = field->calendarWidget()->window();
    // If the click missed the drop-down button, the checks below would say nothing about opening,
    // so the test stops.
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(field->calendarWidget()->selectedDate(), c.opensAt);
    EXPECT_EQ(field->calendarWidget()->minimumDate(), c.earliest);
    // In the empty cases the calendar highlights a day, such as 2025-04-06, while the field still
    // has no date.
    EXPECT_EQ(field->isoDate(), c.own);
    EXPECT_TRUE(edited.empty());
    // An open popup takes the mouse input, so it is closed before the next case clicks in a new
    // window.
    popup->hide();
  }
}

// Sex choices with M chosen, shown, and what the user chose.
class SegmentedButtonsTest : public ::testing::Test {
protected:
  SegmentedButtonsTest() {
    // Connected before the options and the value are set, so a signal sent by either would land in
    // the vector and break the exact comparisons in the tests.
    QObject::connect(&buttons, &SegmentedButtons::valueChosen, [this](const QString& v) { chosen.push_back(v); });
    buttons.setOptions(kSexes);
    buttons.setCurrentValue(QStringLiteral("M"));
    buttons.show();
  }
  SegmentedButtons buttons;
  std::vector<QString> chosen;
};

TEST_F(SegmentedButtonsTest, MarksTheChosenButtonActive) {
  QTest::mouseClick(buttons.button(QStringLiteral("F")), Qt::LeftButton);
  EXPECT_EQ(chosen, std::vector<QString>{QStringLiteral("F")});
  // The mark is a property kept beside the button's checked state, so both are tested, and M must
  // lose the mark as F gains it.
  EXPECT_TRUE(buttons.button(QStringLiteral("F"))->property("active").toBool());
  EXPECT_FALSE(buttons.button(QStringLiteral("M"))->property("active").toBool());
  EXPECT_TRUE(buttons.button(QStringLiteral("F"))->isChecked());
}

// A screen reader toggles rather than clicks: the choice follows, the chosen one stays chosen,
// and what the program shows is nobody's choice.
TEST_F(SegmentedButtonsTest, AScreenReadersToggleChoosesAsAClickDoes) {
  const auto toggle = [&](const char* value) {
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(buttons.button(QLatin1String(value)));
    // A failed assertion leaves this lambda, not the test, but it does keep the toggle from being
    // sent to a button that cannot take it.
    ASSERT_TRUE(node->state().checkable);
    node->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  };
  toggle("F");
  EXPECT_EQ(chosen, std::vector<QString>{QStringLiteral("F")});
  EXPECT_EQ(buttons.currentValue(), QStringLiteral("F"));
  EXPECT_TRUE(buttons.button(QStringLiteral("F"))->property("active").toBool());
  EXPECT_FALSE(buttons.button(QStringLiteral("M"))->isChecked());
  // Toggling a checked button would normally uncheck it; here F must stay checked and no second
  // choice may be reported.
  toggle("F");
  EXPECT_TRUE(buttons.button(QStringLiteral("F"))->isChecked()) << "the chosen one cannot be let go";
  buttons.setCurrentValue(QStringLiteral("M"));
  // A value without a button leaves M unchecked instead of keeping the last choice. The final
  // count of 1 is the first toggle alone: the second toggle and both calls from the program add
  // nothing.
  buttons.setCurrentValue(QStringLiteral("none offered"));
  EXPECT_FALSE(buttons.button(QStringLiteral("M"))->isChecked());
  EXPECT_EQ(chosen.size(), 1u);
}

}  // namespace
}  // namespace kelvora
