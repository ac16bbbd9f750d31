// The updates card of the settings page: the running version, a check by hand and the install.
#pragma once

#include "data/host/host.h"
#include "ui/widgets/card.h"

#include <QString>

#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace kelvora {

class AppServices;
class UpdateInstallButton;
class UpdateInstaller;

class UpdatesCard : public Card {
  Q_OBJECT
public:
  // Reads the version at once; without a host (or when that fails) the card only says that
  // updates work in the installed program.
  explicit UpdatesCard(AppServices& services, QWidget* parent = nullptr);

  // The settings page was left: the found update, the message and the failure go.
  void drop();

  const std::optional<AvailableUpdate>& update() const { return m_update; }
  QPushButton* checkButton() const { return m_check; }
  UpdateInstallButton* installButton() const { return m_install; }
  QLabel* messageLabel() const { return m_message; }
  QLabel* failedLabel() const { return m_failed; }
  QLabel* hintLabel() const { return m_hint; }
  QProgressBar* progressBar() const { return m_progress; }

private:
  enum class Message { None, Available, Latest, Offline };

  void check();
  void render();

  AppServices& m_services;
  UpdateInstaller* m_installer;
  std::optional<QString> m_version;
  std::optional<AvailableUpdate> m_update;
  Message m_messageKind = Message::None;
  bool m_checking = false;
  int m_visit = 0;  // bumped by drop(): an answer begun before is not shown after

  QLabel* m_title;
  QLabel* m_hint;
  QWidget* m_actions;
  QPushButton* m_check;
  UpdateInstallButton* m_install;
  QProgressBar* m_progress;
  QLabel* m_message;
  QLabel* m_failed;
};

}  // namespace kelvora
