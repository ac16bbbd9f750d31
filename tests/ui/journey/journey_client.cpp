/*
 * Plays one official by sending synthetic keys and clicks to a real main window, then waiting
 * until the services and the screen have caught up. The constructor builds the window on the
 * harness, and `logIn` comes before the moves that need a main screen. Moves look the current
 * screen up from the frame when they start, because a click or an answer can replace it. They lean
 * on `settle` or on a polled condition, so the next move finds a finished layout. The free
 * functions at the end handle single controls and turn result tables into text for both the
 * journeys and the client.
 */
#include "journey_client.h"

#include "support/memory_record_store.h"
#include "support/ui/screen_pictures.h"
#include "ui/reports/report_fixtures.h"
#include "ui/frame/login_screen.h"
#include "ui/texts/language.h"
#include "ui/screens/competition/competition_document.h"
#include "ui/screens/competition/competition_screen.h"
#include "ui/screens/competition/competition_tab.h"
#include "ui/screens/list/competitions_list_screen.h"
#include "ui/screens/results/result_table.h"
#include "ui/widgets/fold_section.h"
#include "ui/widgets/pdf_button.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

namespace kelvora::test {

std::vector<JourneyRun> journeyRuns() {
  return {{Language::en, StoreKind::memory},
          {Language::af, StoreKind::memory},
          {Language::en, StoreKind::sql},
          {Language::af, StoreKind::sql}};
}

// Serves as the suffix of the parameterised test's name, so it has to be unique among the runs and
// made of letters, digits or underscores. Afrikaans over the sql store gives
// "AfrikaansOnTheDatabase", and English over memory gives just "English".
std::string journeyRunName(const JourneyRun& run) {
  const std::string language = run.language == Language::en ? "English" : "Afrikaans";
  return run.store == StoreKind::sql ? language + "OnTheDatabase" : language;
}

JourneyClient::JourneyClient(Language lang, Theme chosenTheme, StoreKind store)
    : harness(store), language(lang), theme(chosenTheme) {
  // Language and theme are set before the window is built, so its widgets are created with them
  // already in place.
  harness->language().setLang(language);
  harness->theme().setTheme(theme);
  applyTheme(*qApp, theme);
  window = std::make_unique<MainWindow>(*harness);
  window->resize(1024, 700);
  window->show();
  // Focus goes to a widget only while its window is active, and the key-driven moves depend on
  // that focus.
  QApplication::setActiveWindow(window.get());
}

// `window` is declared after `harness`, so it is destroyed first and does not outlive the services
// it was built on.
JourneyClient::~JourneyClient() {
  // Closing waits for the writes still due, as the real window does.
  window->close();
  // The window is closed but still exists here, which matters because `settle` asks its frame for
  // the list screen.
  settle(0);
}

// Returns false when the login screen does not appear, or when it is still there after the
// attempt, as with a refused password.
bool JourneyClient::logIn(const QString& site, const QString& user, const QString& password) {
  if (!waitFor([&] { return frame().loginScreen() != nullptr; })) return false;
  LoginScreen& login = *frame().loginScreen();
  // The site field may be folded away. The summary is clicked only when the field is hidden,
  // because the typing below needs it on screen.
  if (!login.siteField()->isVisible()) QTest::mouseClick(login.siteSummary(), Qt::LeftButton);
  typeInto(login.siteField(), site);
  typeInto(login.usernameField(), user);
  typeInto(login.passwordField(), password);
  QTest::keyClick(login.passwordField(), Qt::Key_Return);
  // A successful login takes the screen away, so the wait asks the frame afresh and leaves the
  // `login` reference alone.
  return waitFor([&] { return frame().loginScreen() == nullptr; }) && settle(0);
}

// The order matters: first the harness moves its clock by `ms` and finishes its work, then a shown
// list gets time to end its loading or importing, and last the layouts follow. False means one of
// the first two did not finish.
bool JourneyClient::settle(std::int64_t ms) {
  if (!harness.advanceAndSettle(ms)) return false;
  if (CompetitionsListScreen* list = listScreen())
    if (!waitFor([&] { return !list->isLoading() && !list->isImporting(); })) return false;
  // Layouts made by the answers settle one level per pass of the event loop.
  for (int pass = 0; pass < 4; ++pass) QApplication::processEvents();
  return true;
}

// Null covers both an empty frame and a main screen of another kind, so callers can use it to ask
// which screen is showing.
CompetitionsListScreen* JourneyClient::listScreen() const {
  return qobject_cast<CompetitionsListScreen*>(window->frame()->mainScreen());
}

CompetitionScreen* JourneyClient::competitionScreen() const {
  return qobject_cast<CompetitionScreen*>(window->frame()->mainScreen());
}

CompetitionTab* JourneyClient::openTab(TabId tab) {
  CompetitionScreen* screen = competitionScreen();
  if (!screen) return nullptr;
  const auto tabs = screen->tabBarTabs();
  const auto at = std::find(tabs.begin(), tabs.end(), tab);
  if (at == tabs.end()) return nullptr;
  QTabBar* bar = screen->tabBar();
  // The position in `tabBarTabs()` doubles as the index in the bar, so both must keep the same
  // order. For the third tab, `at - tabs.begin()` is 2 and the click lands in the middle of
  // `tabRect(2)`.
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(int(at - tabs.begin())).center());
  settle(0);
  // Asking which tab is visible catches a click that did not switch; the caller then gets null
  // instead of a hidden tab's widget.
  return screen->visibleTab() == tab ? screen->tabWidget(tab) : nullptr;
}

