// Qt's own widgets in the interface language: the file chooser, the calendar popup, the menus of
// text fields, date fields and scroll bars, and standard buttons; a switch reaches them at once.
// Pictures of each, in both languages and themes, go to gallery/ to be looked at.
#include "ui/texts/toolkit_language.h"
#include "data/host/chooser_folders.h"
#include "data/host/key_value_storage.h"
#include "support/manual_clock.h"
#include "support/ui/screen_pictures.h"
#include "support/ui/toolkit_words.h"
#include "ui/texts/language.h"
#include "ui/texts/text_catalogue.h"
#include "ui/widgets/input_fields.h"
#include "ui/widgets/open_dialog.h"
#include "ui/widgets/theme.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kelvora {
namespace {

// Returns the first visible top-level widget of type T, or null when there is none. Qt's list
// holds hidden windows too, so without the visibility check a closed one could be returned.
template <typename T>
T* shownWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* found = qobject_cast<T*>(widget); found && found->isVisible()) return found;
  }
  return nullptr;
}

// Handling one event can post further ones, so a single pass may not reach the end of the chain.
// The fixed count of 20 ends even when events keep coming, but nothing here waits for a timer with
// a longer delay.
void settle() {
  for (int pass = 0; pass < 20; ++pass) QApplication::processEvents();
}

// Right-clicks the widget and hands the menu that opens to `look` before closing it, whether the
// widget pops the menu up or waits in it.
bool withContextMenu(QWidget& widget, const std::function<void(QMenu&)>& look) {
  bool seen = false;
  // Set up before the event is sent: a menu run with exec() blocks inside sendEvent, and the timer
  // then fires in the menu's own loop. For a menu that is only popped up, sendEvent returns and
  // the timer fires in settle().
  QTimer::singleShot(0, &widget, [&] {
    if (QMenu* menu = shownWindow<QMenu>()) {
      seen = true;
      look(*menu);
      // A menu run with exec() holds up sendEvent until it closes.
      menu->close();
    }
  });
  // The event needs the same point in widget and in screen coordinates; a scroll bar of 16 by 300
  // is clicked at (8, 150).
  const QPoint at(widget.width() / 2, widget.height() / 2);
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget.mapToGlobal(at));
  QCoreApplication::sendEvent(&widget, &event);
  settle();
  return seen;
}

// Drops the ampersands that mark shortcut keys, so that "&Open" would compare as "Open".
QString plain(TextKey key, Language lang) {
  return catalogueText(key, lang).remove(QLatin1Char('&'));
}

// The order of the members matters: `folders` takes its paths from `folder`, and `language` calls
// into `toolkit`, so each is declared after what it uses and destroyed before it.
class ToolkitLanguageTest : public ::testing::Test {
 protected:
  ToolkitLanguageTest() {
    QFile workbook(folder.filePath(QStringLiteral("Vaal 2025.xlsx")));
    workbook.open(QIODevice::WriteOnly);
  }
  // The theme is set on the application, which outlives the test; the picture test ends in the
  // dark one.
  ~ToolkitLanguageTest() override { applyTheme(*qApp, Theme::light); }

  // The open chooser for workbooks, shown and loaded; closed by the caller.
  QFileDialog* openChooser() {
    chooser.open({QStringLiteral("Excel"), {QStringLiteral("xlsx")}},
                 [](std::optional<QString>) {});
    settle();
    return shownWindow<QFileDialog>();
  }

  // The date field's calendar popup, opened by a click on its arrow, at December 2025.
  QWidget* openCalendar(DateField& field) {
    // A fixed date makes the month's name known to the callers, whatever day the test runs on.
    field.setIsoDate(QStringLiteral("2025-12-03"));
    field.show();
    settle();
    // The arrow sits at the right edge, so the click lands 6 pixels in from it, at half height.
    // The field must be shown and laid out first for its width to be the real one.
    QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(field.width() - 6, field.height() / 2));
    settle();
    auto* calendar = field.findChild<QCalendarWidget*>();
    // The calendar can exist without being open, so its window must be visible to count. The
    // window is returned, not the calendar, so that callers search and close the whole popup.
    return calendar && calendar->window()->isVisible() ? calendar->window() : nullptr;
  }

  void expectNoQtEnglish(QWidget& window, const char* what) {
    const QStringList texts = test::toolkitTexts(window);
    // Without this check a window in which no texts were found would pass the next one.
    EXPECT_FALSE(texts.isEmpty()) << what;
    EXPECT_EQ(test::qtEnglishLeft(window), QStringList()) << what;
  }

  QTemporaryDir folder;
  MemoryKeyValueStorage storage;
  ChooserFolders folders{storage, {folder.path(), folder.path()}};
  NativeOpenDialog chooser{folders, [] { return nullptr; }};
  test::ManualClock clock;
  ToolkitLanguage toolkit{*qApp};
  LanguageProvider language{storage, [this](Language lang) { toolkit.apply(lang); }};
};

