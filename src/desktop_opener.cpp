/*
 * Hands addresses to the desktop's default applications and asks the file manager over D-Bus to
 * select files. openUrl answers before it returns; reveal does so only without a session bus, and
 * otherwise answers when the D-Bus reply arrives. Callers must cope with both.
 */
#include "src/desktop_opener.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

namespace kelvora {

namespace {

std::optional<QString> openFolderOf(const QString& path) {
  // For /a/b.csv this is /a, so the file itself is not opened.
  const QString folder = QFileInfo(path).absolutePath();
  if (QDesktopServices::openUrl(QUrl::fromLocalFile(folder))) return std::nullopt;
  return QStringLiteral("Could not show %1 in its folder.").arg(QDir::toNativeSeparators(path));
}

}  // namespace

SystemOpener::SystemOpener(QObject* parent) : QObject(parent) {}

void SystemOpener::openUrl(const QUrl& url, OpenerDone done) {
  if (QDesktopServices::openUrl(url)) {
    done(std::nullopt);
  } else {
    done(QStringLiteral("Could not open %1.").arg(url.toString()));
  }
}

void SystemOpener::reveal(const QStringList& paths, OpenerDone done) {
  QStringList uris;
  for (const QString& path : paths)
    uris.append(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"),
      QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  call << uris << QString();
  const QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    // front() needs at least one path, here and in the capture below.
    done(openFolderOf(paths.front()));
    return;
  }
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [first = paths.front(), done = std::move(done)](QDBusPendingCallWatcher* finished) {
            finished->deleteLater();
            // Also true when no file manager offers this interface, which leads to the folder
            // fallback.
            if (QDBusPendingReply<>(*finished).isError()) {
              done(openFolderOf(first));
            } else {
              done(std::nullopt);
            }
          });
}

}  // namespace kelvora