bool JourneyClient::openFromList(const QString& id) {
  CompetitionsListScreen* list = listScreen();
  QPushButton* open = list ? list->openButton(id) : nullptr;
  if (!open) return false;
  // Walks from the button up to the list and opens the closed folds on the way, since one closed
  // ancestor is enough to hide the button. Open folds are left alone, as a click could close them.
  for (QWidget* up = open->parentWidget(); up && up != list; up = up->parentWidget())
    if (auto* fold = qobject_cast<FoldSection*>(up); fold && !fold->isOpen())
      QTest::mouseClick(fold->summaryButton(), Qt::LeftButton);
  settle(0);
  if (!open->isVisible()) return false;
  QTest::mouseClick(open, Qt::LeftButton);
  return waitForCompetition();
}

bool JourneyClient::waitForCompetition() {
  // The database store answers from its own thread: the record is there once it is shown.
  return waitFor([&] {
           // Fetched again on each poll, because the main screen may still be the list when the
           // wait begins.
           CompetitionScreen* screen = competitionScreen();
           if (!screen) return false;
           // A status other than these two ends the wait, including a failed read, so a true
           // result does not prove that the record arrived.
           const auto status = screen->document().status();
           return status != CompetitionDocument::Status::loading &&
                  status != CompetitionDocument::Status::downloading;
         }) &&
         settle(0);
}

// Does not report whether the view was reached; a journey checks the screen it expects afterwards.
void JourneyClient::goTo(AppView::Kind kind) {
  QPushButton* button = kind == AppView::Kind::home ? frame().homeButton() : frame().navButton(kind);
  QTest::mouseClick(button, Qt::LeftButton);
  settle(0);
}

void JourneyClient::picture(const QString& name) {
  if (harness.kind != StoreKind::memory) return;
  for (int pass = 0; pass < 8; ++pass) QApplication::processEvents();
  const QString file = QStringLiteral("journey-") + name + QLatin1Char('-') + themeName(theme) +
                       QLatin1Char('-') + languageCode(language);
  // An expectation, not an assertion, so a picture that cannot be saved fails the test while the
  // journey goes on.
  EXPECT_TRUE(savePicture(window->grab().toImage(), file)) << file.toStdString();
}

QList<PdfButton*> JourneyClient::pdfButtons() const {
  QList<PdfButton*> shown;
  QWidget* screen = window->frame()->mainScreen();
  if (!screen) return shown;
  for (PdfButton* button : screen->findChildren<PdfButton*>())
    if (button->isVisibleTo(screen)) shown.append(button);
  return shown;
}

QString JourneyClient::saveReport(PdfButton& button, const QString& path) {
  // The answer must be in place before the press, since the save that follows takes its path from
  // the host. The wait looks for that path among the host's files, so use one that no earlier
  // report was saved under.
  harness.host.dialogAnswer = path;
  press(button.button());
  if (!waitFor([&] { return !button.isBusy() && harness.host.files.contains(path); })) return {};
  return popplerOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout")}, harness.host.files.value(path));
}

namespace {

// A popup that closed leaves no window active offscreen; a user's window has the focus again.
void activate(QWidget* widget) {
  if (QApplication::activeWindow() != widget->window()) QApplication::setActiveWindow(widget->window());
}

}  // namespace

void typeInto(QLineEdit* field, const QString& text) {
  activate(field);
  field->setFocus();
  // With the old content selected, the first key replaces it. An empty `text` sends no keys and
  // leaves the content as it was.
  field->selectAll();
  QTest::keyClicks(field, text);
}

void press(QAbstractButton* button) {
  activate(button);
  button->setFocus();
  QTest::keyClick(button, Qt::Key_Space);
}

bool chooseValue(QComboBox* combo, const QString& value) {
  // Looks up the entry's data, not its label, so the same value works in both languages.
  const int index = combo->findData(value);
  if (index < 0) return false;
  combo->setFocus();
  combo->showPopup();
  QAbstractItemView* list = combo->view();
  list->setCurrentIndex(combo->model()->index(index, 0));
  QTest::keyClick(list, Qt::Key_Return);
  // The closed popup may have left no active window, and later key moves need one.
  activate(combo);
  return combo->currentIndex() == index;
}

QString tableText(const ScreenTable& table) {
  QString text;
  for (const auto& column : table.columns) text += column.head + QLatin1String(" | ");
  for (const auto& row : table.rows) {
    text += QLatin1Char('\n');
    for (const auto& cell : row) text += cell.text + QLatin1String(" | ");
  }
  return text;
}

// Heads are compared exactly and the first match wins. Callers must check for -1 before using the
// result as an index.
int columnOf(const ScreenTable& table, const QString& head) {
  for (std::size_t i = 0; i < table.columns.size(); ++i)
    if (table.columns[i].head == head) return int(i);
  return -1;
}

}  // namespace kelvora::test
