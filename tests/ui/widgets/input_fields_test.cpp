// The shared input controls as a user's keys, mouse and wheel reach them: suggestions chosen from
// the list, the wheel over controls without the focus, and typing into date fields.
#include "ui/widgets/input_fields.h"

#include "support/manual_clock.h"
#include "support/ui/input_events.h"
#include "ui/widgets/theme.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace kelvora {
namespace {

using Dates = std::vector<std::optional<QString>>;

// A window whose Enter key would submit a form: counts the Enter presses that reach it.
class FormWindow : public QWidget {
public:
  int submits = 0;

protected:
  // Qt offers a key press to the parent when the focused child leaves it unaccepted. A count here
  // therefore means that a field let Enter through; a field that uses Enter up keeps the count at
  // 0.
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) ++submits;
    QWidget::keyPressEvent(event);
  }
};

TEST(SuggestField, AChosenSuggestionIsEnteredLikeTypedText) {
  // Both ways of choosing must give the same signals and text, so the whole check runs once per
  // way, with a new window, field and lists.
  for (const test::Pick pick : {test::Pick::keys, test::Pick::click}) {
    SCOPED_TRACE(pick == test::Pick::keys ? "keys" : "click");
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new SuggestField(&window);
    layout->addWidget(field);
    field->setSuggestions({QStringLiteral("Jan van Wyk"), QStringLiteral("Koos Nel")});
    QStringList entered;
    QStringList chosen;
    QObject::connect(field, &SuggestField::textEntered, [&](const QString& text) { entered << text; });
    QObject::connect(field, &SuggestField::suggestionChosen, [&](const QString& text) { chosen << text; });
    window.show();
    ASSERT_TRUE(test::chooseSuggestion(field, QStringLiteral("ja"), QStringLiteral("Jan van Wyk"), pick));
    // Typing "ja" reports one text per key, "j" and then "ja". The choice follows as a third text
    // through the same signal, so a listener to textEntered alone still gets the final value.
    EXPECT_EQ(entered, (QStringList{QStringLiteral("j"), QStringLiteral("ja"), QStringLiteral("Jan van Wyk")}));
    EXPECT_EQ(chosen, QStringList{QStringLiteral("Jan van Wyk")});
    EXPECT_EQ(field->text(), QStringLiteral("Jan van Wyk"));
  }
}

// A long page holding one control above a tall filler, as the screens scroll.
struct Page {
  QScrollArea area;
  // Has no parent until setWidget() hands it to the scroll area. The area then owns the content
  // and, through it, the control under test, so nobody else may delete them.
  QWidget* content = new QWidget;
  QVBoxLayout* column = new QVBoxLayout(content);
  QLineEdit* other = new QLineEdit(content);

  explicit Page(QWidget* control) {
    column->addWidget(other);
    column->addWidget(control);
    auto* filler = new QWidget(content);
    // Far taller than the 300 pixels of the area, so the scroll bar has room to move and a turn of
    // the wheel can show on it.
    filler->setMinimumHeight(3000);
    column->addWidget(filler);
    area.setWidget(content);
    // The content now follows the size of the viewport but is not squeezed below its minimum
    // height, which keeps the page scrollable.
    area.setWidgetResizable(true);
    area.resize(400, 300);
    area.show();
    QApplication::setActiveWindow(&area);
    // EXPECT and not ASSERT: a fatal assertion returns from its function, which GoogleTest does
    // not allow in a constructor.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&area));
    QApplication::processEvents();  // the content is laid out at its full height
  }
};

