// The screen shown instead of every other while nobody is logged in: user name, password and the
// folded website address, then the "start" guide. A good login stores the address for publishing
// and sets the session; the frame then shows the main view.
#pragma once

#include "data/sync/api_error.h"
#include "data/sync/session.h"
#include "ui/texts/translate.h"

#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kelvora {

class AppServices;
class Card;

// The error line's text for a failed login: the kind's own text, else the server's message, else
// that the website returned an error with what was wrong as detail.
QString loginErrorText(const ApiError& error, const Translate& t);

// "https://example.org/ " -> "https://example.org": blanks at both ends, then every trailing "/".
QString cleanSiteAddress(const QString& typed);

class LoginScreen : public QWidget {
  Q_OBJECT
 public:
  LoginScreen(AppServices& services, QWidget* parent = nullptr);

  QLineEdit* usernameField() const { return m_username; }
  QLineEdit* passwordField() const { return m_password; }
  QLineEdit* siteField() const { return m_site; }
  QPushButton* siteSummary() const { return m_siteSummary; }
  QPushButton* submitButton() const { return m_submit; }
  QLabel* errorLine() const { return m_error; }
  bool isLoggingIn() const { return m_busy; }

  // Logs in when the form is complete and no login is under way; otherwise does nothing.
  void submit();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool isComplete() const;
  void finish(const QString& site, const ApiResult<Session>& result);
  void render();
  void setSiteOpen(bool open);

  AppServices& m_services;
  QWidget* m_topGap;
  QLabel* m_title;
  QLabel* m_hint;
  QLabel* m_usernameLabel;
  QLineEdit* m_username;
  QLabel* m_passwordLabel;
  QLineEdit* m_password;
  QPushButton* m_siteSummary;
  QLineEdit* m_site;
  QLabel* m_error;
  QPushButton* m_submit;
  bool m_busy = false;
  bool m_siteOpen = false;
  bool m_focused = false;
  std::optional<ApiError> m_failure;
};

}  // namespace kelvora
