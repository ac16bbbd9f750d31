// What the user sees around every screen: the app bar, the update banner, the notice of a login
// that cannot be kept, the main area (the login screen while nobody is logged in, else the screen
// of the current view) and, while a user is logged in, the sync button on a footer line at the
// bottom left.
#pragma once

#include "ui/widgets/theme.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QHBoxLayout;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace kelvora {

class AccountBadge;
class AppServices;
class LoginNotice;
class LoginScreen;
class SyncStatusButton;

// What the main area shows; held in memory only, so every start opens the competitions list.
struct AppView {
  enum class Kind { home, competition, ruleSets, settings, help };
  Kind kind = Kind::home;
  QString id;  // the competition's, for Kind::competition

  static AppView competition(QString competitionId) {
    return {Kind::competition, std::move(competitionId)};
  }
  bool operator==(const AppView&) const = default;
};

// The frame's own rules (app bar, brand, home button, sync button) in the theme's colours.
QString frameStyleSheet(Theme theme);

class AppFrame : public QWidget {
  Q_OBJECT
 public:
  // Shows nothing in the main area until the services are ready (the session restored).
  explicit AppFrame(AppServices& services, QWidget* parent = nullptr);

  const AppView& view() const { return m_view; }
  void setView(AppView view);

  // The login screen or the view's screen; null before the services are ready.
  QWidget* mainScreen() const { return m_screen; }
  LoginScreen* loginScreen() const;
  QWidget* appBar() const { return m_appBar; }
  // Null until the first screen has been painted: the update check waits for that.
  QWidget* updateBanner() const { return m_updateBanner; }
  LoginNotice* loginNotice() const { return m_loginNotice; }
  SyncStatusButton* syncButton() const { return m_syncButton; }
  QWidget* mainArea() const;
  AccountBadge* accountBadge() const { return m_badge; }
  QPushButton* brandButton() const { return m_brand; }
  QPushButton* homeButton() const { return m_home; }
  QPushButton* navButton(AppView::Kind kind) const;
  QPushButton* themeSwitch() const { return m_themeSwitch; }
  QPushButton* languageSwitch() const { return m_languageSwitch; }

 Q_SIGNALS:
  // Once, from the event loop, after the first screen (login or view) was painted: what the
  // user does not see at start is loaded from here on.
  void firstScreenPainted();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  QWidget* buildAppBar();
  QPushButton* addNavButton(QHBoxLayout* row, AppView::Kind kind);
  void render();
  void renderBar();
  void renderMain();
  QWidget* makeScreen();
  void restyle();
  void onFirstScreenPainted();

  AppServices& m_services;
  AppView m_view;
  bool m_loggedIn = false;
  // What the main area shows now: the login screen, or the screen of this view.
  enum class Shown { nothing, login, view } m_shown = Shown::nothing;
  AppView m_shownView;
  std::optional<Theme> m_styledTheme;
  bool m_firstScreenPainted = false;

  QWidget* m_appBar = nullptr;
  QPushButton* m_brand = nullptr;
  QPushButton* m_home = nullptr;
  AccountBadge* m_badge = nullptr;
  QPushButton* m_ruleSets = nullptr;
  QPushButton* m_settings = nullptr;
  QPushButton* m_help = nullptr;
  QPushButton* m_themeSwitch = nullptr;
  QPushButton* m_languageSwitch = nullptr;
  QVBoxLayout* m_column = nullptr;
  QWidget* m_updateBanner = nullptr;
  LoginNotice* m_loginNotice = nullptr;
  QScrollArea* m_mainArea = nullptr;
  QVBoxLayout* m_mainLayout = nullptr;
  QPointer<QWidget> m_screen;
  QWidget* m_footer = nullptr;
  SyncStatusButton* m_syncButton = nullptr;
};

}  // namespace kelvora
