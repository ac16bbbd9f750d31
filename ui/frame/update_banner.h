// The bar under the app bar that offers a newer version found by the one check at start.
#pragma once

#include "data/host/host.h"

#include <QFrame>

#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace kelvora {

class AppServices;
class UpdateInstallButton;
class UpdateInstaller;

class UpdateBanner : public QFrame {
  Q_OBJECT
public:
  // Starts the check at once (the frame builds the banner once its first screen is painted);
  // without a host nothing is checked and the banner never shows. A failed check shows nothing.
  explicit UpdateBanner(AppServices& services, QWidget* parent = nullptr);

  const std::optional<AvailableUpdate>& update() const { return m_update; }
  UpdateInstallButton* installButton() const { return m_install; }
  QPushButton* laterButton() const { return m_laterButton; }
  QLabel* failedLabel() const { return m_failed; }
  QProgressBar* progressBar() const { return m_progress; }

protected:
  void changeEvent(QEvent* event) override;

private:
  void render();
  void applyColours();

  AppServices& m_services;
  UpdateInstaller* m_installer;
  std::optional<AvailableUpdate> m_update;
  bool m_hiddenForNow = false;  // "Later": until the program ends
  QLabel* m_available;
  QLabel* m_separator;
  QLabel* m_notes;
  QLabel* m_failed;
  UpdateInstallButton* m_install;
  QProgressBar* m_progress;
  QPushButton* m_laterButton;
};

}  // namespace kelvora
