// One official's copy of the program for the journeys: the run's services over storage of its
// own, the real main window on them, and the few moves every journey makes with keys and clicks.
#pragma once

#include "support/ui/services_harness.h"
#include "ui/frame/app_frame.h"
#include "ui/frame/main_window.h"
#include "ui/screens/competition/competition_tab_ids.h"
#include "ui/texts/translate.h"
#include "ui/widgets/theme.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

class QAbstractButton;
class QComboBox;
class QLineEdit;

namespace kelvora {

class CompetitionScreen;
class CompetitionTab;
class CompetitionsListScreen;
class PdfButton;
struct ScreenTable;

namespace test {

// One run of a journey: its language, and where the officials' programs keep their records.
struct JourneyRun {
  Language language;
  StoreKind store;
};
// Both languages over the memory store, and again over the database store.
std::vector<JourneyRun> journeyRuns();
std::string journeyRunName(const JourneyRun& run);

class JourneyClient {
 public:
  // Pictures are taken over the memory store only: the screens look the same over either.
  JourneyClient(Language language, Theme theme, StoreKind store = StoreKind::memory);
  ~JourneyClient();

  AppServices& services() { return *harness; }
  AppFrame& frame() { return *window->frame(); }

  // Types into the login form (the address in the folded field) and waits for the main view.
  bool logIn(const QString& site, const QString& user, const QString& password);
  // Moves the clock on (the delayed saves and the sync loop's turns) and lets everything settle.
  bool settle(std::int64_t ms = 1000);

  // The screen the frame shows, when it is of that kind.
  CompetitionsListScreen* listScreen() const;
  CompetitionScreen* competitionScreen() const;
  // Opens the tab with a click on its label; null when the screen or the tab is missing.
  CompetitionTab* openTab(TabId tab);
  // Unfolds the competition's year on the list and clicks its open button; false when the list
  // does not offer it.
  bool openFromList(const QString& id);
  // Waits until the competition screen shows and has read (or failed to get) its record.
  bool waitForCompetition();
  // Goes to a view with a click on the app bar's button.
  void goTo(AppView::Kind kind);

  // Saves the window's picture as journey-NAME-THEME-LANGUAGE.png (over the memory store).
  void picture(const QString& name);
  // Every report button under the window's current screen, in layout order.
  QList<PdfButton*> pdfButtons() const;
  // Presses the button, saves the report under `path` through the host's save dialog and gives
  // the PDF's text as pdftotext reads it; empty when no file came.
  QString saveReport(PdfButton& button, const QString& path);

  ServicesHarness harness;
  std::unique_ptr<MainWindow> window;
  Language language;
  Theme theme;
};

// Gives the focus and types, replacing what the field held.
void typeInto(QLineEdit* field, const QString& text);
// The focus and the space bar: the control may lie outside the scrolled part of the page.
void press(QAbstractButton* button);
// Opens the list, moves to the entry whose value is `value` and takes it with Enter.
bool chooseValue(QComboBox* combo, const QString& value);

// A table of the results tab as text, a line per row, for the failure messages.
QString tableText(const ScreenTable& table);
// The column with this head, or -1.
int columnOf(const ScreenTable& table, const QString& head);

}  // namespace test
}  // namespace kelvora
