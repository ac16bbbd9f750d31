/*
 * Works out the five folder paths, either from the user's standard locations or below a given
 * root, without creating any of them. Both layouts put the log folder inside data.
 */
#include "src/app_folders.h"

#include <QDir>
#include <QStandardPaths>

#include <stdexcept>

namespace kelvora {

namespace {

QString join(const QString& folder, const QString& name) {
  // cleanPath folds doubled slashes, so "/r/" and "data/x" give "/r/data/x".
  return QDir::cleanPath(folder + QLatin1Char('/') + name);
}

}  // namespace

AppFolders appFoldersFor(const QString& identifier) {
  const auto location = [&identifier](QStandardPaths::StandardLocation which) {
    const QString base = QStandardPaths::writableLocation(which);
    // Without it the folder would land at the file system's root.
    if (base.isEmpty()) throw std::runtime_error("the user's standard folders are unknown");
    return join(base, identifier);
  };
  AppFolders folders;
  // The generic locations carry no application name of their own, so the identifier appears once
  // in the path.
  folders.config = location(QStandardPaths::GenericConfigLocation);
  folders.data = location(QStandardPaths::GenericDataLocation);
  // The same path as data here, so all() lists it twice; appFoldersBelow keeps the two apart.
  folders.localData = folders.data;
  folders.cache = location(QStandardPaths::GenericCacheLocation);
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
