// The update operations over the desktop host and the installer that each place offering an
// update (the banner, the settings card) keeps for itself. Without a host there are no updates.
#pragma once

#include "data/host/host.h"

#include <QObject>
#include <QPushButton>
#include <QString>

#include <functional>
#include <optional>

namespace kelvora {

class LanguageProvider;

// How long a check waits for the whole answer.
inline constexpr int kUpdateCheckTimeoutMs = 15000;

// The running version; nullopt without a host or when it cannot be read.
void readAppVersion(Host* host, std::function<void(std::optional<QString>)> done);

// nullopt when nothing newer is offered (and at once without a host); fails when the check fails.
void checkForUpdate(Host* host, HostCallback<std::optional<AvailableUpdate>> done);

// Downloads and installs the update, telling the progress (a fraction of the package, nullopt
// while its size is unknown), then restarts the program; fails when any of that fails.
void installUpdate(Host& host, const AvailableUpdate& update,
                   std::function<void(std::optional<double>)> progress, HostCallback<HostDone> done);

// "Installing…" while the size is unknown, else "Installing 37%" (halves up).
QString installingText(const QString& installing, std::optional<double> progress);

class UpdateInstaller : public QObject {
  Q_OBJECT
public:
  explicit UpdateInstaller(Host* host, QObject* parent = nullptr);

  bool installing() const { return m_installing; }
  // The fraction received; nullopt while unknown (or not installing).
  std::optional<double> progress() const { return m_progress; }
  // The last failed installation's message, until the next attempt begins.
  const std::optional<QString>& error() const { return m_error; }

  void install(const AvailableUpdate& update);
  // Forgets the error (the place that shows it was left).
  void clearError();

Q_SIGNALS:
  void changed();

private:
  Host* m_host;
  bool m_installing = false;
  std::optional<double> m_progress;
  std::optional<QString> m_error;
};

// Starts the installation of its update with its installer, and shows how far it is.
class UpdateInstallButton : public QPushButton {
  Q_OBJECT
public:
  UpdateInstallButton(UpdateInstaller& installer, const LanguageProvider& language,
                      QWidget* parent = nullptr);

  void setUpdate(const std::optional<AvailableUpdate>& update);

private:
  void render();

  UpdateInstaller& m_installer;
  const LanguageProvider& m_language;
  std::optional<AvailableUpdate> m_update;
};

}  // namespace kelvora
