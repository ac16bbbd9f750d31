// The notice under the app bar that the login of this run could not be kept for the next start
// (the system's credential store refused it): shown once in a run, until the user closes it.
#pragma once

#include <QFrame>
#include <QString>

class QPushButton;

namespace kelvora {

class AppServices;
class WarningBlock;

class LoginNotice : public QFrame {
  Q_OBJECT
 public:
  explicit LoginNotice(AppServices& services, QWidget* parent = nullptr);

  WarningBlock* block() const { return m_block; }
  QPushButton* closeButton() const { return m_close; }

 private:
  void render();

  AppServices& m_services;
  WarningBlock* m_block;
  QPushButton* m_close;
  QString m_detail;     // the credential store's own words, as the tip
  bool m_told = false;  // once shown, never again in this run
};

}  // namespace kelvora
