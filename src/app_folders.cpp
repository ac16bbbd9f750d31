#include "src/app_folders.h"

#include <QDir>
#include <QStandardPaths>

namespace kelvora {

namespace {

QString join(const QString& folder, const QString& name) {
  return QDir::cleanPath(folder + QLatin1Char('/') + name);
}

}  // namespace

AppFolders appFoldersFor(const QString& identifier) {
  AppFolders folders;
  folders.config =
      join(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation), identifier);
  folders.data =
      join(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation), identifier);
  folders.localData = folders.data;
  folders.cache =
      join(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation), identifier);
  folders.log = join(folders.data, QStringLiteral("logs"));
  return folders;
}

AppFolders appFoldersBelow(const QString& root, const QString& identifier) {
  AppFolders folders;
  folders.config = join(root, QStringLiteral("config/") + identifier);
  folders.data = join(root, QStringLiteral("data/") + identifier);
  folders.localData = join(root, QStringLiteral("local-data/") + identifier);
  folders.cache = join(root, QStringLiteral("cache/") + identifier);
  folders.log = join(folders.data, QStringLiteral("logs"));
  return folders;
}

}  // namespace kelvora
