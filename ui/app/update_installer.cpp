/*
 * Passes update work to the desktop host and keeps the state of one installation for the widgets
 * that show it. A click on the button calls UpdateInstaller::install, which runs installUpdate;
 * progress and outcome come back through callbacks that store them and emit changed(), and the
 * button redraws itself from the installer's state. The free functions keep nothing between calls,
 * and the two that accept a null host answer it with an empty result, not an error.
 */
#include "ui/app/update_installer.h"

#include "data/host/answer_later.h"
#include "ui/texts/language.h"

#include <QPointer>

#include <cmath>
#include <memory>

namespace kelvora {

void readAppVersion(Host* host, std::function<void(std::optional<QString>)> done) {
  if (!host) {
    answerLater(std::move(done), std::optional<QString>());
    return;
  }
  host->appVersion([done = std::move(done)](HostResult<QString> version) {
    // A failed answer and an empty string both become nullopt, so callers have one case to handle
    // for an unknown version.
    done(version.ok() && !version.value().isEmpty() ? std::optional<QString>(version.value())
                                                     : std::nullopt);
  });
}

void checkForUpdate(Host* host, HostCallback<std::optional<AvailableUpdate>> done) {
  if (!host) {
    // A success holding nullopt: without a host the caller sees the same answer as when nothing
    // newer is offered.
    answerLater(std::move(done), HostResult<std::optional<AvailableUpdate>>(std::nullopt));
    return;
  }
  host->updateCheck(kUpdateCheckTimeoutMs, std::move(done));
}

void installUpdate(Host& host, const AvailableUpdate& update,
                   std::function<void(std::optional<double>)> progress, HostCallback<HostDone> done) {
  struct Count {
    qint64 total = 0;
    qint64 received = 0;
  };
  // Held by the event callback, so the totals stay valid after this function returns, for as long
  // as that callback is kept.
  auto count = std::make_shared<Count>();
  DownloadEvents events = [count, progress = std::move(progress)](const DownloadEvent& event) {
    if (event.kind == DownloadEvent::Kind::Started) {
      count->total = event.contentLength.value_or(0);
    } else if (event.kind == DownloadEvent::Kind::Progress) {
      count->received += event.chunkLength;
      // With a total of 200, chunks of 50 and 25 give 0.25 and then 0.375. A total of 0 stands for
      // an unknown size and must not be divided by.
      progress(count->total != 0 ? std::optional<double>(double(count->received) / double(count->total))
                                 : std::nullopt);
    }
  };
  host.updateDownloadInstall(update.handle, std::move(events),
                             [&host, done = std::move(done)](HostResult<HostDone> installed) mutable {
                               // A failure ends here without a restart; after a success `done`
                               // gets the restart's own answer. `host` is captured by reference
                               // and must still exist by then.
                               if (!installed.ok()) {
                                 done(std::move(installed));
                                 return;
                               }
                               host.appRelaunch(std::move(done));
                             });
}

// A progress of 0.375 gives floor(37.5 + 0.5) = 38.
QString installingText(const QString& installing, std::optional<double> progress) {
  if (!progress) return installing + QStringLiteral("…");
  // Halves upwards, as the percentage is shown everywhere.
  const auto percent = static_cast<long long>(std::floor(*progress * 100.0 + 0.5));
  return installing + QLatin1Char(' ') + QString::number(percent) + QLatin1Char('%');
}

UpdateInstaller::UpdateInstaller(Host* host, QObject* parent) : QObject(parent), m_host(host) {}

void UpdateInstaller::install(const AvailableUpdate& update) {
  if (m_installing || !m_host) return;
  m_error.reset();
  m_installing = true;
  m_progress.reset();
  Q_EMIT changed();
  // The host may answer after this object is deleted; the pointer then reads null and both
  // callbacks return.
  QPointer<UpdateInstaller> self(this);
  installUpdate(
      *m_host, update,
      [self](std::optional<double> progress) {
        // Progress that arrives after the outcome is dropped, or it would bring back a fraction
        // that was already cleared.
        if (!self || !self->m_installing) return;
        self->m_progress = progress;
        Q_EMIT self->changed();
      },
      [self](HostResult<HostDone> result) {
        if (!self) return;
        // Success ends the program; should it not, the button is usable again.
        self->m_installing = false;
        self->m_progress.reset();
        if (!result.ok()) self->m_error = result.error();
        Q_EMIT self->changed();
      });
}

void UpdateInstaller::clearError() {
  if (!m_error) return;
  m_error.reset();
  Q_EMIT changed();
}

// Keeps references to the installer and the language, so both must outlive the button.
UpdateInstallButton::UpdateInstallButton(UpdateInstaller& installer, const LanguageProvider& language,
                                         QWidget* parent)
    : QPushButton(parent), m_installer(installer), m_language(language) {
  connect(this, &QPushButton::clicked, this, [this] {
    if (m_update) m_installer.install(*m_update);
  });
  connect(&installer, &UpdateInstaller::changed, this, &UpdateInstallButton::render);
  connect(&language, &LanguageProvider::languageChanged, this, &UpdateInstallButton::render);
  render();
}

void UpdateInstallButton::setUpdate(const std::optional<AvailableUpdate>& update) {
  m_update = update;
  render();
}

void UpdateInstallButton::render() {
  const Translate t = m_language.t();
  setEnabled(!m_installer.installing() && m_update.has_value());
  setText(m_installer.installing() ? installingText(t(TextKey::updateInstalling), m_installer.progress())
                                   : t(TextKey::updateInstall));
}

}  // namespace kelvora