TEST_F(ToolkitLanguageTest, AfrikaansLeavesNoneOfQtsEnglishInItsOwnWidgets) {
  // The storage starts empty, so this is the language used when none was chosen; the checks below
  // rely on it.
  ASSERT_EQ(language.lang(), Language::af);

  QFileDialog* dialog = openChooser();
  ASSERT_NE(dialog, nullptr);
  expectNoQtEnglish(*dialog, "file chooser");
  const QStringList chooserTexts = test::toolkitTexts(*dialog);
  // Looks for the label without its last character; the switch test compares the label's whole
  // text.
  EXPECT_TRUE(chooserTexts.contains(plain(TextKey::qtLookIn, Language::af).chopped(1)));
  EXPECT_TRUE(chooserTexts.contains(plain(TextKey::qtOpenKey, Language::af)));
  dialog->reject();

  DateField date(clock);
  QWidget* calendar = openCalendar(date);
  ASSERT_NE(calendar, nullptr);
  expectNoQtEnglish(*calendar, "calendar popup");
  EXPECT_TRUE(test::toolkitTexts(*calendar).contains(QStringLiteral("Desember")));
  calendar->close();

  QLineEdit text;
  text.setText(QStringLiteral("Vaaldam"));
  text.show();
  QDateEdit plainDate;
  plainDate.show();
  QScrollBar scroll(Qt::Vertical);
  scroll.resize(16, 300);
  scroll.show();
  for (QWidget* owner : std::initializer_list<QWidget*>{&text, &plainDate, &scroll}) {
    const bool opened = withContextMenu(
        *owner, [&](QMenu& menu) { expectNoQtEnglish(menu, owner->metaObject()->className()); });
    EXPECT_TRUE(opened) << owner->metaObject()->className();
  }

  QMessageBox question;
  question.setText(QStringLiteral("Vaal 2025.pdf"));
  // One box carries 17 standard buttons at once, so a single search covers their texts.
  question.setStandardButtons(QMessageBox::Save | QMessageBox::SaveAll | QMessageBox::Open |
                              QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No |
                              QMessageBox::NoToAll | QMessageBox::Abort | QMessageBox::Retry |
                              QMessageBox::Ignore | QMessageBox::Close | QMessageBox::Cancel |
                              QMessageBox::Discard | QMessageBox::Help | QMessageBox::Apply |
                              QMessageBox::Reset | QMessageBox::RestoreDefaults);
  // A detailed text makes the box add its button for showing the details, whose label is Qt's as
  // well.
  question.setDetailedText(QStringLiteral("-"));
  // open() returns at once, whereas exec() would block the test until someone answered.
  question.open();
  settle();
  expectNoQtEnglish(question, "standard buttons");
  question.close();
}

// Both windows stay open through the two switches and their labels are looked up only once, so the
// checks prove that existing widgets change their texts, not that new ones are built with the
// right texts.
TEST_F(ToolkitLanguageTest, OpenWidgetsFollowASwitchAndEnglishStaysQtsOwn) {
  QFileDialog* dialog = openChooser();
  ASSERT_NE(dialog, nullptr);
  DateField date(clock);
  QWidget* calendar = openCalendar(date);
  ASSERT_NE(calendar, nullptr);
  // This name and "lookInLabel" are given by Qt's own code; if one changes, the assertion stops
  // the test before a null pointer is used.
  auto* month = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
  ASSERT_NE(month, nullptr);
  auto* lookInLabel = dialog->findChild<QLabel*>(QStringLiteral("lookInLabel"));
  ASSERT_NE(lookInLabel, nullptr);
  const auto lookIn = [&] { return lookInLabel->text(); };

  language.setLang(Language::en);
  settle();
  EXPECT_EQ(lookIn(), QStringLiteral("Look in:"));
  EXPECT_EQ(month->text(), QStringLiteral("December"));
  // The default locale must follow the language as well, with South Africa as the region in both.
  EXPECT_EQ(QLocale().name(), QStringLiteral("en_ZA"));

  language.setLang(Language::af);
  settle();
  EXPECT_EQ(lookIn(), catalogueText(TextKey::qtLookIn, Language::af));
  EXPECT_EQ(month->text(), QStringLiteral("Desember"));
  EXPECT_EQ(QLocale().name(), QStringLiteral("af_ZA"));
  calendar->close();
  dialog->reject();
}

// Two themes by two languages make four rounds of three pictures, twelve in all. The suffix
// carries both the language and the theme, so no round overwrites another's pictures.
TEST_F(ToolkitLanguageTest, PicturesInBothLanguagesAndThemes) {
  for (const Theme theme : {Theme::light, Theme::dark}) {
    applyTheme(*qApp, theme);
    for (const Language lang : {Language::af, Language::en}) {
      language.setLang(lang);
      const QString suffix =
          QLatin1Char('_') + languageCode(lang) + QLatin1Char('_') + themeName(theme);
      QFileDialog* dialog = openChooser();
      ASSERT_NE(dialog, nullptr);
      EXPECT_TRUE(
          test::savePicture(dialog->grab().toImage(), QStringLiteral("toolkit_chooser") + suffix));
      // Closed before the next round, where shownWindow() could otherwise return this chooser
      // instead of the new one.
      dialog->reject();

      DateField date(clock);
      QWidget* calendar = openCalendar(date);
      ASSERT_NE(calendar, nullptr);
      EXPECT_TRUE(test::savePicture(calendar->grab().toImage(),
                                    QStringLiteral("toolkit_calendar") + suffix));
      calendar->close();

      QLineEdit text;
      text.setText(QStringLiteral("Vaaldam"));
      text.resize(240, 32);
      text.show();
      // With a selection, the menu's cut and copy entries are drawn enabled.
      text.selectAll();
      EXPECT_TRUE(withContextMenu(text, [&](QMenu& menu) {
        EXPECT_TRUE(
            test::savePicture(menu.grab().toImage(), QStringLiteral("toolkit_menu") + suffix));
      }));
    }
  }
}

}  // namespace
}  // namespace kelvora