TEST(Wheel, TurnsThePageOverAControlWithoutTheFocusAndTheControlWithIt) {
  test::ManualClock clock;
  struct Case {
    const char* name;
    // The widget comes back without a parent; Page takes it into its content and deletes it with
    // the page at the end of the loop's turn.
    std::function<QWidget*()> make;
    std::function<QString(QWidget*)> value;
    std::function<void(QWidget*)> focus;  // as a click would: a date's day part is the one turned
  };
  const Case cases[] = {
      {"choice",
       [] {
         auto* combo = new ValueCombo;
         combo->setOptions({{QStringLiteral("a"), QStringLiteral("A")},
                            {QStringLiteral("b"), QStringLiteral("B")},
                            {QStringLiteral("c"), QStringLiteral("C")}});
         // The middle of three options, so a turn of the wheel in either direction has another
         // option to go to.
         combo->setCurrentValue(QStringLiteral("b"));
         return combo;
       },
       [](QWidget* w) { return static_cast<ValueCombo*>(w)->currentText(); },
       [](QWidget* w) { w->setFocus(); }},
      {"date",
       [&clock] {
         auto* date = new DateField(clock);
         date->setIsoDate(QStringLiteral("2025-04-12"));
         return date;
       },
       [](QWidget* w) { return static_cast<DateField*>(w)->text(); },
       [](QWidget* w) {
         w->setFocus();
         // A date edit steps the section that is current, so the day is chosen here for the wheel
         // to have something definite to change.
         static_cast<DateField*>(w)->setSelectedSection(QDateTimeEdit::DaySection);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget* control = c.make();
    Page page(control);
    const QString before = c.value(control);
    // Another field takes the focus first, so the control under test is certain to be without it
    // when the wheel turns.
    page.other->setFocus();
    test::turnWheelOver(control);
    EXPECT_EQ(c.value(control), before);
    EXPECT_FALSE(control->hasFocus()) << "the wheel gives such a control no focus";
    EXPECT_GT(page.area.verticalScrollBar()->value(), 0) << "the page scrolls instead";

    // The same turn again, now with the focus. The value of the start still serves for comparison,
    // because the first turn must have left it alone.
    c.focus(control);
    test::turnWheelOver(control);
    EXPECT_NE(c.value(control), before) << "with the focus the wheel is the control's";
  }
}

class DateFieldTyping : public ::testing::Test {
protected:
  DateFieldTyping() {
    auto* layout = new QVBoxLayout(&window);
    // The field is made before the line edit. Qt's focus chain follows the order of creation, so
    // moving on from the date leads to that line edit.
    field = new DateField(clock, &window);
    next = new QLineEdit(&window);
    layout->addWidget(field);
    layout->addWidget(next);
    // Records every date the field reports, oldest first. An element may itself be nullopt, which
    // differs from an empty list, where nothing was reported at all.
    QObject::connect(field, &DateField::isoDateEdited, [this](const auto& iso) { edited.push_back(iso); });
    window.show();
    QApplication::setActiveWindow(&window);
    field->setFocus();
  }

  test::ManualClock clock;  // 2025-04-06
  FormWindow window;
  DateField* field;
  QLineEdit* next;
  Dates edited;
};

TEST_F(DateFieldTyping, ASelectedDateIsReplacedByTyping) {
  field->setIsoDate(QStringLiteral("2026-03-14"));
  // Selects the whole date and not just one section, so the typed text replaces 2026-03-14
  // completely.
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(field, QStringLiteral("2024-05-01"));
  EXPECT_EQ(field->isoDate(), QStringLiteral("2024-05-01"));
  ASSERT_FALSE(edited.empty());
  // Just the last report is compared; what is reported while the old date gives way to the new one
  // is left open.
  EXPECT_EQ(edited.back(), QStringLiteral("2024-05-01"));
}

TEST_F(DateFieldTyping, EnterTakesTheDateAndMovesOnWithoutSubmitting) {
  QTest::keyClicks(field, QStringLiteral("2025-04-06"));
  QTest::keyClick(field, Qt::Key_Return);
  // The whole list is compared: ten typed characters and Enter give a single report. Neither the
  // unfinished date nor Enter adds another.
  EXPECT_EQ(edited, Dates{QStringLiteral("2025-04-06")});
  EXPECT_EQ(window.submits, 0);
  EXPECT_TRUE(next->hasFocus());
}

TEST_F(DateFieldTyping, ADateBegunButNotFinishedLeavesTheFieldEmpty) {
  // Two digits are no more than the start of a year. Leaving the field drops them, without
  // reporting a date or an emptied one.
  QTest::keyClicks(field, QStringLiteral("20"));
  next->setFocus();
  EXPECT_EQ(field->isoDate(), std::nullopt);
  // Trimmed because an empty field may still show blanks.
  EXPECT_EQ(field->text().trimmed(), QString());
  EXPECT_TRUE(edited.empty());
}

TEST_F(DateFieldTyping, PickingTheOfferedDayOfAnEmptyCalendarSetsIt) {
  // Six pixels from the right edge, at half height, lies the arrow that opens the calendar; a
  // click further left would go to the text.
  QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(field->width() - 6, field->height() / 2));
  QCalendarWidget* calendar = field->calendarWidget();
  // The calendar sits in a popup, so its window() is that popup and not the form. The keys below
  // need it open.
  ASSERT_TRUE(calendar->window()->isVisible());
  auto* days = calendar->findChild<QTableView*>();
  ASSERT_NE(days, nullptr);
  // No day has been picked by hand, so Return takes the day the calendar offers, which is the
  // clock's day and not that of the machine.
  QTest::keyClick(days, Qt::Key_Return);
  EXPECT_EQ(edited, Dates{QStringLiteral("2025-04-06")});
  EXPECT_EQ(field->isoDate(), QStringLiteral("2025-04-06"));
}

// Under the theme's font and style sheet the calendar opens tall enough for its six weeks, below
// the field, or above it when the field is at the foot of the screen.
TEST_F(DateFieldTyping, TheCalendarShowsEveryWeekWhole) {
  installInterFont(*qApp);
  const QRect screen = window.screen()->availableGeometry();
  for (const Theme theme : {Theme::light, Theme::dark}) {
    applyTheme(*qApp, theme);
    for (const bool atTheFoot : {false, true}) {
      SCOPED_TRACE(themeName(theme).toStdString() + (atTheFoot ? " at the foot" : " at the top"));
      // At the top there is room for the calendar below the field. At the foot there is none, so
      // it has to open upwards. The frame's height is used so that the title bar counts too.
      window.move(screen.left(),
                  atTheFoot ? screen.bottom() - window.frameGeometry().height() : screen.top());
      QApplication::processEvents();
      // 1 March 2025 is a Saturday. With weeks from Monday the month covers the rows starting 24
      // February and 3, 10, 17, 24 and 31 March, which makes six; weeks from Sunday give six as
      // well.
      field->setIsoDate(QStringLiteral("2025-03-05"));  // a month of six weeks
      QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(field->width() - 6, field->height() / 2));
      QCalendarWidget* calendar = field->calendarWidget();
      QWidget* popup = calendar->window();
      ASSERT_TRUE(popup->isVisible());
      // Lets the popup finish its layout before rows and positions are measured.
      QApplication::processEvents();
      auto* days = calendar->findChild<QTableView*>();
      ASSERT_NE(days, nullptr);
      // Taken from the model, so a row of weekday names, where the calendar has one, is measured
      // like the weeks.
      const int lastRow = days->model()->rowCount() - 1;
      for (int row = 0; row <= lastRow; ++row)
        EXPECT_GE(days->rowHeight(row), days->fontMetrics().height()) << "row " << row;
      // The bottom right cell is the first to be cut when the popup is too small, so it stands for
      // the whole grid.
      const QRect lastDay =
          days->visualRect(days->model()->index(lastRow, days->model()->columnCount() - 1));
      EXPECT_TRUE(days->viewport()->rect().contains(lastDay)) << "last day at " << lastDay.bottom();
      // Mapped to screen coordinates, in which the popup's geometry is given too. Rectangles that
      // do not meet intersect in an empty one of height 0, which passes the check below.
      const QRect fieldOnScreen(field->mapToGlobal(QPoint(0, 0)), field->size());
      // The toolkit lays a calendar below the field over its bottom line.
      EXPECT_LE(popup->geometry().intersected(fieldOnScreen).height(), 1)
          << "calendar " << popup->geometry().top() << "-" << popup->geometry().bottom()
          << ", field " << fieldOnScreen.top() << "-" << fieldOnScreen.bottom();
      // Closed again so that the click of the next turn opens the calendar afresh at the new
      // position.
      popup->hide();
    }
  }
  // The theme belongs to the application and outlives this test, so the dark one must not be left
  // behind.
  applyTheme(*qApp, Theme::light);
}

}  // namespace
}  // namespace kelvora
