// Who is logged in (name and role) and the way to log out, in the app bar.
#pragma once

#include "ui/texts/translate.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace kelvora {

class AppServices;

// The text of a role ("admin", "scorer", "viewer"); any other role as the server sent it.
QString roleLabel(const QString& role, const Translate& t);

// The log-out question: with the count of competitions whose changes are not yet on the website
// when there are any.
QString logOutQuestion(int pendingCount, const Translate& t);

class AccountBadge : public QWidget {
  Q_OBJECT
 public:
  AccountBadge(AppServices& services, QWidget* parent = nullptr);

  QPushButton* logOutButton() const { return m_logOut; }
  QString userText() const;

  // Counts the waiting competitions, asks, and when confirmed ends the session here at once;
  // the server hears of it without being waited for. Records and queued changes stay.
  void logOut();

 private:
  void render();
  void ask(int pendingCount);

  AppServices& m_services;
  QLabel* m_name;
  QLabel* m_role;
  QPushButton* m_logOut;
};

}  // namespace kelvora
