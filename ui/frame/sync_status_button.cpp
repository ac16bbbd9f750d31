/*
 * Turns the sync loop's status into the text, tip and enabled state of a button. The two free
 * functions choose the wording from a status alone; render() reads the loop's current status and
 * applies them. Status updates and language changes both lead to render(), so the button keeps no
 * copy of the status.
 */
#include "ui/frame/sync_status_button.h"

#include "ui/app/app_services.h"
#include "ui/widgets/theme.h"

#include <QDateTime>

namespace kelvora {

namespace {

// Hours and minutes of the local time, two digits each, as both languages' locales write them.
std::optional<QString> localClockTime(const QString& iso) {
  const QDateTime time = QDateTime::fromString(iso, Qt::ISODateWithMs);
  // An unreadable time gives nullopt, and syncStatusLabel() then falls back to "sync now" rather
  // than show a broken time.
  if (!time.isValid()) return std::nullopt;
  return time.toLocalTime().toString(QStringLiteral("HH:mm"));
}

}  // namespace

QString syncErrorTip(const SyncStatus& status, const Translate& t) {
  if (status.errorKind == ApiErrorKind::NotHttps) return t(TextKey::siteNotHttps);
  if (status.errorKind == ApiErrorKind::BadAddress) return t(TextKey::siteAddressInvalid);
  return t(TextKey::syncFailedBecause,
           {{"detail", inLanguage(t, status.errorText, status.error.value_or(QString()))}});
}

QString syncStatusLabel(const SyncStatus& status, const Translate& t) {
  switch (status.state) {
    case SyncState::Syncing:
      return t(TextKey::syncing);
    case SyncState::Offline:
      return t(TextKey::syncOffline);
    case SyncState::Error:
      return t(TextKey::syncError);
    case SyncState::Idle:
      break;
  }
  // Reached in the idle state alone. Waiting uploads come before the last sync time: with 3
  // pending the label gives that count even if a sync has just ended.
  if (status.pending > 0) return t(TextKey::syncPending, {{"count", status.pending}});
  if (status.lastSync) {
    if (const std::optional<QString> time = localClockTime(*status.lastSync)) {
      return t(TextKey::syncedAt, {{"time", *time}});
    }
  }
  return t(TextKey::syncNow);
}

SyncStatusButton::SyncStatusButton(AppServices& services, QWidget* parent)
    : QPushButton(parent), m_services(services) {
  setObjectName(QStringLiteral("syncState"));
  setCursor(Qt::PointingHandCursor);
  connect(this, &QPushButton::clicked, this, [this] { m_services.syncLoop().syncAll(); });
  connect(&services.language(), &LanguageProvider::languageChanged, this,
          &SyncStatusButton::render);
  useSyncStatus(this, services.syncLoop().status(), [this](const SyncStatus&) { render(); });
}

void SyncStatusButton::render() {
  const SyncStatus& status = m_services.syncLoop().status().status();
  const Translate t = m_services.language().t();
  setText(syncStatusLabel(status, t));
  setToolTip(status.error ? syncErrorTip(status, t) : t(TextKey::syncNow));
  // Disabled during a run, so a click cannot ask for another one.
  setEnabled(status.state != SyncState::Syncing);
  const QString state = syncStateName(status.state);
  // Style sheet rules that select on a property are not applied again when it changes, hence the
  // repolish. Comparing first spares that work when the state is the same.
  if (property("state").toString() != state) {
    setProperty("state", state);
    repolish(this);
  }
  adjustSize();
}

}  // namespace kelvora
